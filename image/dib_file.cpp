// SPDX-License-Identifier: Apache-2.0
#include "image/dib_file.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <new>
#include <utility>

#include "image/file_handle.h"
#include "image/jpeg_file.h"

namespace qr2d::engine {

namespace {

// Red-green-blue becomes blue-green-red.
void SwapRedAndBlue(std::span<std::uint8_t> rgb) {
  for (std::size_t i = 0; i + 2 < rgb.size(); i += 3) std::swap(rgb[i], rgb[i + 2]);
}

// Rounds a 24-bit row up to a multiple of 4 bytes: width 5 gives (120 + 31) / 32 * 4 = 16, for 15
// bytes of pixels.
std::size_t PaddedRowLength(std::size_t width) { return (width * 24 + 31) / 32 * 4; }

// Copies unpadded rows into rows of `stride` bytes (padding zero).
void PadRows(std::span<const std::uint8_t> src, std::span<std::uint8_t> dst, std::size_t rowBytes,
             std::size_t stride, std::size_t height) {
  for (std::size_t y = 0; y < height; ++y) std::memcpy(&dst[y * stride], &src[y * rowBytes], rowBytes);
}

// Top-down rows become bottom-up; an odd height's middle row stays put.
void ReverseRows(std::span<std::uint8_t> pixels, std::size_t stride, std::size_t height) {
  for (std::size_t i = 0; i < height / 2; ++i)
    std::swap_ranges(&pixels[i * stride], &pixels[i * stride] + stride, &pixels[(height - 1 - i) * stride]);
}

}  // namespace

// Builds the new bitmap in a local vector and touches the members only after the allocation, the
// last step that can fail here. An empty rgb makes it return false; otherwise rgb must hold 3 *
// width * height bytes, since PadRows copies that many unchecked.
bool CDibFile::TakeJpeg(std::vector<std::uint8_t> rgb, int width, int height) {
  if (rgb.empty()) return false;
  const std::size_t w = static_cast<std::size_t>(width), h = static_cast<std::size_t>(height);
  const std::size_t stride = PaddedRowLength(w);
  std::vector<std::uint8_t> pixels;
  try {
    // The zero fill supplies the row padding, as PadRows writes only the pixel bytes.
    pixels.assign(stride * h, 0);
  } catch (const std::bad_alloc&) {
    return false;  // the previous bitmap stays
  }
  SwapRedAndBlue(rgb);
  PadRows(rgb, pixels, 3 * w, stride, h);
  // Must follow PadRows, because it swaps whole rows of stride bytes, padding included.
  ReverseRows(pixels, stride, h);

  m_pixels = std::move(pixels);
  // Clears the fields not set below, so no value of an earlier picture stays; compression 0 means
  // plain pixels.
  m_header = BITMAPINFOHEADER{};
  m_header.biSize = kBitmapInfoHeaderSize;
  m_header.biWidth = width;
  m_header.biHeight = height;
  m_header.biPlanes = 1;
  m_header.biBitCount = 24;
  // Counts the padding too; WriteBmp adds it to the header length for the file size.
  m_header.biSizeImage = static_cast<std::uint32_t>(stride * h);
  return true;
}

bool CDibFile::LoadJpeg(const std::filesystem::path& path, const PictureMessageCallback& messages,
                        const PictureLimits& limits) {
  int width = 0, height = 0;
  std::vector<std::uint8_t> rgb = ReadJpegFile(path, width, height, messages, limits);
  return TakeJpeg(std::move(rgb), width, height);
}

bool CDibFile::LoadJpegBytes(std::span<const std::uint8_t> bytes, const PictureMessageCallback& messages,
                             const PictureLimits& limits) {
  int width = 0, height = 0;
  std::vector<std::uint8_t> rgb = ReadJpegBytes(bytes, width, height, messages, limits);
  return TakeJpeg(std::move(rgb), width, height);
}

bool CDibFile::WriteBmp(const std::filesystem::path& path) const {
  if (Empty()) return false;
  UniqueFile file = OpenFile(path, "wb");
  if (!file) return false;
  constexpr std::uint32_t kPixelOffset = kBitmapFileHeaderSize + kBitmapInfoHeaderSize;
  std::array<std::uint8_t, kPixelOffset> headers{};
  StoreBitmapFileHeader(kPixelOffset + m_header.biSizeImage, kPixelOffset, headers);
  StoreBitmapInfoHeader(m_header, std::span(headers).subspan(kBitmapFileHeaderSize));
  const bool written = std::fwrite(headers.data(), 1, headers.size(), file.get()) == headers.size() &&
                       std::fwrite(m_pixels.data(), 1, m_pixels.size(), file.get()) == m_pixels.size();
  // The close stands first so that it runs even after a failed write; the other way round, &&
  // would skip it.
  return CloseWrittenFile(std::move(file)) && written;
}

bool CDibFile::CopyToDibImage(DibImage& image) const {
  if (Empty()) return false;
  DibImage out;
  // Works on a local image, so a failure here leaves the caller's as it was.
  if (!CreateDibImage(out, m_header.biWidth, m_header.biHeight)) return false;
  const std::size_t w = static_cast<std::size_t>(m_header.biWidth), h = static_cast<std::size_t>(m_header.biHeight);
  const std::size_t stride = PaddedRowLength(w);
  auto dst = out.Pixels();
  // Drops the padding: at width 5, row 1 is read from byte 16 and stored at byte 15. Row order
  // stays the same.
  for (std::size_t y = 0; y < h; ++y) std::memcpy(&dst[y * 3 * w], &m_pixels[y * stride], 3 * w);
  image = std::move(out);
  return true;
}

}  // namespace qr2d::engine
