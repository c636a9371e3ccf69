// SPDX-License-Identifier: Apache-2.0
#include "image/frame_image.h"

#include <cstring>

namespace qr2d::engine {

// Turns a raw camera frame into a DibImage row by row, building it in a local picture that
// replaces image only once the last row is written.
bool FrameToDibImage(FrameLayout layout, std::int32_t width, std::int32_t height, std::span<const std::uint8_t> frame,
                     DibImage& image) {
  if (width <= 0 || height <= 0) return false;
  const auto w = static_cast<std::size_t>(width), h = static_cast<std::size_t>(height);
  // A 24-bit row of 5 pixels holds 15 bytes and takes (120 + 31) / 32 * 4 = 16; a packed one takes
  // 10.
  const std::size_t stride = layout == FrameLayout::Bgr24 ? (24 * w + 31) / 32 * 4 : 2 * w;
  if (frame.size() < stride * h) return false;
  DibImage out;
  if (!CreateDibImage(out, width, height)) return false;
  std::uint8_t* dst = out.Pixels().data();
  for (std::size_t row = 0; row < h; ++row, dst += 3 * w) {
    if (layout == FrameLayout::Bgr24) {
      std::memcpy(dst, frame.data() + row * stride, 3 * w);
      continue;
    }
    const std::uint8_t* src = frame.data() + (h - 1 - row) * stride;  // top-down into bottom-up
    // Luma sits in the even bytes, so the chroma between them is skipped.
    for (std::size_t x = 0; x < w; ++x) dst[3 * x] = dst[3 * x + 1] = dst[3 * x + 2] = src[2 * x];
  }
  image = std::move(out);
  return true;
}

}  // namespace qr2d::engine
