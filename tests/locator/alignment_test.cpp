// SPDX-License-Identifier: Apache-2.0
// Timing walks, alignment estimates and their refinement on canvases drawn
// module by module.
#include "engine/locator/alignment.h"
#include "engine/locator/fit.h"
#include "engine/locator/rectify.h"
#include "engine/locator/sampling.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <limits>
#include <random>

#include "support/binary_picture.h"
#include "support/symbols.h"

using namespace qr2d::engine;

namespace {

constexpr int kModule = 6;
constexpr int kMargin = 4 * kModule;

// A symbol drawn upright on a canvas at kModule pixels per module.
struct CanvasSymbol {
  TestSymbol symbol;
  BinaryPicture canvas;
  QrCanvasSymbol sym;

  explicit CanvasSymbol(int version)
      : symbol(EncodeVersion(version, 1)),
        canvas(symbol.size * kModule + 2 * kMargin, symbol.size * kModule + 2 * kMargin) {
    canvas.Draw(symbol.matrix, symbol.size, kModule, kMargin, kMargin);
    const int n = symbol.size;
    sym.version = version;
    sym.f1 = Centre(3, 3), sym.f2 = Centre(3, n - 4), sym.f3 = Centre(n - 4, 3);
    sym.module = kModule;
    sym.pitch = static_cast<float>(sym.f2.x - sym.f1.x) / static_cast<float>(n - 7);
  }

  // Canvas position of the centre of module (row, col).
  QrPoint Centre(int row, int col) const {
    const int x = kMargin + col * kModule + kModule / 2;
    const int top = kMargin + row * kModule + kModule / 2;
    return {x, canvas.height - 1 - top};
  }

  // Blanks the modules within `radius` of module (row, col), so that the
  // refinement window there is uniformly light.
  void Blank(int row, int col, int radius) {
    canvas.Clear(kModule, kMargin, kMargin, col - radius, row - radius, 2 * radius + 1, 2 * radius + 1);
  }

  QrResult Locate(QrAlignmentCentres& c, int version) const {
    QrCanvasSymbol s = sym;
    s.version = version;
    s.pitch = static_cast<float>(s.f2.x - s.f1.x) / static_cast<float>(QrSymbolSize(version) - 7);
    std::vector<std::int32_t> counts;
    return QrLocateAlignmentPatterns(canvas.View(), s, counts, c);
  }
};

void ExpectNear(QrPoint got, QrPoint want, int tolerance, const std::string& what) {
  EXPECT_LE(std::abs(got.x - want.x), tolerance) << what << " x " << got.x << " want " << want.x;
  EXPECT_LE(std::abs(got.y - want.y), tolerance) << what << " y " << got.y << " want " << want.y;
}

// The refinement written out directly: every candidate's three boxes
// counted pixel by pixel, pixels beyond the canvas light.
QrPoint NaiveRefine(const BinaryPicture& c, int x, int y, int s) {
  auto light = [&](int X, int Y, int r) {
    int n = 0;
    for (int yy = Y - r; yy <= Y + r - 1; ++yy)
      for (int xx = X - r + 1; xx <= X + r; ++xx) {
        const bool inside = xx >= 0 && yy >= 0 && xx < c.width && yy < c.height;
        n += !inside || c.pixels[yy * c.width + xx] != 0;
      }
    return n;
  };
  long best = std::numeric_limits<long>::min(), sx = 0, sy = 0, count = 0;
  for (int Y = y - 3 * s + 1; Y <= y + 3 * s; ++Y)
    for (int X = x - 3 * s; X <= x + 3 * s - 1; ++X) {
      const long score = 2 * light(X, Y, 3 * s / 2) - 2 * light(X, Y, s / 2) - light(X, Y, 5 * s / 2);
      if (score > best) best = score, sx = 0, sy = 0, count = 0;
      if (score == best) sx += X, sy += Y, ++count;
    }
  // The mean rounded to the nearest pixel, halves up.
  auto nearest = [](long a, long b) {
    const long twice = 2 * a + b, d = 2 * b;
    return twice >= 0 ? twice / d : -((-twice + d - 1) / d);
  };
  return {static_cast<int>(nearest(sx, count)), static_cast<int>(nearest(sy, count))};
}

}  // namespace

