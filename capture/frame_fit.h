// SPDX-License-Identifier: Apache-2.0
// Fits a picture of any size into a 24-bit camera frame, as a camera would
// show it: scaled (nearest pixel) to fill the frame without changing its
// shape, centred, the rest black.
#pragma once

#include <cstdint>
#include <span>

#include "image/dib_image.h"

using namespace qr2d::engine;

// frame: bottom-up rows of Rgb24RowBytes(width) bytes, height rows.
void FitPictureToFrame(const DibImage& picture, std::int32_t width, std::int32_t height,
                       std::span<std::uint8_t> frame);
