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
    std::int64_t xq = rowX, yq = rowY;
    for (std::int64_t u = 0; u < m; ++u, xq += q0, yq += q2) {
      const std::int64_t x = xq >> 15, y = yq >> 15;  // rounds down
      if (x > 0 && x < w && y > 0 && y < h) out[u] = copy[y * w + x] > 200 ? kQrLight : kQrDark;
    }
  }
}
