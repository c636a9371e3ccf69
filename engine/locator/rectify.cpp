#include "engine/locator/rectify.h"

#include <algorithm>
#include <cmath>
#include <cstddef>

#include "engine/locator/binarize.h"

std::int64_t QrFixedPoint(float a) {
  // Coefficients this large map every canvas pixel far outside any picture;
  // saturating keeps the arithmetic defined (NaN too) without changing that.
  constexpr double kLimit = 1e12;
  double scaled = static_cast<double>(a) * 32768.0;
  if (!(std::fabs(scaled) < kLimit)) scaled = std::signbit(scaled) ? -kLimit : kLimit;
  if (a > 1e-7) {
    const auto q = static_cast<std::int64_t>(scaled + 0.5);
    return q == 32768 ? 32767 : q;
  }
  return static_cast<std::int64_t>(scaled - 0.5);
}

namespace {

// Floor of a / b for b > 0.
std::int64_t FloorDiv(std::int64_t a, std::int64_t b) { return a >= 0 ? a / b : -((b - 1 - a) / b); }

// The canvas pixels u in [first, last) of one row.
struct PixelRange {
  std::int64_t first = 0;
  std::int64_t last = 0;
};

// The u in [0, m) whose position a + u q (17.15 fixed point) rounds down
// into 1 .. limit - 1, that is 32768 <= a + u q < 32768 limit. Solved once
// per row, so that the loop over the row needs no bounds checks.
PixelRange Inside(std::int64_t a, std::int64_t q, std::int64_t limit, std::int64_t m) {
  const std::int64_t lo = 32768, hi = limit * 32768;
  PixelRange r{0, m};
  if (q > 0) {
    r.first = -FloorDiv(a - lo, q);  // ceil((lo - a) / q)
    r.last = -FloorDiv(a - hi, q);   // ceil((hi - a) / q)
  } else if (q < 0) {
    r.first = FloorDiv(a - hi, -q) + 1;
    r.last = FloorDiv(a - lo, -q) + 1;
  } else if (a < lo || a >= hi) {
    r.last = 0;
  }
  r.first = std::clamp<std::int64_t>(r.first, 0, m);
  r.last = std::clamp<std::int64_t>(r.last, r.first, m);
  return r;
}

}  // namespace

void QrRectifyPicture(std::span<std::uint8_t> picture, std::span<std::uint8_t> copy, std::int32_t w,
                      std::int32_t h, const AffineMap& map) {
  const std::size_t n = static_cast<std::size_t>(w) * static_cast<std::size_t>(h);
  std::copy_n(picture.begin(), n, copy.begin());
  std::fill_n(picture.begin(), n, kQrLight);

  const std::int64_t q0 = QrFixedPoint(map.a[0]), q1 = QrFixedPoint(map.a[1]);
  const std::int64_t q2 = QrFixedPoint(map.a[2]), q3 = QrFixedPoint(map.a[3]);
  // One whole pixel is carried in the start values.
  std::int64_t rowX = QrFixedPoint(map.a[4]) + 32768;
  std::int64_t rowY = QrFixedPoint(map.a[5]) + 32768;
  const std::int64_t m = std::min(w, h);
  for (std::int64_t v = 0; v < m; ++v, rowX += q1, rowY += q3) {
    std::uint8_t* out = picture.data() + v * w;
    const PixelRange inX = Inside(rowX, q0, w, m), inY = Inside(rowY, q2, h, m);
    const std::int64_t first = std::max(inX.first, inY.first), last = std::min(inX.last, inY.last);
    std::int64_t xq = rowX + first * q0, yq = rowY + first * q2;
    for (std::int64_t u = first; u < last; ++u, xq += q0, yq += q2) {
      const std::int64_t x = xq >> 15, y = yq >> 15;  // rounds down
      out[u] = copy[y * w + x] > 200 ? kQrLight : kQrDark;
    }
  }
}
