// SPDX-License-Identifier: Apache-2.0
// Rectification: the binary picture resampled through the affine map into a
// square canvas, in 17.15 fixed point.
#pragma once

#include <cstdint>
#include <span>

#include "engine/locator/binarize.h"
#include "engine/locator/geometry.h"

namespace qr2d::engine {

// A coefficient in 17.15 fixed point, rounded half away from zero; 1.0 gives
// 32767 (the largest positive value of a 16-bit fraction in the original).
std::int64_t QrFixedPoint(float a);

// The map of QrRectifyPicture in fixed point: canvas pixel (u, v) takes the
// picture's pixel at x = x0 + v q1 + u q0, y = y0 + v q3 + u q2, shifted
// down by 15, one whole pixel already in x0 and y0.
struct QrFixedAffine {
  std::int64_t q0, q1, q2, q3, x0, y0;
};
QrFixedAffine QrFixedAffineOf(const AffineMap& map);

// The canvas QrRectifyPicture would make, read from the binary picture as
// it is, without making the canvas: the first pass's stages look at a small
// part of it.
struct QrMappedCanvas {
  const std::uint8_t* picture;  // w * h bytes, the binary picture
  std::int64_t w, h;
  std::int64_t side;  // min(w, h): the canvas is square, light beyond
  QrFixedAffine f;
};
QrMappedCanvas QrMapCanvas(std::span<const std::uint8_t> picture, std::int32_t w, std::int32_t h,
                           const AffineMap& map);

// The rectified canvas's pixel (u, v); light beyond the canvas's square.
inline std::uint8_t QrMappedCanvasPixel(const QrMappedCanvas& c, std::int64_t u, std::int64_t v) {
  // One unsigned comparison each: a negative coordinate is beyond it too.
  const auto side = static_cast<std::uint64_t>(c.side);
  if (static_cast<std::uint64_t>(u) >= side || static_cast<std::uint64_t>(v) >= side) return kQrLight;
  const std::int64_t x = c.f.x0 + v * c.f.q1 + u * c.f.q0, y = c.f.y0 + v * c.f.q3 + u * c.f.q2;
  if (x < 32768 || x >= 32768 * c.w || y < 32768 || y >= 32768 * c.h) return kQrLight;
  return c.picture[(y >> 15) * c.w + (x >> 15)] > 200 ? kQrLight : kQrDark;
}

// The canvas pixels of columns col0 .. col0 + cols - 1 and rows row0 ..
// row0 + rows - 1 into window (cols * rows bytes, row after row), light
// beyond the canvas: the part of the canvas a search looks at, made alone.
void QrRectifyWindow(const QrMappedCanvas& canvas, std::int64_t col0, std::int64_t row0, std::int64_t cols,
                     std::int64_t rows, std::span<std::uint8_t> window);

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

}  // namespace qr2d::engine
