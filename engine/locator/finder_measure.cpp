// SPDX-License-Identifier: Apache-2.0
// Re-measurement of a finder pattern on the canvas: out of the dark centre,
// across the light ring, across the dark ring, to the first all-light line.
#include <algorithm>

#include "engine/locator/canvas_pixels.h"
#include "engine/locator/finder.h"

namespace qr2d::engine {

namespace {

// Three parallel lines of the canvas read together, stepping by (du, dv)
// from (u, v); (au, av) separates the lines (two pixels apart).
template <typename Canvas>
struct TripleLine {
  const Canvas& canvas;
  std::int64_t u, v;    // the middle line's starting pixel
  std::int64_t du, dv;  // (+-1, 0) along a row, (0, +-1) along a column
  std::int64_t au, av;  // (0, 1) for rows v - 2, v, v + 2; (1, 0) for columns u - 2, u, u + 2

  bool AnyDark(std::int64_t k) const { return Any(k, [](std::uint8_t p) { return p < 249; }); }
  bool AnyLight(std::int64_t k) const { return Any(k, [](std::uint8_t p) { return p > 249; }); }

  template <typename Test>
  bool Any(std::int64_t k, Test test) const {
    const std::int64_t x = u + k * du, y = v + k * dv;
    return test(canvas.At(x - 2 * au, y - 2 * av)) || test(canvas.At(x, y)) ||
           test(canvas.At(x + 2 * au, y + 2 * av));
  }
};

// Offset at which the three stages end, `room` being the number of steps to
// the buffer's edge (the stages stop there).
template <typename Canvas>
std::int64_t ScanOutOfPattern(const TripleLine<Canvas>& line, std::int64_t room) {
  std::int64_t k = 0;
  while (k < room && line.AnyDark(k)) ++k;   // the dark centre
  while (k < room && line.AnyLight(k)) ++k;  // the light ring
  while (k < room && line.AnyDark(k)) ++k;   // the dark ring
  return k;
}

template <typename Canvas>
std::int32_t MeasureFinder(const Canvas& canvas, std::int32_t& u, std::int32_t& v) {
  const std::int64_t w = canvas.width, h = canvas.height;
  std::int64_t cu = u, cv = v;
  if (cv < 4 || cv > h - 4 || cu < 4 || cu > w - 4) return kQrFinderNotMeasured;

  // Horizontal, on rows v - 2, v, v + 2. Column 0 is never a valid end.
  const std::int64_t i = ScanOutOfPattern<Canvas>({canvas, cu, cv, 1, 0, 0, 1}, w - cu);
  const std::int64_t j = ScanOutOfPattern<Canvas>({canvas, cu, cv, -1, 0, 0, 1}, cu);
  if (cu + i >= w || cu - j <= 0) return kQrFinderNotMeasured;
  cu += (i - j) / 2;
  const std::int64_t horizontal = i + j - 1;
  if (cu < 2 || cu > w - 3) return kQrFinderNotMeasured;  // cannot happen after the checks above; keeps reads inside

  // Vertical, at the new u, on columns u - 2, u, u + 2.
  const std::int64_t iv = ScanOutOfPattern<Canvas>({canvas, cu, cv, 0, 1, 1, 0}, h - cv);
  const std::int64_t jv = ScanOutOfPattern<Canvas>({canvas, cu, cv, 0, -1, 1, 0}, cv);
  if (cv + iv >= h || cv - jv <= 0) return kQrFinderNotMeasured;
  cv += (iv - jv) / 2;
  const std::int64_t vertical = iv + jv - 1;

  u = static_cast<std::int32_t>(cu);
  v = static_cast<std::int32_t>(cv);
  return static_cast<std::int32_t>(std::min(horizontal, vertical));
}

}  // namespace

std::int32_t QrMeasureFinderOnCanvas(std::span<const std::uint8_t> canvas, std::int32_t width,
                                     std::int32_t height, std::int32_t& u, std::int32_t& v) {
  const QrCanvasView view{canvas, width, height};
  return MeasureFinder(QrCanvasBytes{view}, u, v);
}

std::int32_t QrMeasureFinderThroughMap(const QrMappedCanvas& canvas, std::int32_t& u, std::int32_t& v) {
  return MeasureFinder(QrCanvasThroughMap{canvas}, u, v);
}

}  // namespace qr2d::engine
