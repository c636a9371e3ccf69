// SPDX-License-Identifier: Apache-2.0
#include "engine/locator/homography.h"

#include <algorithm>
#include <cmath>
#include <utility>

namespace qr2d::engine {

namespace {

// Solves the n x n system a x = b in place by elimination with partial
// pivoting; false when it is singular.
template <std::size_t N>
bool Solve(std::array<std::array<double, N + 1>, N>& a, std::array<double, N>& x) {
  for (std::size_t col = 0; col < N; ++col) {
    std::size_t pivot = col;
    for (std::size_t r = col + 1; r < N; ++r)
      if (std::abs(a[r][col]) > std::abs(a[pivot][col])) pivot = r;
    if (!(std::abs(a[pivot][col]) > 1e-12)) return false;
    std::swap(a[pivot], a[col]);
    for (std::size_t r = col + 1; r < N; ++r) {
      const double f = a[r][col] / a[col][col];
      for (std::size_t c = col; c <= N; ++c) a[r][c] -= f * a[col][c];
    }
  }
  for (std::size_t r = N; r-- > 0;) {
    double s = a[r][N];
    for (std::size_t c = r + 1; c < N; ++c) s -= a[r][c] * x[c];
    x[r] = s / a[r][r];
  }
  return true;
}

}  // namespace

void QrHomography::ApplyAlong(std::span<const double> u, double v, std::span<double> x, std::span<double> y) const {
  // Apply's own sums, their v terms taken once.
  const double b1 = h[1] * v, b4 = h[4] * v, b7 = h[7] * v;
  for (std::size_t k = 0; k < u.size(); ++k) {
    const double inverse = 1 / (h[6] * u[k] + b7 + 1);
    x[k] = (h[0] * u[k] + b1 + h[2]) * inverse;
    y[k] = (h[3] * u[k] + b4 + h[5]) * inverse;
  }
}

bool QrFitHomography(std::span<const QrGridPair> pairs, QrHomography& map) {
  if (pairs.size() < 4) return false;
  // Module coordinates scaled to about 1 keep the normal equations well
  // conditioned; the scale is folded back into the result.
  double scale = 1;
  for (const QrGridPair& p : pairs) scale = std::max({scale, std::abs(p.module.x), std::abs(p.module.y)});
  std::array<std::array<double, 9>, 8> normal{};
  auto addRow = [&](const std::array<double, 8>& row, double rhs) {
    for (int i = 0; i < 8; ++i) {
      for (int j = 0; j < 8; ++j) normal[i][j] += row[i] * row[j];
      normal[i][8] += row[i] * rhs;
    }
  };
  for (const QrGridPair& p : pairs) {
    const double u = p.module.x / scale, v = p.module.y / scale, x = p.picture.x, y = p.picture.y;
    addRow({u, v, 1, 0, 0, 0, -x * u, -x * v}, x);
    addRow({0, 0, 0, u, v, 1, -y * u, -y * v}, y);
  }
  std::array<double, 8> h{};
  if (!Solve<8>(normal, h)) return false;
  for (const int i : {0, 1, 3, 4, 6, 7}) h[i] /= scale;
  for (const double c : h)
    if (!std::isfinite(c)) return false;
  map.h = h;
  return true;
}

QrHomography QrAffineHomography(const std::array<QrGridPair, 3>& pairs) {
  // Columns of the map from the differences of the three pairs.
  const QrGridPair &o = pairs[0], &a = pairs[1], &b = pairs[2];
  const double du1 = a.module.x - o.module.x, dv1 = a.module.y - o.module.y;
  const double du2 = b.module.x - o.module.x, dv2 = b.module.y - o.module.y;
  const double det = du1 * dv2 - du2 * dv1;
  QrHomography map;
  if (det == 0) return map;
  const double ax = a.picture.x - o.picture.x, ay = a.picture.y - o.picture.y;
  const double bx = b.picture.x - o.picture.x, by = b.picture.y - o.picture.y;
  // [ax bx] = M [du1 du2; dv1 dv2]  =>  M = [ax bx] inverse(...)
  const double m00 = (ax * dv2 - bx * dv1) / det, m01 = (bx * du1 - ax * du2) / det;
  const double m10 = (ay * dv2 - by * dv1) / det, m11 = (by * du1 - ay * du2) / det;
  map.h = {m00, m01, o.picture.x - m00 * o.module.x - m01 * o.module.y,
           m10, m11, o.picture.y - m10 * o.module.x - m11 * o.module.y, 0, 0};
  return map;
}

}  // namespace qr2d::engine
