// Rectification in 17.15 fixed point.
#include "engine/locator/rectify.h"

#include <gtest/gtest.h>

#include <vector>

#include "engine/locator/binarize.h"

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
