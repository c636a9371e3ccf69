// SPDX-License-Identifier: Apache-2.0
// A plane projective map from module coordinates (column, row; module
// centres at +0.5) to picture coordinates, fitted in double precision.
#pragma once

#include <array>
#include <span>

#include "engine/locator/finder_candidates.h"

namespace qr2d::engine {

struct QrHomography {
  // x = (h0 u + h1 v + h2) / (h6 u + h7 v + 1), y = (h3 u + h4 v + h5) / (same)
  std::array<double, 8> h{1, 0, 0, 0, 1, 0, 0, 0};

  // Inline: the grid attempts apply it at every sample.
  QrPointF Apply(double u, double v) const {
    const double inverse = 1 / (h[6] * u + h[7] * v + 1);  // one division: grids sample many points
    return {(h[0] * u + h[1] * v + h[2]) * inverse, (h[3] * u + h[4] * v + h[5]) * inverse};
  }
  // The points (u[k], v) at once, into x[k] and y[k]: to the bit what Apply
  // gives each, in a loop the compiler vectorises.
  void ApplyAlong(std::span<const double> u, double v, std::span<double> x, std::span<double> y) const;
};

struct QrGridPair {
  QrPointF module;   // in module coordinates
  QrPointF picture;  // where it was found
};

// Least-squares fit over four or more pairs (exact for four). False when
// there are fewer or they are degenerate (three on a line, say).
bool QrFitHomography(std::span<const QrGridPair> pairs, QrHomography& map);

// The affine map that puts three module positions on three picture points.
QrHomography QrAffineHomography(const std::array<QrGridPair, 3>& pairs);

}  // namespace qr2d::engine
