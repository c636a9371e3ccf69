// SPDX-License-Identifier: Apache-2.0
// Matrix routines and the two fits.
#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <string>
#include <utility>
#include <vector>

#include "engine/locator/fit.h"
#include "engine/locator/matrix.h"

using namespace qr2d::engine;

namespace {

// Checks the row-major float matrix routines and the two fits built for point pairs, mostly by
// applying a result and comparing it with what went in. Identity, Affine and Projective restate
// the expected layouts independently of the engine. Failure cases fill the output with a sentinel
// first, since a refused fit or product must leave it untouched.
std::vector<float> Identity(int n) {
  std::vector<float> m(n * n, 0.0f);
  for (int i = 0; i < n; ++i) m[i * n + i] = 1.0f;
  return m;
}

// The 2 x 2 part is stored row by row in a[0] to a[3] and the shift comes last, in a[4] and a[5];
// the projective map instead keeps its shift in c[2] and c[5].
std::array<double, 2> Affine(const AffineMap& m, double u, double v) {
  return {m.a[0] * u + m.a[1] * v + m.a[4], m.a[2] * u + m.a[3] * v + m.a[5]};
}

std::array<double, 2> Projective(const ProjectiveMap& m, double u, double v) {
  // The ninth coefficient is fixed at 1, leaving eight unknowns; each pair gives two equations, so
  // four pairs determine the map.
  const double d = m.c[6] * u + m.c[7] * v + 1;
  return {(m.c[0] * u + m.c[1] * v + m.c[2]) / d, (m.c[3] * u + m.c[4] * v + m.c[5]) / d};
}

}  // namespace

TEST(MatrixInverse, IdentitySingularAndShapes) {
  std::vector<float> id = Identity(6);
  EXPECT_EQ(MatrixInverse(id, 6, 6), QR_OK);
  EXPECT_EQ(id, Identity(6));

  std::vector<float> zeroRow = {1, 2, 3, 0, 0, 0, 4, 5, 7};
  EXPECT_EQ(MatrixInverse(zeroRow, 3, 3), QR_ERR_DIVIDE_BY_ZERO);

  std::vector<float> tiny = {1e-11f, 0, 0, 1e-11f};  // every pivot below 1e-10
  EXPECT_EQ(MatrixInverse(tiny, 2, 2), QR_ERR_DIVIDE_BY_ZERO);

  // Six elements do fill 2 x 3, so only the shape not being square can cause the refusal.
  std::vector<float> wide(6, 1.0f);
  EXPECT_EQ(MatrixInverse(wide, 2, 3), QR_ERR_MATRIX_SIZE);
}

TEST(MatrixInverse, FullPivotingInvertsMatricesWithAZeroCorner) {
  // A zero at (0, 0) and the largest element off the diagonal: both the row
  // and the column exchanges must be undone.
  const std::vector<float> a = {0, 2, 1, 1, 0, 0, 3, 1, 5};
  // MatrixInverse overwrites its argument, so the original is kept for the product below.
  std::vector<float> inv = a;
  ASSERT_EQ(MatrixInverse(inv, 3, 3), QR_OK);
  for (int i = 0; i < 3; ++i)
    for (int j = 0; j < 3; ++j) {
      double sum = 0;
      for (int k = 0; k < 3; ++k) sum += static_cast<double>(a[i * 3 + k]) * inv[k * 3 + j];
      EXPECT_NEAR(sum, i == j ? 1.0 : 0.0, 1e-6) << i << "," << j;
    }
}

TEST(MatrixMulti, ProductsAndWrongShapes) {
  const std::vector<float> a = {1, 2, 3, 4, 5, 6};     // 2 x 3
  const std::vector<float> b = {7, 8, 9, 10, 11, 12};  // 3 x 2
  std::vector<float> r(4);
  ASSERT_EQ(MatrixMulti(a, 2, 3, b, 3, 2, r), QR_OK);
  // The first element is 1*7 + 2*9 + 3*11 = 58, the last 4*8 + 5*10 + 6*12 = 154.
  EXPECT_EQ(r, (std::vector<float>{58, 64, 139, 154}));

  // A 6 x 6 matrix needs a factor of 6 rows, and the column has 7.
  std::vector<float> big(36, 1.0f), column(7, 1.0f), out(6, -5.0f);
  EXPECT_EQ(MatrixMulti(big, 6, 6, column, 7, 1, out), QR_ERR_MATRIX_SIZE);
  EXPECT_EQ(out, std::vector<float>(6, -5.0f));  // nothing written
}

TEST(MatrixMulti, SumsInExtendedPrecision) {
  // In single precision 1e8 + 1 - 1e8 is 0.
  const std::vector<float> a = {1e8f, 1, -1e8f}, b = {1, 1, 1};
  std::vector<float> r(1);
  ASSERT_EQ(MatrixMulti(a, 1, 3, b, 3, 1, r), QR_OK);
  EXPECT_EQ(r[0], 1.0f);
}

TEST(MatrixTranspose, SwapsRowsAndColumns) {
  const std::vector<float> a = {1, 2, 3, 4, 5, 6};
  std::vector<float> t(6);
  EXPECT_EQ(MatrixTranspose(a, 2, 3, t), QR_OK);
  // Unequal sides expose a mixed-up stride: the 2 at row 0, column 1 must land at row 1, column 0,
  // which is index 2 in rows of two.
  EXPECT_EQ(t, (std::vector<float>{1, 4, 2, 5, 3, 6}));
}

