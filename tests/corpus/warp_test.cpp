// SPDX-License-Identifier: Apache-2.0
// The corpus's warps: picture to symbol plane must undo symbol plane to
// picture, or the pictures would not show the symbols they are said to.
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "support/warp.h"

namespace {

struct WarpCase {
  std::string name;
  corpus::Warp warp;
};

class WarpRoundTrip : public ::testing::TestWithParam<WarpCase> {};

TEST_P(WarpRoundTrip, PictureToSymbolUndoesSymbolToPicture) {
  const corpus::Warp& w = GetParam().warp;
  for (double u = -4; u <= w.size + 4; u += 1.75)
    for (double v = -4; v <= w.size + 4; v += 2.25) {
      const auto p = corpus::ToPicture(w, u, v);
      double bu = 0, bv = 0;
      ASSERT_TRUE(corpus::ToSymbol(w, p[0], p[1], bu, bv)) << u << ", " << v;
      EXPECT_NEAR(bu, u, 1e-6) << v;
      EXPECT_NEAR(bv, v, 1e-6) << u;
    }
}

// A mirrored picture of a symbol is another symbol to a reader that does not
// try mirrors: every warp keeps the plane's handedness, at every corner.
TEST_P(WarpRoundTrip, KeepsHandedness) {
  const corpus::Warp& w = GetParam().warp;
  for (const double u : {0.0, w.size - 1.0})
    for (const double v : {0.0, w.size - 1.0}) {
      const auto o = corpus::ToPicture(w, u, v), x = corpus::ToPicture(w, u + 1, v), y = corpus::ToPicture(w, u, v + 1);
      EXPECT_GT((x[0] - o[0]) * (y[1] - o[1]) - (x[1] - o[1]) * (y[0] - o[0]), 0) << u << ", " << v;
    }
}

INSTANTIATE_TEST_SUITE_P(
    Warps, WarpRoundTrip,
    ::testing::Values(WarpCase{"Turned", corpus::Camera(25, 37, 0, 0, 8, 4, 300, 200)},
                      WarpCase{"Keystone", corpus::Camera(41, -12, 50, 30, 2, 5, 400, 300)},
                      WarpCase{"KeystoneMoved", corpus::Moved(corpus::Camera(21, 5, 35, 120, 3, 3, 0, 0), 150, 90)},
                      WarpCase{"Scaled", corpus::Scaled(corpus::Camera(29, 70, 20, 60, 4, 6, 0, 0), 0.6, 10, 20)},
                      WarpCase{"CylinderUpright", corpus::Cylinder(33, 4, 0.9, false, 8, 5, 320, 240)},
                      WarpCase{"CylinderAcross", corpus::Cylinder(57, 4, 0.6, true, -5, 3, 320, 240)}),
    [](const ::testing::TestParamInfo<WarpCase>& info) { return info.param.name; });

// The camera's scale: the symbol's mean side is size * modulePx pixels, and
// with no tilt every module is that size.
TEST(Camera, ModuleSizeIsTheMeanSide) {
  const corpus::Warp flat = corpus::Camera(21, 30, 0, 0, 6, 4, 0, 0);
  const auto a = corpus::ToPicture(flat, 0, 0), b = corpus::ToPicture(flat, 1, 0);
  EXPECT_NEAR(std::hypot(b[0] - a[0], b[1] - a[1]), 4, 1e-9);
  const corpus::Warp tilted = corpus::Camera(21, 0, 45, 0, 2.5, 4, 0, 0);
  double sides = 0;
  const double corners[5][2] = {{0, 0}, {21, 0}, {21, 21}, {0, 21}, {0, 0}};
  for (int i = 0; i < 4; ++i) {
    const auto p = corpus::ToPicture(tilted, corners[i][0], corners[i][1]);
    const auto q = corpus::ToPicture(tilted, corners[i + 1][0], corners[i + 1][1]);
    sides += std::hypot(q[0] - p[0], q[1] - p[1]);
  }
  EXPECT_NEAR(sides / 4, 21 * 4, 1e-6);
}

// The cylinder narrows modules towards its sides: the outermost column is
// drawn narrower than the one on the axis, by the cosine of its angle.
TEST(Cylinder, ModulesNarrowTowardsTheSides) {
  const corpus::Warp w = corpus::Cylinder(21, 4, 1.0, false, 0, 5, 0, 0);
  const auto width = [&](double u) { return corpus::ToPicture(w, u + 1, 10)[0] - corpus::ToPicture(w, u, 10)[0]; };
  EXPECT_NEAR(width(10), 5, 0.01);
  const double theta = (20.5 - 10.5) / w.radius;
  EXPECT_NEAR(width(20), 5 * std::cos(theta), 0.05);
  EXPECT_LT(width(20), width(15));
}

}  // namespace
