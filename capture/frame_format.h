// SPDX-License-Identifier: Apache-2.0
// The format of the frames in the capture frame buffer, a BITMAPINFOHEADER.
// 24-bit frames are bottom-up blue-green-red rows padded to four bytes;
// packed 4:2:2 frames (Y0 U Y1 V) are top-down rows of 2 x width bytes.
#pragma once

#include <cstddef>
#include <cstdint>

#include "image/bitmap_header.h"

using namespace qr2d::engine;

inline constexpr std::uint32_t kCompressionRgb = 0;
// FOURCC "YUY2": packed 4:2:2, the camera's compressed road.
inline constexpr std::uint32_t kCompressionYuy2 = 0x32595559;

// Size of the shared frame buffer; longer frames are dropped.
inline constexpr std::size_t kFrameBufferSize = 0x100000;

// Row length of a 24-bit frame: padded to a multiple of four bytes.
constexpr std::uint32_t Rgb24RowBytes(std::int32_t width) {
  return ((24u * static_cast<std::uint32_t>(width) + 31u) / 32u) * 4u;
}

// The requested 24-bit frame format for a capture size.
BITMAPINFOHEADER MakeRgbFrameFormat(std::int32_t width, std::int32_t height);

// A compressed frame format of the driver's bit count and compression at the
// capture size; its image size keeps every row a whole number of 16-bit words.
BITMAPINFOHEADER MakePackedFrameFormat(std::int32_t width, std::int32_t height, std::uint16_t bitCount,
                                       std::uint32_t compression);

// True for the two formats the capture path handles (24-bit and 16-bit 4:2:2)
// with a positive size whose frame fits the frame buffer.
bool FrameFormatIsSound(const BITMAPINFOHEADER& format);
