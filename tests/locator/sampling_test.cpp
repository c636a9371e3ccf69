// SPDX-License-Identifier: Apache-2.0
// Module sampling on the regular grid (version 1) and through the
// projective map, and the point pairs of the fit.
#include "engine/locator/sampling.h"

#include <gtest/gtest.h>

#include <limits>
#include <random>

#include "support/binary_picture.h"
#include "support/symbols.h"

using namespace qr2d::engine;

TEST(SampleGrid, ReadsAnUprightVersion1Symbol) {
  const TestSymbol s = EncodeVersion(1, 1);
  const int m = 5, margin = 20;
  BinaryPicture c(s.size * m + 2 * margin, s.size * m + 2 * margin);
  c.Draw(s.matrix, s.size, m, margin, margin);
  const QrPoint f1 = {margin + 3 * m + m / 2, c.height - 1 - (margin + 3 * m + m / 2)};
  Bytes matrix(s.matrix.size(), 7);
  ASSERT_EQ(QrSampleModules(c.View(), s.size, matrix, f1, m, static_cast<float>(m)), QR_OK);
  EXPECT_EQ(matrix, s.matrix);
}

TEST(SampleGrid, FailsWhenAGridPositionLeavesThePicture) {
  // Module (0, 0) lies 3.5 pitches left of and above F1, plus half a module.
  BinaryPicture c(60, 60);
  Bytes matrix(21 * 21);
  struct Case {
    QrPoint f1;
    QrResult result;
  };
  // With s = 4 and p = 2: x = F1.x - 5 + 2c, y = F1.y + 5 - 2r.
  const Case cases[] = {{{5, 40}, QR_OK},   {{4, 40}, QR_ERR_FINDER},    // column 0 at 0, at -1
                        {{24, 40}, QR_OK},  {{25, 40}, QR_ERR_FINDER},   // column 20 at 59, at 60
                        {{12, 35}, QR_OK},  {{12, 34}, QR_ERR_FINDER},   // row 20 at 0, at -1
                        {{12, 54}, QR_OK},  {{12, 55}, QR_ERR_FINDER}};  // row 0 at 59, at 60
  for (const Case& k : cases)
    EXPECT_EQ(QrSampleModules(c.View(), 21, matrix, k.f1, 4, 2.0f), k.result) << k.f1.x << "," << k.f1.y;
}

TEST(SampleProjective, SamplesOneNinthOfAModuleBelowEachCentre) {
  // The identity map: module (r, c) is read at canvas (9c + 29, h - 9r - 30).
  // Only those pixels are dark; the centres themselves (one higher) are light.
  const int n = 25, h = 9 * n + 40, w = 9 * n + 40;
  BinaryPicture c(w, h);
  for (int r = 0; r < n; ++r)
    for (int col = 0; col < n; ++col) c.At(9 * col + 29, h - 9 * r - 30) = 0;
  Bytes matrix(n * n, 7);
  QrSampleModules(c.View(), n, matrix, ProjectiveMap{{1, 0, 0, 0, 1, 0, 0, 0}});
  EXPECT_EQ(matrix, Bytes(n * n, 1));
}

TEST(SampleProjective, RowsCutShortLeaveTheirLastModulesLight) {
  // An all-dark canvas. X = 2u runs off the right edge from module column 11
  // on (2 * (9 * 11 + 29) = 256 >= 250); a zero denominator (c7 = -1/64 and
  // v = 64 on row 0) leaves row 0 unsampled while X = Y = 5 / d stays inside
  // on the other rows.
  const int n = 21, w = 250, h = 94;
  BinaryPicture c(w, h);
  std::fill(c.pixels.begin(), c.pixels.end(), 0);
  struct Case {
    ProjectiveMap map;
    int firstRow, lastColumn;  // the sampled modules
  };
  const Case cases[] = {{ProjectiveMap{{2, 0, 0, 0, 0, 10, 0, 0}}, 0, 10},
                        {ProjectiveMap{{0, 0, 5, 0, 0, 5, 0, -1.0f / 64}}, 1, n - 1}};
  for (const Case& k : cases) {
    Bytes matrix(n * n, 7);
    QrSampleModules(c.View(), n, matrix, k.map);
    for (int r = 0; r < n; ++r)
      for (int col = 0; col < n; ++col)
        EXPECT_EQ(matrix[r * n + col], r >= k.firstRow && col <= k.lastColumn ? 1 : 0) << r << "," << col;
  }
}

