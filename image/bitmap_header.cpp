// SPDX-License-Identifier: Apache-2.0
#include "image/bitmap_header.h"

namespace qr2d::engine {

namespace {

// Converts the 40-byte info header to a struct and back, and writes the 14-byte file header, with
// each field at a fixed byte offset. Values are built and split by shifts, low byte first, so
// neither the machine's byte order nor struct padding matters. No length is checked here, so the
// span passed in must cover the whole header.
std::uint32_t Get32(std::span<const std::uint8_t> b, std::size_t at) {
  // Each byte is widened to unsigned before its shift; as a plain int, a high byte shifted by 24
  // could run into the sign bit.
  return static_cast<std::uint32_t>(b[at]) | static_cast<std::uint32_t>(b[at + 1]) << 8 |
         static_cast<std::uint32_t>(b[at + 2]) << 16 | static_cast<std::uint32_t>(b[at + 3]) << 24;
}
std::uint16_t Get16(std::span<const std::uint8_t> b, std::size_t at) {
  return static_cast<std::uint16_t>(b[at] | b[at + 1] << 8);
}
void Put32(std::span<std::uint8_t> b, std::size_t at, std::uint32_t v) {
  for (std::size_t i = 0; i < 4; ++i) b[at + i] = static_cast<std::uint8_t>(v >> (8 * i));
}
void Put16(std::span<std::uint8_t> b, std::size_t at, std::uint16_t v) {
  b[at] = static_cast<std::uint8_t>(v);
  b[at + 1] = static_cast<std::uint8_t>(v >> 8);
}

}  // namespace

BITMAPINFOHEADER ParseBitmapInfoHeader(std::span<const std::uint8_t> b) {
  BITMAPINFOHEADER h;
  h.biSize = Get32(b, 0);
  // The cast keeps the sign: four FF bytes read as -1, so a negative height reaches the caller as
  // negative.
  h.biWidth = static_cast<std::int32_t>(Get32(b, 4));
  h.biHeight = static_cast<std::int32_t>(Get32(b, 8));
  h.biPlanes = Get16(b, 12);
  h.biBitCount = Get16(b, 14);
  h.biCompression = Get32(b, 16);
  h.biSizeImage = Get32(b, 20);
  h.biXPelsPerMeter = static_cast<std::int32_t>(Get32(b, 24));
  h.biYPelsPerMeter = static_cast<std::int32_t>(Get32(b, 28));
  h.biClrUsed = Get32(b, 32);
  h.biClrImportant = Get32(b, 36);
  return h;
}

void StoreBitmapInfoHeader(const BITMAPINFOHEADER& h, std::span<std::uint8_t> b) {
  Put32(b, 0, h.biSize);
  Put32(b, 4, static_cast<std::uint32_t>(h.biWidth));
  Put32(b, 8, static_cast<std::uint32_t>(h.biHeight));
  Put16(b, 12, h.biPlanes);
  Put16(b, 14, h.biBitCount);
  Put32(b, 16, h.biCompression);
  Put32(b, 20, h.biSizeImage);
  Put32(b, 24, static_cast<std::uint32_t>(h.biXPelsPerMeter));
  Put32(b, 28, static_cast<std::uint32_t>(h.biYPelsPerMeter));
  Put32(b, 32, h.biClrUsed);
  Put32(b, 36, h.biClrImportant);
}

void StoreBitmapFileHeader(std::uint32_t fileSize, std::uint32_t pixelOffset, std::span<std::uint8_t> b) {
  Put16(b, 0, kBitmapFileType);
  Put32(b, 2, fileSize);
  Put16(b, 6, 0);
  Put16(b, 8, 0);
  Put32(b, 10, pixelOffset);
}

}  // namespace qr2d::engine
