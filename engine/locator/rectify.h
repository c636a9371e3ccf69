// Rectification: the binary picture resampled through the affine map into a
// square canvas, in 17.15 fixed point.
#pragma once

#include <cstdint>
#include <span>

#include "engine/locator/geometry.h"

// A coefficient in 17.15 fixed point, rounded half away from zero; 1.0 gives
// 32767 (the largest positive value of a 16-bit fraction in the original).
std::int64_t QrFixedPoint(float a);

// Replaces picture by the min(w, h) square canvas (row length w; everything
// beyond it light): canvas pixel (u, v) takes the picture's pixel at the
// mapped position plus one in x and y, rounded down, dark when it is 200 or
// below. Positions outside the picture, and picture column 0 and row 0,
// leave the canvas light. copy (w * h bytes) is work storage: it receives
// the source pixels the canvas would overwrite before reading them; its
// contents before and after mean nothing.
void QrRectifyPicture(std::span<std::uint8_t> picture, std::span<std::uint8_t> copy, std::int32_t w,
                      std::int32_t h, const AffineMap& map);
// The same with the portable inner loop only, whatever the processor.
void QrRectifyPicturePortable(std::span<std::uint8_t> picture, std::span<std::uint8_t> copy, std::int32_t w,
                              std::int32_t h, const AffineMap& map);