namespace {

// Sampling through the projective map written out module by module.
Bytes PlainProjectiveSample(const BinaryPicture& c, int n, const ProjectiveMap& map) {
  const auto& k = map.c;
  Bytes matrix(static_cast<std::size_t>(n) * n, 0);
  for (int r = 0; r < n; ++r) {
    const auto v = static_cast<float>(c.height - 9 * r - 29 - 1);
    for (int col = 0; col < n; ++col) {
      const auto u = static_cast<float>(9 * col + 29);
      const float d = k[7] * v + k[6] * u + 1.0f;
      if (d == 0.0f) break;
      const float x = (k[1] * v + k[0] * u + k[2]) / d;
      const float y = (k[4] * v + k[3] * u + k[5]) / d;
      if (!(x > -1.0f && x < static_cast<float>(c.width)) || !(y > -1.0f && y < static_cast<float>(c.height))) break;
      matrix[r * n + col] = c.pixels[static_cast<int>(y) * c.width + static_cast<int>(x)] <= 200 ? 1 : 0;
    }
  }
  return matrix;
}

}  // namespace

TEST(SampleProjective, AgreesWithTheModuleByModuleDefinitionOnRandomMaps) {
  // Turned, skewed and perspective maps whose rows leave the canvas at any
  // column (or at once, or never), on canvases of tones either side of 200;
  // and maps whose denominator or coefficients are not finite numbers.
  std::mt19937 rng(17);
  std::uniform_real_distribution<float> linear(-1.3f, 1.3f), offset(-80.0f, 320.0f), perspective(-0.003f, 0.003f);
  const int sizes[] = {21, 22, 25, 45, 97, 177};
  const std::uint8_t tones[] = {0, 199, 200, 201, 255};
  const float odd[] = {std::numeric_limits<float>::infinity(), -std::numeric_limits<float>::infinity(),
                       std::numeric_limits<float>::quiet_NaN(), 1e30f, -1e-30f};
  for (int trial = 0; trial < 300; ++trial) {
    const int n = sizes[trial % 6];
    BinaryPicture c(40 + static_cast<int>(rng() % 360), 40 + static_cast<int>(rng() % 360));
    for (auto& p : c.pixels) p = tones[rng() % 5];
    ProjectiveMap map;
    for (int i : {0, 1, 3, 4}) map.c[i] = linear(rng);
    map.c[2] = offset(rng), map.c[5] = offset(rng);
    map.c[6] = trial % 4 == 0 ? 0.0f : perspective(rng);
    map.c[7] = trial % 4 == 0 ? 0.0f : perspective(rng);
    if (trial % 25 == 24) map.c[rng() % 8] = odd[rng() % 5];
    Bytes matrix(static_cast<std::size_t>(n) * n, 7);
    QrSampleModules(c.View(), n, matrix, map);
    ASSERT_EQ(matrix, PlainProjectiveSample(c, n, map)) << "trial " << trial;
  }
}

TEST(PointPairs, TieFinderAndAlignmentCentresToTheIdealGrid) {
  QrCanvasSymbol sym;
  sym.f1 = {10, 90}, sym.f2 = {80, 91}, sym.f3 = {11, 20};
  QrAlignmentCentres a;
  a.column = {18}, a.row = {18}, a.x = {70}, a.y = {30};
  std::vector<PointPair> pairs;
  ASSERT_EQ(QrBuildPointPairs(25, 300, sym, a, pairs), QR_OK);
  ASSERT_EQ(pairs.size(), 4u);
  const PointPair want[] = {{56, 244, 10, 90}, {218, 244, 80, 91}, {56, 82, 11, 20}, {191, 109, 70, 30}};
  for (int i = 0; i < 4; ++i) {
    EXPECT_EQ(pairs[i].u, want[i].u) << i;
    EXPECT_EQ(pairs[i].v, want[i].v) << i;
    EXPECT_EQ(pairs[i].X, want[i].X) << i;
    EXPECT_EQ(pairs[i].Y, want[i].Y) << i;
  }
}
