// SPDX-License-Identifier: Apache-2.0
#include "capture/frame_format.h"

// Builds the headers of the two frame layouts and checks a header by building it again. Both
// builders derive the image size from the width, the height and the row padding.
// FrameFormatIsSound recomputes that size with the matching builder, so a change to a builder's
// arithmetic also changes what is accepted.
BITMAPINFOHEADER MakeRgbFrameFormat(std::int32_t width, std::int32_t height) {
  BITMAPINFOHEADER h;
  h.biSize = 40;
  h.biWidth = width;
  h.biHeight = height;
  h.biPlanes = 1;
  h.biBitCount = 24;
  h.biCompression = kCompressionRgb;
  h.biSizeImage = Rgb24RowBytes(width) * static_cast<std::uint32_t>(height);
  return h;
}

BITMAPINFOHEADER MakePackedFrameFormat(std::int32_t width, std::int32_t height, std::uint16_t bitCount,
                                       std::uint32_t compression) {
  BITMAPINFOHEADER h;
  h.biSize = 40;
  h.biWidth = width;
  h.biHeight = height;
  h.biPlanes = 1;
  h.biBitCount = bitCount;
  h.biCompression = compression;
  // Rounds the row up to 16 bits: 12 bits x 5 pixels = 60 gives 64 bits, or 8 bytes.
  const std::uint32_t rowBits = (static_cast<std::uint32_t>(bitCount) * static_cast<std::uint32_t>(width) + 15u) & ~15u;
  h.biSizeImage = rowBits / 8u * static_cast<std::uint32_t>(height);
  return h;
}

bool FrameFormatIsSound(const BITMAPINFOHEADER& format) {
  // Bounds first, so that the size arithmetic below cannot overflow.
  constexpr std::int32_t kMaxSide = 0x4000;
  if (format.biWidth <= 0 || format.biHeight <= 0 || format.biWidth > kMaxSide || format.biHeight > kMaxSide) {
    return false;
  }
  BITMAPINFOHEADER expected;
  if (format.biCompression == kCompressionRgb && format.biBitCount == 24) {
    expected = MakeRgbFrameFormat(format.biWidth, format.biHeight);
  } else if (format.biCompression == kCompressionYuy2 && format.biBitCount == 16) {
    expected = MakePackedFrameFormat(format.biWidth, format.biHeight, 16, kCompressionYuy2);
  } else {
    return false;
  }
  // 800 x 600 needs 1,440,000 bytes in 24-bit and is refused; in 4:2:2 it needs 960,000, which
  // fits the 1,048,576.
  return format.biSizeImage == expected.biSizeImage && expected.biSizeImage <= kFrameBufferSize;
}
