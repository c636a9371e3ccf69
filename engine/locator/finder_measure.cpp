// Re-measurement of a finder pattern on the canvas: out of the dark centre,
// across the light ring, across the dark ring, to the first all-light line.
#include <algorithm>

#include "engine/locator/finder.h"

namespace {

// Three parallel lines of the canvas read together, stepping along `step`
// from `origin`; `across` separates the lines (two pixels apart).
struct TripleLine {
  const std::uint8_t* canvas;
  std::int64_t origin;  // byte index of the middle line's starting pixel
  std::int64_t step;    // +-1 along a row, +-w along a column
  std::int64_t across;  // w for rows v - 2, v, v + 2; 1 for columns u - 2, u, u + 2

  bool AnyDark(std::int64_t k) const { return Any(k, [](std::uint8_t p) { return p < 249; }); }
  bool AnyLight(std::int64_t k) const { return Any(k, [](std::uint8_t p) { return p > 249; }); }

  template <typename Test>
  bool Any(std::int64_t k, Test test) const {
    const std::uint8_t* p = canvas + origin + k * step;
    return test(p[-2 * across]) || test(p[0]) || test(p[2 * across]);
  }
};

// Offset at which the three stages end, `room` being the number of steps to
// the buffer's edge (the stages stop there).
std::int64_t ScanOutOfPattern(const TripleLine& line, std::int64_t room) {
  std::int64_t k = 0;
  while (k < room && line.AnyDark(k)) ++k;   // the dark centre
  while (k < room && line.AnyLight(k)) ++k;  // the light ring
  while (k < room && line.AnyDark(k)) ++k;   // the dark ring
  return k;
}

}  // namespace

std::int32_t QrMeasureFinderOnCanvas(std::span<const std::uint8_t> canvas, std::int32_t width,
                                     std::int32_t height, std::int32_t& u, std::int32_t& v) {
  const std::int64_t w = width, h = height;
  std::int64_t cu = u, cv = v;
  if (cv < 4 || cv > h - 4 || cu < 4 || cu > w - 4) return kQrFinderNotMeasured;
  const std::uint8_t* base = canvas.data();

  // Horizontal, on rows v - 2, v, v + 2. Column 0 is never a valid end.
  const std::int64_t i = ScanOutOfPattern({base, cv * w + cu, 1, w}, w - cu);
  const std::int64_t j = ScanOutOfPattern({base, cv * w + cu, -1, w}, cu);
  if (cu + i >= w || cu - j <= 0) return kQrFinderNotMeasured;
  cu += (i - j) / 2;
  const std::int64_t horizontal = i + j - 1;
  if (cu < 2 || cu > w - 3) return kQrFinderNotMeasured;  // cannot happen after the checks above; keeps reads inside

  // Vertical, at the new u, on columns u - 2, u, u + 2.
  const std::int64_t iv = ScanOutOfPattern({base, cv * w + cu, w, 1}, h - cv);
  const std::int64_t jv = ScanOutOfPattern({base, cv * w + cu, -w, 1}, cv);
  if (cv + iv >= h || cv - jv <= 0) return kQrFinderNotMeasured;
  cv += (iv - jv) / 2;
  const std::int64_t vertical = iv + jv - 1;

  u = static_cast<std::int32_t>(cu);
  v = static_cast<std::int32_t>(cv);
  return static_cast<std::int32_t>(std::min(horizontal, vertical));
}