TEST(TimingWalk, FindsEveryTimingModuleCentre) {
  const CanvasSymbol c(7);
  QrTimingPositions t;
  ASSERT_EQ(QrWalkTimingPatterns(c.canvas.View(), c.sym, t), QR_OK);
  ASSERT_EQ(t.row.size(), 31u);
  for (int j = 0; j < 31; ++j) {
    ExpectNear(t.row[j], c.Centre(6, 7 + j), 1, "row timing " + std::to_string(j));
    ExpectNear(t.column[j], c.Centre(7 + j, 6), 1, "column timing " + std::to_string(j));
  }
}

TEST(AlignmentPatterns, Version7ComeInTheLocatorsOrderAtTheirCentres) {
  const CanvasSymbol c(7);
  QrAlignmentCentres a;
  ASSERT_EQ(c.Locate(a, 7), QR_OK);
  const std::vector<std::int32_t> columns = {6, 22, 22, 38, 22, 38}, rows = {22, 6, 22, 22, 38, 38};
  EXPECT_EQ(a.column, columns);
  EXPECT_EQ(a.row, rows);
  for (std::size_t k = 0; k < a.x.size(); ++k)
    ExpectNear({a.x[k], a.y[k]}, c.Centre(rows[k], columns[k]), 1, "pattern " + std::to_string(k));
}

TEST(AlignmentPatterns, EveryVersionFindsItsPatterns) {
  for (int version : {2, 6, 14, 21, 28, 35, 40}) {
    const CanvasSymbol c(version);
    QrAlignmentCentres a;
    ASSERT_EQ(c.Locate(a, version), QR_OK) << version;
    ASSERT_EQ(a.x.size(), static_cast<std::size_t>(QrAlignmentTable[version][0])) << version;
    for (std::size_t k = 0; k < a.x.size(); ++k) {
      std::string what = "v";  // built up in steps: g++ 12 warns falsely on "v" + std::string
      what += std::to_string(version);
      what += " pattern ";
      what += std::to_string(k);
      ExpectNear({a.x[k], a.y[k]}, c.Centre(a.row[k], a.column[k]), 1, what);
    }
  }
}

// In a uniformly light window every candidate ties, and the mean of the
// candidates, rounded, is the estimate's column and the row above it (the
// candidate rows reach one further up than down): so a blanked pattern shows
// its estimate.
TEST(AlignmentPatterns, EstimatesFollowTheTimingAndTheirNeighbours) {
  {
    // Version 2: one pitch beyond the last timing modules in each direction.
    CanvasSymbol c(2);
    c.Blank(18, 18, 6);
    QrTimingPositions t;
    ASSERT_EQ(QrWalkTimingPatterns(c.canvas.View(), c.sym, t), QR_OK);
    QrAlignmentCentres a;
    ASSERT_EQ(c.Locate(a, 2), QR_OK);
    EXPECT_EQ(a.x[0], static_cast<std::int32_t>(t.row.back().x + c.sym.pitch));
    EXPECT_EQ(a.y[0], static_cast<std::int32_t>(t.column.back().y - c.sym.pitch) + 1);
  }
  {
    // Version 7: (38, 22) takes its x from (22, 22) plus 16 pitches and its y
    // from (22, 22); (22, 38) its y from (38, 22) minus 16 pitches and its x
    // from (22, 22).
    CanvasSymbol c(7);
    c.Blank(22, 38, 6);
    c.Blank(38, 22, 6);
    QrAlignmentCentres a;
    ASSERT_EQ(c.Locate(a, 7), QR_OK);
    const float p = c.sym.pitch;
    EXPECT_EQ(a.x[3], static_cast<std::int32_t>(a.x[2] + 16 * p));
    EXPECT_EQ(a.y[3], a.y[2] + 1);
    EXPECT_EQ(a.x[4], a.x[2]);
    EXPECT_EQ(a.y[4], static_cast<std::int32_t>(a.y[3] - 16 * p) + 1);
  }
}

TEST(AlignmentPatterns, AVersionOneTooHighRunsIntoTheFinder) {
  for (int version : {2, 7, 20}) {
    const CanvasSymbol c(version);
    QrAlignmentCentres a;
    EXPECT_EQ(c.Locate(a, version + 1), QR_ERR_ALIGNMENT) << version;
    EXPECT_TRUE(a.x.empty());
  }
}

TEST(AlignmentPatterns, VersionOneHasNone) {
  const CanvasSymbol c(1);
  QrAlignmentCentres a;
  EXPECT_EQ(c.Locate(a, 1), QR_ERR_ALIGNMENT);
}