TEST(FitAffine, ThreePairsReproduceTheirTargets) {
  // Each pair reads u, v, X, Y. Three pairs give six equations for six coefficients, so only
  // rounding separates the mapped points from their targets.
  const std::array<PointPair, 3> pairs = {{{40, 440, 101, 377}, {440, 440, 455, 390}, {40, 40, 90, 20}}};
  AffineMap m;
  ASSERT_EQ(QrFitAffine(pairs, m), QR_OK);
  for (const PointPair& p : pairs) {
    const auto [x, y] = Affine(m, p.u, p.v);
    EXPECT_NEAR(x, p.X, 1e-3);
    EXPECT_NEAR(y, p.Y, 1e-3);
  }
}

TEST(FitAffine, MorePairsGiveTheLeastSquaresMap) {
  // Five pairs on one affine map: the normal equations recover it.
  std::vector<PointPair> pairs;
  // Every u is even, so the integer division u / 2 is exact and the targets lie on the map without
  // rounding error.
  for (auto [u, v] : {std::pair{10, 20}, {200, 30}, {40, 180}, {150, 160}, {90, 90}})
    pairs.push_back({u, v, 2 * u - v + 7, u / 2 + 3 * v - 11});
  AffineMap m;
  ASSERT_EQ(QrFitAffine(pairs, m), QR_OK);
  // In the order of AffineMap: x = 2u - v + 7 and y = 0.5u + 3v - 11, with both shifts at the end.
  const std::array<float, 6> want = {2, -1, 0.5f, 3, 7, -11};
  for (int i = 0; i < 6; ++i) EXPECT_NEAR(m.a[i], want[i], 1e-2) << i;
}

TEST(FitAffine, FailsWithoutWritingTheMap) {
  const AffineMap sentinel{{9, 9, 9, 9, 9, 9}};
  const std::array<PointPair, 2> two = {{{0, 0, 1, 1}, {5, 5, 6, 6}}};
  // The sources all lie on u = v, which leaves the map undetermined away from that line although
  // there are enough pairs.
  const std::array<PointPair, 3> collinear = {{{0, 0, 1, 1}, {5, 5, 6, 6}, {10, 10, 3, 4}}};
  for (std::span<const PointPair> pairs : {std::span<const PointPair>(two), std::span<const PointPair>(collinear)}) {
    AffineMap m = sentinel;
    EXPECT_EQ(QrFitAffine(pairs, m), QR_ERR_FIT) << pairs.size();
    EXPECT_EQ(m.a, sentinel.a);
  }
}

TEST(FitProjective, FourPairsMapExactlyAndMoreFitAllOfThem) {
  const std::vector<PointPair> four = {{56, 400, 60, 410}, {300, 400, 320, 395}, {56, 150, 70, 130}, {290, 160, 300, 150}};
  ProjectiveMap m;
  ASSERT_EQ(QrFitProjective(four, m), QR_OK);
  for (const PointPair& p : four) {
    const auto [x, y] = Projective(m, p.u, p.v);
    EXPECT_NEAR(x, p.X, 0.05);
    EXPECT_NEAR(y, p.Y, 0.05);
  }
  // Seven pairs taken from that map are fitted by the same map.
  std::vector<PointPair> seven = four;
  for (auto [u, v] : {std::pair{150, 300}, {200, 250}, {100, 200}}) {
    const auto [x, y] = Projective(m, u, v);
    // Targets are whole pixels, so rounding moves each by up to 0.5 in x and y; the seven-pair fit
    // is therefore held only to 1.0, not 0.05.
    seven.push_back({u, v, static_cast<int>(std::lround(x)), static_cast<int>(std::lround(y))});
  }
  ProjectiveMap m7;
  ASSERT_EQ(QrFitProjective(seven, m7), QR_OK);
  for (const PointPair& p : seven) {
    const auto [x, y] = Projective(m7, p.u, p.v);
    EXPECT_NEAR(x, p.X, 1.0);
    EXPECT_NEAR(y, p.Y, 1.0);
  }
}

TEST(FitProjective, FailuresAreReportedAndKeepTheMap) {
  const ProjectiveMap sentinel{{7, 7, 7, 7, 7, 7, 7, 7}};
  ProjectiveMap m = sentinel;
  // Three pairs supply six equations for eight unknowns.
  const std::vector<PointPair> three = {{56, 400, 60, 410}, {300, 400, 320, 395}, {56, 150, 70, 130}};
  EXPECT_EQ(QrFitProjective(three, m), QR_ERR_FIT);
  EXPECT_EQ(m.c, sentinel.c);

  // Every target at the origin: the last two unknowns have all-zero columns.
  const std::vector<PointPair> flat = {{56, 400, 0, 0}, {300, 400, 0, 0}, {56, 150, 0, 0}, {290, 160, 0, 0}};
  // Named through the report hook; nothing on standard error.
  static std::vector<std::pair<QrResult, std::string>> reports;
  // The list is static so that the lambda can reach it without a capture; it would keep entries
  // from a repeated run, hence the clearing.
  reports.clear();
  const QrErrorTracer previous =
      QrSetErrorTracer([](QrResult code, const char* text) { reports.emplace_back(code, text); });
  ::testing::internal::CaptureStderr();
  EXPECT_EQ(QrFitProjective(flat, m), QR_ERR_FIT);
  EXPECT_EQ(::testing::internal::GetCapturedStderr(), "");
  // Restored before the remaining checks, so that later tests do not report into this list.
  QrSetErrorTracer(previous);
  EXPECT_EQ(reports, (std::vector<std::pair<QrResult, std::string>>{{QR_ERR_FIT, "Error in MatrixInverse!"}}));
  // m still holds the sentinel from the three-pair case, so this also covers the failure inside
  // the inversion.
  EXPECT_EQ(m.c, sentinel.c);
}
