// SPDX-License-Identifier: Apache-2.0
#include "support/test_pictures.h"

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <random>
#include <stdexcept>

#include <jpeglib.h>

// Makes test images in memory, encodes them as JPEG and reads single pixels back. Callers count y
// from the top while the pixel blocks store the bottom row first, so MakePicture, EncodeJpeg and
// PixelOfBottomUp each flip the row themselves. The first two take image rows as exactly 3 * width
// bytes; PixelOfBottomUp needs a stride because frames may pad theirs.
DibImage MakePicture(int width, int height, const std::function<Bgr(int x, int y)>& colour) {
  DibImage image;
  if (!CreateDibImage(image, width, height)) throw std::runtime_error("no memory for a test picture");
  auto pixels = image.Pixels();
  for (int y = 0; y < height; ++y) {
    for (int x = 0; x < width; ++x) {
      const Bgr c = colour(x, y);
      // In a picture 5 wide and 4 high, pixel (2, 1) starts at byte 3 * (2 * 5 + 2) = 36.
      const std::size_t at = 3 * (static_cast<std::size_t>(height - 1 - y) * width + x);
      pixels[at] = c.b;
      pixels[at + 1] = c.g;
      pixels[at + 2] = c.r;
    }
  }
  return image;
}

std::vector<std::uint8_t> EncodeJpeg(const DibImage& picture) {
  const int width = picture.Width();
  const int height = picture.Height();
  jpeg_compress_struct cinfo{};
  jpeg_error_mgr error{};
  cinfo.err = jpeg_std_error(&error);
  jpeg_create_compress(&cinfo);
  unsigned char* out = nullptr;
  unsigned long size = 0;
  jpeg_mem_dest(&cinfo, &out, &size);
  cinfo.image_width = static_cast<JDIMENSION>(width);
  cinfo.image_height = static_cast<JDIMENSION>(height);
  cinfo.input_components = 3;
  cinfo.in_color_space = JCS_EXT_BGR;
  jpeg_set_defaults(&cinfo);
  jpeg_set_quality(&cinfo, 95, TRUE);
  jpeg_start_compress(&cinfo, TRUE);
  const auto pixels = picture.Pixels();
  while (cinfo.next_scanline < cinfo.image_height) {
    // JPEG scanlines run top-down, so scanline 0 comes from the last stored row.
    const std::size_t row = static_cast<std::size_t>(height - 1 - static_cast<int>(cinfo.next_scanline));
    JSAMPROW p = const_cast<JSAMPROW>(pixels.data() + row * 3 * width);
    jpeg_write_scanlines(&cinfo, &p, 1);
  }
  jpeg_finish_compress(&cinfo);
  jpeg_destroy_compress(&cinfo);
  std::vector<std::uint8_t> bytes(out, out + size);
  // jpeg_mem_dest leaves its malloc'ed buffer to the caller, even after the compressor is
  // destroyed.
  std::free(out);
  return bytes;
}

Bgr PixelOfBottomUp(std::span<const std::uint8_t> pixels, int height, std::size_t stride, int x, int y) {
  const std::size_t at = static_cast<std::size_t>(height - 1 - y) * stride + 3 * static_cast<std::size_t>(x);
  return {pixels[at], pixels[at + 1], pixels[at + 2]};
}

bool Near(Bgr a, Bgr b, int tolerance) {
  return std::abs(a.b - b.b) <= tolerance && std::abs(a.g - b.g) <= tolerance && std::abs(a.r - b.r) <= tolerance;
}

TempFolder::TempFolder() {
  std::random_device seed;
  const auto base = std::filesystem::temp_directory_path();
  for (;;) {
    m_path = base / ("qr-capture-test-" + std::to_string(seed()));
    // False means the name is already taken, so another number is drawn; other failures throw.
    if (std::filesystem::create_directory(m_path)) break;
  }
}

TempFolder::~TempFolder() {
  std::error_code ec;
  // The error_code overload keeps a failed removal from throwing out of the destructor.
  std::filesystem::remove_all(m_path, ec);
}

void TempFolder::WriteFile(const std::string& name, std::span<const std::uint8_t> bytes) const {
  std::ofstream out(m_path / name, std::ios::binary);
  out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
  // A file that could not be opened is noticed here too.
  if (!out) throw std::runtime_error("cannot write a test file");
}
