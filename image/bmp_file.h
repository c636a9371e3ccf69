// SPDX-License-Identifier: Apache-2.0
// BMP files: reading 1-, 4-, 8-bit palette files, 16- and 32-bit files
// (with or without bit-field masks) and 24-bit files, bottom-up or top-down,
// into a DibImage, writing a DibImage as a 24-bit file.
#pragma once

#include <cstdint>
#include <filesystem>
#include <span>
#include <vector>

#include "image/byte_source.h"
#include "image/dib_image.h"
#include "image/picture_limits.h"

namespace qr2d::engine {

enum class BmpReadStatus {
  BmpOk,
  BmpOpenFailed,        // the file cannot be opened
  BmpHeaderReadFailed,  // fewer than 14 or 40 header bytes
  BmpNotBitmap,         // the type field is not BM
  BmpBadSize,           // empty, or larger than the picture limits
  BmpDataReadFailed,    // the colour table or pixel array is short
  BmpUnsupportedDepth,  // another depth, RLE or embedded compression, bad masks, or an OS/2 header
  BmpNoMemory,          // the picture's memory cannot be had
};

// The words the user sees for a status ("" for BmpOk).
const char* BmpReadStatusText(BmpReadStatus status);

// Reads a BMP file into image; bitCount receives the file's own bits per pixel
// (1, 4, 8, 16, 24 or 32). On any failure image and bitCount are left as they were.
BmpReadStatus ReadBmpFile(const std::filesystem::path& path, DibImage& image, int& bitCount);

// The same for a BMP file held in memory.
BmpReadStatus ReadBmpBytes(std::span<const std::uint8_t> bytes, DibImage& image, int& bitCount);

// The same from any source of the file's bytes, within the given limits
// (a larger picture is BmpBadSize, as above).
BmpReadStatus ReadBmpSource(ByteSource& source, DibImage& image, int& bitCount, const PictureLimits& limits);

// Writes image as a 24-bit BMP file, creating or truncating it. False when the
// file cannot be created or written, or image is not a whole 24-bit DibImage.
bool WriteBmpFile(const std::filesystem::path& path, const DibImage& image);

// The same file as bytes (replaces out). False as above, out unchanged.
bool WriteBmpBytes(const DibImage& image, std::vector<std::uint8_t>& out);

}  // namespace qr2d::engine
