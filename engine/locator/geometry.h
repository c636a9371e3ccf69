// SPDX-License-Identifier: Apache-2.0
// Plain geometric records shared by the locator's stages.
#pragma once

#include <array>
#include <cstdint>

namespace qr2d::engine {

// An integer position in the picture or on the canvas (x column, y stored row
// counted from the bottom).
struct QrPoint {
  std::int32_t x = 0;
  std::int32_t y = 0;
  friend bool operator==(const QrPoint&, const QrPoint&) = default;
};

// A point in the picture in pixel units, y down as displayed (pixel centres
// at +0.5), for the locator's attempts that work on the picture itself.
struct QrPointF {
  double x = 0;
  double y = 0;
};

// One correspondence of a fit: (u, v) in the source plane, (X, Y) in the target.
struct PointPair {
  std::int32_t u = 0;
  std::int32_t v = 0;
  std::int32_t X = 0;
  std::int32_t Y = 0;
};

// X = a0 u + a1 v + a4, Y = a2 u + a3 v + a5 (canvas -> picture).
struct AffineMap {
  std::array<float, 6> a{};
};

// X = (c0 u + c1 v + c2) / (c6 u + c7 v + 1), Y = (c3 u + c4 v + c5) / (same)
// (ideal module grid -> canvas).
struct ProjectiveMap {
  std::array<float, 8> c{};
};

}  // namespace qr2d::engine
