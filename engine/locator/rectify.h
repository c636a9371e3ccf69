// Rectification: the binary picture resampled through the affine map into a
// square canvas, in 17.15 fixed point.
#pragma once

#include <cstdint>
#include <span>

#include "engine/locator/geometry.h"

// A coefficient in 17.15 fixed point, rounded half away from zero; 1.0 gives
// 32767 (the largest positive value of a 16-bit fraction in the original).
std::int64_t QrFixedPoint(float a);

// Copies picture into copy, then fills picture with light and writes the
// min(w, h) square canvas into it (row length w): canvas pixel (u, v) takes
// the copy's pixel at the mapped position plus one in x and y, rounded down,
// dark when it is 200 or below. Positions outside the picture, and picture
// column 0 and row 0, leave the canvas light.
void QrRectifyPicture(std::span<std::uint8_t> picture, std::span<std::uint8_t> copy, std::int32_t w,
                      std::int32_t h, const AffineMap& map);
