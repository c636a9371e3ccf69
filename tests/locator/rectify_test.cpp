// SPDX-License-Identifier: Apache-2.0
// Rectification in 17.15 fixed point.
#include "engine/locator/rectify.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <random>
#include <vector>

#include "engine/locator/binarize.h"

using namespace qr2d::engine;

TEST(FixedPoint, RoundsHalfAwayFromZeroAndKeepsOneBelowOne) {
  struct Case {
    float a;
    std::int64_t q;
  };
  const Case cases[] = {{1.0f, 32767},  {-1.0f, -32768}, {0.0f, 0},        {1e-8f, 0},   {-1e-8f, 0},
                        {0.5f, 16384},  {-0.5f, -16384}, {2.0f, 65536},    {1.00002f, 32769},
                        {0.99999f, 32767}, {-7.25f, -237568}, {300.0f, 9830400}};
  for (const Case& c : cases) EXPECT_EQ(QrFixedPoint(c.a), c.q) << c.a;
}

namespace {

// A w x h binary picture whose pixel (x, y) is dark when dark(x, y).
template <typename Dark>
std::vector<std::uint8_t> Picture(int w, int h, Dark dark) {
  std::vector<std::uint8_t> p(w * h);
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) p[y * w + x] = dark(x, y) ? kQrDark : kQrLight;
  return p;
}

}  // namespace

TEST(Rectify, IdentityMapSamplesOnePixelOnAndNeverColumnOrRowZero) {
  // Odd columns dark; the canvas shows picture column 1 at u = 0 and column u
  // from u = 1 on. Columns beyond the square canvas stay light.
  const int w = 12, h = 9;
  std::vector<std::uint8_t> picture = Picture(w, h, [](int x, int) { return x % 2 == 1; });
  // Stale work storage must not show through.
  std::vector<std::uint8_t> copy(w * h, kQrDark);
  QrRectifyPicture(picture, copy, w, h, AffineMap{{1, 0, 0, 1, 0, 0}});
  for (int v = 0; v < h; ++v)
    for (int u = 0; u < w; ++u) {
      const bool dark = u < h && (u == 0 || u % 2 == 1);
      EXPECT_EQ(picture[v * w + u], dark ? kQrDark : kQrLight) << u << "," << v;
    }
}

TEST(Rectify, RowsMapLikeColumnsAndMarksReadAsDark) {
  // Stored row 3 holds finder marks (value 1); rows above 200 are light.
  const int w = 8, h = 8;
  std::vector<std::uint8_t> picture(w * h, kQrLight);
  for (int x = 0; x < w; ++x) picture[3 * w + x] = 1, picture[5 * w + x] = 200, picture[6 * w + x] = 201;
  std::vector<std::uint8_t> copy(w * h);
  QrRectifyPicture(picture, copy, w, h, AffineMap{{1, 0, 0, 1, 0, 0}});
  for (int v = 0; v < h; ++v)
    EXPECT_EQ(picture[v * w + 4], (v == 3 || v == 5) ? kQrDark : kQrLight) << v;
}

TEST(Rectify, PositionsOutsideThePictureAreLight) {
  // X = 2u + 3 runs off the right edge, Y = v - 4 off the bottom.
  const int w = 10, h = 10;
  std::vector<std::uint8_t> picture(w * h, kQrDark);
  std::vector<std::uint8_t> copy(w * h);
  QrRectifyPicture(picture, copy, w, h, AffineMap{{2, 0, 0, 1, 3, -4}});
  for (int v = 0; v < h; ++v)
    for (int u = 0; u < w; ++u) {
      // With the carried pixel: x = 2u + 4; y = v - 4 from v = 1 on, as
      // q(1) = 32767 loses a little per row (-3 at v = 0).
      const int x = 2 * u + 4, y = v == 0 ? -3 : v - 4;
      const bool inside = x > 0 && x < w && y > 0 && y < h;
      EXPECT_EQ(picture[v * w + u], inside ? kQrDark : kQrLight) << u << "," << v;
    }
}

namespace {

// The canvas from its definition, over a separate source: pixel (u, v) reads
// the source at the rounded-down mapped position plus one, light outside.
std::vector<std::uint8_t> ReferenceCanvas(const std::vector<std::uint8_t>& source, int w, int h, const AffineMap& map) {
  std::vector<std::uint8_t> out(source.size(), kQrLight);
  const std::int64_t q[6] = {QrFixedPoint(map.a[0]), QrFixedPoint(map.a[1]), QrFixedPoint(map.a[2]),
                             QrFixedPoint(map.a[3]), QrFixedPoint(map.a[4]), QrFixedPoint(map.a[5])};
  const int m = std::min(w, h);
  for (int v = 0; v < m; ++v)
    for (int u = 0; u < m; ++u) {
      const std::int64_t x = (q[0] * u + q[1] * v + q[4] + 32768) >> 15;
      const std::int64_t y = (q[2] * u + q[3] * v + q[5] + 32768) >> 15;
      if (x > 0 && x < w && y > 0 && y < h) out[v * w + u] = source[y * w + x] > 200 ? kQrLight : kQrDark;
    }
  return out;
}

// The canvas turned by degrees, scaled by scale (source pixels per canvas
// pixel), x mirrored when asked and sheared by skew, its centre on the
// picture's centre plus shift.
AffineMap Turned(int w, int h, double degrees, double scale, bool mirrored, double skew, double shift) {
  const double t = degrees * 3.14159265358979323846 / 180.0, c = std::cos(t) * scale, s = std::sin(t) * scale;
  const double a0 = mirrored ? -c : c, a1 = -s + skew * scale, a2 = mirrored ? -s : s, a3 = c;
  const double mid = (std::min(w, h) - 1) / 2.0;
  AffineMap map;
  const double a[6] = {a0, a1, a2, a3, w / 2.0 + shift - a0 * mid - a1 * mid, h / 2.0 + shift - a2 * mid - a3 * mid};
  for (int i = 0; i < 6; ++i) map.a[i] = static_cast<float>(a[i]);
  return map;
}

}  // namespace