TEST(RefineAlignment, AgreesWithTheDirectCountIncludingAtTheEdges) {
  std::mt19937 rng(5);
  BinaryPicture c(61, 47);
  for (auto& p : c.pixels) p = rng() % 3 == 0 ? 0 : 255;
  for (int i = 0; i < 12; ++i) {  // a few dark blocks so that scores differ in shape
    const int x0 = rng() % 55, y0 = rng() % 41;
    for (int y = y0; y < y0 + 6; ++y)
      for (int x = x0; x < x0 + 6; ++x) c.At(x, y) = 0;
  }
  struct Case {
    int x, y, s;
  };
  const Case cases[] = {{30, 23, 1}, {30, 23, 2}, {30, 23, 3}, {30, 23, 5}, {2, 3, 3},
                        {58, 44, 4}, {0, 46, 2}, {60, 0, 6}, {-5, 20, 2}, {20, 60, 3}};
  std::vector<std::int32_t> counts;
  for (const Case& k : cases) {
    const auto side = QrAlignmentWindowSide(k.s);
    counts.assign(static_cast<std::size_t>(side * side), 0);
    std::int32_t x = k.x, y = k.y;
    QrRefineAlignmentCentre(c.View(), counts, x, y, k.s);
    const QrPoint want = NaiveRefine(c, k.x, k.y, k.s);
    EXPECT_EQ(x, want.x) << k.x << "," << k.y << " s " << k.s;
    EXPECT_EQ(y, want.y) << k.x << "," << k.y << " s " << k.s;
  }
}

TEST(RefineAlignment, ModuleSizeZeroLeavesTheEstimate) {
  BinaryPicture c(20, 20);
  std::int32_t x = 7, y = 9;
  QrRefineAlignmentCentre(c.View(), {}, x, y, 0);
  EXPECT_EQ(x, 7);
  EXPECT_EQ(y, 9);
}

TEST(RefineAlignment, AgreesWithTheDirectCountOnRandomAndUniformCanvases) {
  // Any nonzero pixel is light; uniform canvases make every candidate tie;
  // modules of 11 and more give candidate rows longer than one scoring
  // stretch; windows hang over every edge, or lie wholly off the canvas.
  enum class Fill { kRandom, kSparse, kLight, kDark, kStripes };
  struct Case {
    int w, h, x, y, s;
    Fill fill;
  };
  const Case cases[] = {
      {90, 70, 45, 35, 8, Fill::kRandom},  {90, 70, 45, 35, 11, Fill::kSparse}, {100, 90, 50, 45, 12, Fill::kRandom},
      {40, 40, 20, 20, 4, Fill::kLight},   {40, 40, 20, 20, 5, Fill::kDark},    {40, 40, 3, 37, 6, Fill::kLight},
      {64, 48, 10, 10, 7, Fill::kStripes}, {17, 100, 8, 50, 3, Fill::kRandom},  {1, 30, 0, 15, 2, Fill::kRandom},
      {120, 2, 60, 1, 4, Fill::kSparse},   {50, 50, -40, 25, 3, Fill::kDark},   {50, 50, 25, 95, 4, Fill::kRandom},
      {33, 29, 32, 0, 9, Fill::kStripes},  {70, 70, 69, 69, 11, Fill::kDark},
  };
  std::mt19937 rng(11);
  const std::uint8_t tones[] = {0, 1, 200, 255};
  std::vector<std::int32_t> counts;
  for (const Case& k : cases) {
    BinaryPicture c(k.w, k.h);
    for (int y = 0; y < k.h; ++y)
      for (int x = 0; x < k.w; ++x) {
        std::uint8_t& p = c.At(x, y);
        switch (k.fill) {
          case Fill::kRandom: p = tones[rng() % 4]; break;
          case Fill::kSparse: p = rng() % 9 == 0 ? 0 : tones[1 + rng() % 3]; break;
          case Fill::kLight: p = 255; break;
          case Fill::kDark: p = 0; break;
          case Fill::kStripes: p = (x / 3 + y / 5) % 2 == 0 ? 0 : 1; break;
        }
      }
    const auto side = QrAlignmentWindowSide(k.s);
    counts.assign(static_cast<std::size_t>(side * side), -1);  // stale counts must not show through
    std::int32_t x = k.x, y = k.y;
    QrRefineAlignmentCentre(c.View(), counts, x, y, k.s);
    const QrPoint want = NaiveRefine(c, k.x, k.y, k.s);
    EXPECT_EQ(x, want.x) << k.w << "x" << k.h << " at " << k.x << "," << k.y << " s " << k.s;
    EXPECT_EQ(y, want.y) << k.w << "x" << k.h << " at " << k.x << "," << k.y << " s " << k.s;
  }
}

