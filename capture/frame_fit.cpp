// SPDX-License-Identifier: Apache-2.0
#include "capture/frame_fit.h"

#include <algorithm>
#include <cstring>

#include "capture/frame_format.h"

// Scales a picture to the largest size that fits the frame, keeps its shape and centres it on
// black. A frame buffer that is too small is left untouched; an unusable picture leaves the frame
// black.
void FitPictureToFrame(const DibImage& picture, std::int32_t width, std::int32_t height,
                       std::span<std::uint8_t> frame) {
  const std::size_t stride = Rgb24RowBytes(width);
  if (width <= 0 || height <= 0 || frame.size() < stride * static_cast<std::size_t>(height)) return;
  std::fill(frame.begin(), frame.begin() + static_cast<std::ptrdiff_t>(stride * height), std::uint8_t{0});
  const std::int64_t pw = picture.Width();
  const std::int64_t ph = picture.Height();
  const auto pixels = picture.Pixels();
  if (pw <= 0 || ph <= 0 || pixels.size() < static_cast<std::size_t>(3 * pw * ph)) return;

  // The side that runs out first decides the scale.
  std::int64_t fitW = width;
  std::int64_t fitH = height;
  // Cross-multiplied to avoid fractions: 1000 x 500 into 640 x 480 compares 320000 with 480000, so
  // the width is filled, fitH is 320 and bottom is 80.
  if (static_cast<std::int64_t>(width) * ph <= static_cast<std::int64_t>(height) * pw) {
    fitH = std::max<std::int64_t>(1, ph * width / pw);
  } else {
    fitW = std::max<std::int64_t>(1, pw * height / ph);
  }
  const std::int64_t left = (width - fitW) / 2;
  const std::int64_t bottom = (height - fitH) / 2;
  for (std::int64_t y = 0; y < fitH; ++y) {
    // Picture rows are packed at 3 * pw bytes, while frame rows advance by stride.
    const std::uint8_t* src = pixels.data() + 3 * pw * (y * ph / fitH);
    std::uint8_t* dst = frame.data() + stride * (bottom + y) + 3 * left;
    if (fitW == pw) {
      std::memcpy(dst, src, static_cast<std::size_t>(3 * pw));
      continue;
    }
    for (std::int64_t x = 0; x < fitW; ++x) std::memcpy(dst + 3 * x, src + 3 * (x * pw / fitW), 3);
  }
}
