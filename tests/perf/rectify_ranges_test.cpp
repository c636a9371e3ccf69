// The rectification solves each canvas row's in-picture pixel range once;
// here against the per-pixel bounds check it replaces, over random maps that
// reach past every edge (negative, zero and steep coefficients, offsets that
// land exactly on the borders).
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <random>
#include <vector>

#include "engine/locator/binarize.h"
#include "engine/locator/rectify.h"

namespace {

std::vector<std::uint8_t> Reference(const std::vector<std::uint8_t>& source, std::int32_t w, std::int32_t h,
                                    const AffineMap& map) {
  std::vector<std::uint8_t> out(source.size(), kQrLight);
  const std::int64_t q0 = QrFixedPoint(map.a[0]), q1 = QrFixedPoint(map.a[1]);
  const std::int64_t q2 = QrFixedPoint(map.a[2]), q3 = QrFixedPoint(map.a[3]);
  std::int64_t rowX = QrFixedPoint(map.a[4]) + 32768, rowY = QrFixedPoint(map.a[5]) + 32768;
  const std::int64_t m = std::min(w, h);
  for (std::int64_t v = 0; v < m; ++v, rowX += q1, rowY += q3) {
    std::int64_t xq = rowX, yq = rowY;
    for (std::int64_t u = 0; u < m; ++u, xq += q0, yq += q2) {
      const std::int64_t x = xq >> 15, y = yq >> 15;
      if (x > 0 && x < w && y > 0 && y < h) out[v * w + u] = source[y * w + x] > 200 ? kQrLight : kQrDark;
    }
  }
  return out;
}

}  // namespace

TEST(RectifyRanges, EqualThePerPixelBoundsCheck) {
  std::mt19937 rng(23);
  std::uniform_real_distribution<float> coefficient(-2.5f, 2.5f), offset(-60.0f, 120.0f);
  std::uniform_int_distribution<int> pick(0, 5), grey(0, 255);
  const float special[] = {0.0f, 1.0f, -1.0f, 1e-8f, 0.5f, 40.0f};
  for (int trial = 0; trial < 400; ++trial) {
    const std::int32_t w = 37 + trial % 23, h = 29 + trial % 31;
    std::vector<std::uint8_t> source(static_cast<std::size_t>(w) * h);
    for (auto& p : source) p = static_cast<std::uint8_t>(grey(rng));
    AffineMap map;
    for (int i = 0; i < 4; ++i) map.a[i] = trial % 3 == 0 ? special[pick(rng)] : coefficient(rng);
    for (int i = 4; i < 6; ++i) map.a[i] = trial % 5 == 0 ? static_cast<float>(pick(rng) * 7 - 7) : offset(rng);
    std::vector<std::uint8_t> picture = source, copy(source.size());
    QrRectifyPicture(picture, copy, w, h, map);
    ASSERT_EQ(picture, Reference(source, w, h, map)) << "trial " << trial;
  }
}