TEST(Rectify, TurnedMirroredAndShearedMapsEqualThePerPixelDefinition) {
  // Quarter turns both ways, diagonals, the turns whose sixteen-pixel
  // stretches cross three to six source rows, shears, magnified and shrunk,
  // on wide, tall, square and tiny pictures (below and at sixteen columns),
  // in place over greys either side of the threshold; and the same canvas
  // looked up a pixel at a time through the map, or a window of it made alone.
  struct Shape {
    int w, h;
  };
  const Shape shapes[] = {{203, 121}, {119, 205}, {96, 96}, {16, 19}, {17, 16}, {9, 12}, {12, 5}};
  struct Turn {
    double degrees, scale;
    bool mirrored;
    double skew;
  };
  const Turn turns[] = {{0, 0.45, false, 0},    {90, 0.45, false, 0},  {-90, 0.45, false, 0}, {90, 1.1, false, 0},
                        {-90, 0.97, true, 0},   {180, 0.6, false, 0},  {270, 1.0, true, 0},   {45, 0.45, false, 0},
                        {-45, 1.0, true, 0},    {135, 0.7, false, 0},  {8, 0.45, false, 0},   {-12, 0.45, true, 0},
                        {18, 0.35, false, 0},   {-25, 0.45, false, 0}, {30, 0.4, true, 0},    {33, 0.7, false, 0},
                        {60, 0.45, false, 0},   {-75, 0.8, false, 0},  {3, 1.0, false, 0.12}, {0, 0.5, false, -0.3},
                        {-88, 0.45, true, 0.2}, {20, 1.3, false, 0},   {0, 2.0, false, 0},    {200, 0.3, false, 0.05}};
  std::mt19937 rng(7);
  std::uniform_int_distribution<int> grey(190, 210);
  for (const Shape& shape : shapes)
    for (const Turn& turn : turns)
      for (const double shift : {0.0, 3.3, -17.6}) {
        std::vector<std::uint8_t> source(static_cast<std::size_t>(shape.w) * shape.h);
        for (auto& p : source) p = static_cast<std::uint8_t>(grey(rng));
        const AffineMap map = Turned(shape.w, shape.h, turn.degrees, turn.scale, turn.mirrored, turn.skew, shift);
        const std::vector<std::uint8_t> expected = ReferenceCanvas(source, shape.w, shape.h, map);
        const QrMappedCanvas mapped = QrMapCanvas(source, shape.w, shape.h, map);
        for (int v = 0; v < shape.h; ++v)
          for (int u = 0; u < shape.w; ++u)
            ASSERT_EQ(QrMappedCanvasPixel(mapped, u, v), expected[static_cast<std::size_t>(v) * shape.w + u])
                << shape.w << "x" << shape.h << " turned " << turn.degrees << " at " << u << "," << v;
        // A window reaching beyond the canvas on every side, made alone.
        const int cols = shape.w + 9, rows = shape.h + 7;
        std::vector<std::uint8_t> window(static_cast<std::size_t>(cols) * rows);
        QrRectifyWindow(mapped, -5, -3, cols, rows, window);
        for (int r = 0; r < rows; ++r)
          for (int c = 0; c < cols; ++c) {
            const int u = c - 5, v = r - 3;
            const bool in = u >= 0 && v >= 0 && u < shape.w && v < shape.h;
            ASSERT_EQ(window[static_cast<std::size_t>(r) * cols + c],
                      in ? expected[static_cast<std::size_t>(v) * shape.w + u] : kQrLight)
                << shape.w << "x" << shape.h << " turned " << turn.degrees << " window at " << u << "," << v;
          }
        for (const int k : {0, shape.w / 2, shape.w - 1})  // beyond the canvas, where a map still lands inside
          ASSERT_TRUE(QrMappedCanvasPixel(mapped, -1 - k, k) == kQrLight &&
                      QrMappedCanvasPixel(mapped, k, -1 - k) == kQrLight);
        for (const bool portable : {false, true}) {
          std::vector<std::uint8_t> picture = source, copy(source.size(), kQrDark);
          if (portable)
            QrRectifyPicturePortable(picture, copy, shape.w, shape.h, map);
          else
            QrRectifyPicture(picture, copy, shape.w, shape.h, map);
          ASSERT_EQ(picture, expected) << shape.w << "x" << shape.h << " turned " << turn.degrees << " scale "
                                       << turn.scale << (turn.mirrored ? " mirrored" : "") << " skew " << turn.skew
                                       << " shift " << shift << (portable ? " (portable)" : "");
        }
      }
}
