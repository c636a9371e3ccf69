// SPDX-License-Identifier: Apache-2.0
// The 40-byte BITMAPINFOHEADER of BMP files and DibImages, and its
// little-endian byte form.
#pragma once

#include <cstdint>
#include <span>

namespace qr2d::engine {

inline constexpr int kBitmapInfoHeaderSize = 40;
inline constexpr int kBitmapFileHeaderSize = 14;
inline constexpr std::uint16_t kBitmapFileType = 0x4D42;  // "BM"

struct BITMAPINFOHEADER {
  std::uint32_t biSize = 0;
  std::int32_t biWidth = 0;
  std::int32_t biHeight = 0;
  std::uint16_t biPlanes = 0;
  std::uint16_t biBitCount = 0;
  std::uint32_t biCompression = 0;
  std::uint32_t biSizeImage = 0;
  std::int32_t biXPelsPerMeter = 0;
  std::int32_t biYPelsPerMeter = 0;
  std::uint32_t biClrUsed = 0;
  std::uint32_t biClrImportant = 0;
};

// Reads the header from its first 40 bytes (bytes must hold at least 40).
BITMAPINFOHEADER ParseBitmapInfoHeader(std::span<const std::uint8_t> bytes);

// Writes the header as 40 bytes (out must hold at least 40).
void StoreBitmapInfoHeader(const BITMAPINFOHEADER& header, std::span<std::uint8_t> out);

// Writes a BITMAPFILEHEADER (type BM, total size, two reserved zeros, pixel
// offset) as 14 bytes (out must hold at least 14).
void StoreBitmapFileHeader(std::uint32_t fileSize, std::uint32_t pixelOffset, std::span<std::uint8_t> out);

}  // namespace qr2d::engine