// The stages read the first pass's canvas through the affine map, a pixel
// or a window at a time, instead of rectifying the whole picture: through
// the map they must find exactly what they find on the canvas the
// rectification makes, success or failure.
TEST(MappedCanvas, AlignmentAndSamplingFindWhatTheyFindOnTheMadeCanvas) {
  // Near the identity the stages succeed; turned, shrunk or mirrored the
  // finders no longer sit where the record says, and they fail or find
  // other things, alike on both.
  const AffineMap maps[] = {{{1, 0, 0, 1, -1, -1}},         {{0.999f, 0.02f, -0.02f, 0.999f, 0, 1}},
                            {{0.93f, -0.1f, 0.1f, 0.93f, 9, -4}}, {{-1, 0, 0, 1, 150, -1}},
                            {{0, 1, 1, 0, -1, -1}},          {{1.2f, 0.05f, 0, 0.9f, -12, 3}}};
  for (const int version : {2, 7, 14}) {
    const CanvasSymbol d(version);
    const int w = d.canvas.width, h = d.canvas.height, n = d.symbol.size;
    // The map (1, 0, 0, 1, -1, -1) shows the picture one pixel up and right.
    QrCanvasSymbol sym = d.sym;
    for (QrPoint* f : {&sym.f1, &sym.f2, &sym.f3}) f->x += 1, f->y += 1;
    for (const AffineMap& map : maps) {
      std::vector<std::uint8_t> made = d.canvas.pixels, copy(made.size());
      QrRectifyPicture(made, copy, w, h, map);
      const QrCanvasView canvas{made, w, h};
      const QrMappedCanvas mapped = QrMapCanvas(d.canvas.pixels, w, h, map);
      const std::string what = "version " + std::to_string(version) + " map " + std::to_string(map.a[0]) + " " +
                               std::to_string(map.a[1]) + " " + std::to_string(map.a[4]);

      std::vector<std::int32_t> counts, mappedCounts;
      std::vector<std::uint8_t> window;
      QrTimingPositions timing, mappedTiming;
      QrAlignmentCentres centres, mappedCentres;
      const QrResult rc = QrLocateAlignmentPatterns(canvas, sym, counts, timing, centres);
      ASSERT_EQ(QrLocateAlignmentPatterns(mapped, sym, mappedCounts, window, mappedTiming, mappedCentres), rc)
          << what;
      if (rc == QR_OK) {
        EXPECT_EQ(mappedCentres.x, centres.x) << what;
        EXPECT_EQ(mappedCentres.y, centres.y) << what;
      }
      if (map.a[0] == 1) {
        EXPECT_EQ(rc, QR_OK) << what;
      }

      // Sampling through a map fitted to what was found, or to the finders.
      std::vector<PointPair> pairs;
      ASSERT_EQ(QrBuildPointPairs(n, h, sym, rc == QR_OK ? centres : QrAlignmentCentres{}, pairs), QR_OK);
      ProjectiveMap grid;
      if (QrFitProjective(pairs, grid) == QR_OK) {
        std::vector<std::uint8_t> matrix(n * n), mappedMatrix(n * n);
        QrSampleModules(canvas, n, matrix, grid);
        QrSampleModules(mapped, n, mappedMatrix, grid);
        EXPECT_EQ(mappedMatrix, matrix) << what;
        if (map.a[0] == 1) {
          EXPECT_EQ(matrix, d.symbol.matrix) << what;
        }
      }
      std::vector<std::uint8_t> regular(n * n), mappedRegular(n * n);
      const QrResult sampled = QrSampleModules(canvas, n, regular, sym.f1, sym.module, sym.pitch);
      ASSERT_EQ(QrSampleModules(mapped, n, mappedRegular, sym.f1, sym.module, sym.pitch), sampled) << what;
      if (sampled == QR_OK) {
        EXPECT_EQ(mappedRegular, regular) << what;
      }
    }
  }
}
