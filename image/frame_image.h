// SPDX-License-Identifier: Apache-2.0
// A camera frame as the decoder's DibImage: 24-bit frames (bottom-up rows
// padded to four bytes) lose their padding, packed 4:2:2 frames (Y0 U Y1 V,
// top-down) become grey from their luma.
#pragma once

#include <cstdint>
#include <span>

#include "image/dib_image.h"

namespace qr2d::engine {

enum class FrameLayout { Bgr24, Packed422 };

// False (image unchanged) when the frame is shorter than its size asks or
// memory cannot be had.
bool FrameToDibImage(FrameLayout layout, std::int32_t width, std::int32_t height, std::span<const std::uint8_t> frame,
                     DibImage& image);

}  // namespace qr2d::engine
