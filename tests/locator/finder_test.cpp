// The finder search on binary pictures and the finder measurement on a canvas.
#include "engine/locator/finder.h"
#include "engine/locator/binarize.h"

#include <gtest/gtest.h>

#include <cstdlib>

#include "support/binary_picture.h"
#include "support/symbols.h"

namespace {

constexpr int kModule = 6;
constexpr int kQuiet = 4;

// Turns a matrix a quarter clockwise, as displayed.
Bytes RotateClockwise(const Bytes& m, int n) {
  Bytes r(m.size());
  for (int row = 0; row < n; ++row)
    for (int col = 0; col < n; ++col) r[col * n + (n - 1 - row)] = m[row * n + col];
  return r;
}

// A symbol drawn at kModule pixels per module with a kQuiet quiet zone
// (leftQuiet on the left).
BinaryPicture SymbolPicture(const Bytes& matrix, int n, int leftQuiet = kQuiet) {
  BinaryPicture p((n + kQuiet + leftQuiet) * kModule, (n + 2 * kQuiet) * kModule);
  p.Draw(matrix, n, kModule, leftQuiet * kModule, kQuiet * kModule);
  return p;
}

// Stored-row picture position of the centre of module (row, col) of a symbol
// drawn by SymbolPicture.
QrPoint ModuleCentre(const BinaryPicture& p, double row, double col, int leftQuiet = kQuiet) {
  const double x = (leftQuiet + col + 0.5) * kModule, top = (kQuiet + row + 0.5) * kModule;
  return {static_cast<std::int32_t>(x), static_cast<std::int32_t>(p.height - top)};
}

void ExpectNear(const QrPoint& got, const QrPoint& want, const char* what) {
  EXPECT_LE(std::abs(got.x - want.x), 1) << what << " x " << got.x << " want " << want.x;
  EXPECT_LE(std::abs(got.y - want.y), 1) << what << " y " << got.y << " want " << want.y;
}

}  // namespace

// The three finder patterns of a version-1 symbol and nothing else: data
// modules can form false matches that eat a finder's outer ring.
Bytes FinderSkeleton(int n) {
  Bytes m(static_cast<std::size_t>(n) * n, 0);
  const Bytes f = FinderMatrix();
  for (auto [r0, c0] : {std::pair{0, 0}, std::pair{0, n - 7}, std::pair{n - 7, 0}})
    for (int r = 0; r < 7; ++r)
      for (int c = 0; c < 7; ++c) m[(r0 + r) * n + c0 + c] = f[r * 7 + c];
  return m;
}

TEST(FinderSearch, OrdersTheCornerPatternFirstInEveryQuarterTurn) {
  const int n = 21;
  const Bytes skeleton = FinderSkeleton(n);
  // Where the symbol's own top-left, top-right and bottom-left finders end up
  // after each turn, as (row, col) of the turned matrix.
  struct Turn {
    int quarters;
    double q1[2], q2[2], q3[2];
  };
  const double a = 3, b = n - 4;
  const Turn turns[] = {{0, {a, a}, {a, b}, {b, a}},
                        {1, {a, b}, {b, b}, {a, a}},
                        {2, {b, b}, {b, a}, {a, b}},
                        {3, {b, a}, {a, a}, {b, b}}};
  for (const Turn& t : turns) {
    Bytes m = skeleton;
    for (int i = 0; i < t.quarters; ++i) m = RotateClockwise(m, n);
    const BinaryPicture p = SymbolPicture(m, n);
    QrLocatorWorkspace ws = WorkspaceWith(p);
    QrFinderResult r;
    ASSERT_EQ(QrFindFinderPatterns(ws, p.width, p.height, r), QR_OK) << t.quarters;
    SCOPED_TRACE(t.quarters);
    ExpectNear(r.q1, ModuleCentre(p, t.q1[0], t.q1[1]), "q1");
    ExpectNear(r.q2, ModuleCentre(p, t.q2[0], t.q2[1]), "q2");
    ExpectNear(r.q3, ModuleCentre(p, t.q3[0], t.q3[1]), "q3");
    // S0 is the 3-module centre (18 px), scaled by min(w, h) / d12.
    EXPECT_EQ(r.size, static_cast<std::int64_t>(174.0f / 84.0f * 18.0f));
  }
}

TEST(FinderSearch, CentreRunsToTheLeftEdgeCountToPixelZero) {
  // A dark bar from the top-left finder's centre to column 0 (displayed rows
  // 43..46): the centre's dark run has no light end on the left, so its
  // left offset is cx itself (44): cx moves to 44 + floor((10 - 44) / 2) = 27
  // with width 53, and S = trunc(174 / 85 * 53) once that pattern is the
  // corner (d12 = |(27,128) (44,44)| = 85).
  BinaryPicture p = SymbolPicture(FinderSkeleton(21), 21);
  for (int row = 43; row <= 46; ++row)
    for (int x = 0; x <= 44; ++x) p.At(x, p.height - 1 - row) = 0;
  QrLocatorWorkspace ws = WorkspaceWith(p);
  QrFinderResult r;
  ASSERT_EQ(QrFindFinderPatterns(ws, p.width, p.height, r), QR_OK);
  EXPECT_EQ(r.q1, (QrPoint{27, 128}));
  EXPECT_EQ(r.q2, (QrPoint{128, 128}));
  EXPECT_EQ(r.q3, (QrPoint{44, 44}));
  EXPECT_EQ(r.size, 108);
}

TEST(FinderSearch, LeavesCentreMarksAndCrossingMarks) {
  const TestSymbol s = EncodeVersion(1, 1);
  const BinaryPicture p = SymbolPicture(s.matrix, s.size);
  QrLocatorWorkspace ws = WorkspaceWith(p);
  QrFinderResult r;
  ASSERT_EQ(QrFindFinderPatterns(ws, p.width, p.height, r), QR_OK);
  for (const QrPoint& q : {r.q1, r.q2, r.q3}) {
    EXPECT_EQ(ws.picture[static_cast<std::size_t>(q.y) * p.width + q.x], kQrHorizontalMark);
    EXPECT_EQ(ws.copy[static_cast<std::size_t>(q.x) * p.height + q.y], kQrCrossingMark);
  }
  // Marks only ever replace dark pixels.
  for (std::size_t i = 0; i < p.pixels.size(); ++i) {
    if (p.pixels[i] == kQrLight) {
      ASSERT_EQ(ws.picture[i], kQrLight);
    }
  }
}

TEST(FinderSearch, FindsAPatternTouchingTheLeftEdge) {
  const TestSymbol s = EncodeVersion(2, 1);
  const BinaryPicture p = SymbolPicture(s.matrix, s.size, 0);
  QrLocatorWorkspace ws = WorkspaceWith(p);
  QrFinderResult r;
  ASSERT_EQ(QrFindFinderPatterns(ws, p.width, p.height, r), QR_OK);
  ExpectNear(r.q1, ModuleCentre(p, 3, 3, 0), "q1");
  ExpectNear(r.q3, ModuleCentre(p, s.size - 4, 3, 0), "q3");
}

TEST(FinderSearch, FailsWithOnlyTwoPatterns) {
  const TestSymbol s = EncodeVersion(1, 1);
  BinaryPicture p = SymbolPicture(s.matrix, s.size);
  p.Clear(kModule, kQuiet * kModule, kQuiet * kModule, 0, s.size - 7, 7, 7);  // the bottom-left finder
  QrLocatorWorkspace ws = WorkspaceWith(p);
  QrFinderResult r;
  EXPECT_EQ(QrFindFinderPatterns(ws, p.width, p.height, r), -1);
}

TEST(FinderSearch, FailsOnPicturesWithoutPatterns) {
  for (std::uint8_t value : {kQrDark, kQrLight}) {
    BinaryPicture p(40, 30);
    std::fill(p.pixels.begin(), p.pixels.end(), value);
    QrLocatorWorkspace ws = WorkspaceWith(p);
    QrFinderResult r;
    EXPECT_EQ(QrFindFinderPatterns(ws, p.width, p.height, r), -1) << int(value);
  }
}

TEST(FinderSearch, PicksTheCornerByTheLongestSideNotBySize) {
  // Three bare finder patterns in a right angle; the corner one is drawn
  // smaller, so its cluster ranks last of the three.
  BinaryPicture p(200, 200);
  const Bytes f = FinderMatrix();
  p.Draw(f, 7, 4, 20, 20);    // corner, top-left as displayed, centre (34, 34)
  p.Draw(f, 7, 6, 130, 13);   // right of it, centre (151, 34)
  p.Draw(f, 7, 6, 13, 130);   // below it, centre (34, 151)
  QrLocatorWorkspace ws = WorkspaceWith(p);
  QrFinderResult r;
  ASSERT_EQ(QrFindFinderPatterns(ws, p.width, p.height, r), QR_OK);
  ExpectNear(r.q1, {34, 199 - 34}, "corner");
  ExpectNear(r.q2, {151, 199 - 34}, "top-right");
  ExpectNear(r.q3, {34, 199 - 151}, "bottom-left");
}

TEST(FinderSearch, FailsWhenTheTwoLargestClustersShareOneCentre) {
  // Finder A (8 px modules) loses the horizontal matches of its middle
  // module rows to a decoy on their left, a 1:1:2:1 run ending on A's outer
  // ring; its crossing pixels split into two clusters, the two largest, which
  // both refine to A's centre: d12 = 0.
  BinaryPicture p(260, 220);
  const Bytes f = FinderMatrix();
  p.Draw(f, 7, 8, 100, 40);  // A: columns 100..155, displayed rows 40..95
  p.Draw(f, 7, 4, 200, 50);
  p.Draw(f, 7, 4, 110, 170);
  for (int row = 64; row < 72; ++row)  // A's middle module row
    for (int x : {60, 61, 62, 63, 64, 65, 66, 67})
      for (int dx : {0, 16, 24})  // dark 8, light 8, dark 16, light 8, then A's ring
        p.At(x + dx, p.height - 1 - row) = 0;
  QrLocatorWorkspace ws = WorkspaceWith(p);
  QrFinderResult r;
  EXPECT_EQ(QrFindFinderPatterns(ws, p.width, p.height, r), -1);
}

TEST(FinderSearch, StopsClusteringAtTheTableSize) {
  // 34 x 34 tiny patterns (one pixel per module) give 1156 clusters.
  BinaryPicture p(340, 340);
  const Bytes f = FinderMatrix();
  for (int i = 0; i < 34; ++i)
    for (int j = 0; j < 34; ++j) p.Draw(f, 7, 1, 10 * j + 1, 10 * i + 1);
  QrLocatorWorkspace ws = WorkspaceWith(p);
  QrFinderResult r;
  EXPECT_EQ(QrFindFinderPatterns(ws, p.width, p.height, r), QR_OK);
  EXPECT_EQ(ws.clusters.size(), kQrMaxFinderClusters);
}

TEST(FinderMeasure, RecentresAndReturnsTheOuterWidth) {
  BinaryPicture canvas(100, 100);
  canvas.Draw(FinderMatrix(), 7, 5, 30, 30);  // columns 30..64, displayed rows 30..64
  std::int32_t u = 45, v = 99 - 50;
  EXPECT_EQ(QrMeasureFinderOnCanvas(canvas.pixels, 100, 100, u, v), 35);
  EXPECT_EQ(u, 47);
  EXPECT_EQ(v, 99 - 47);
}

TEST(FinderMeasure, FailsNearTheEdgeOrWithoutTheOuterLightLine) {
  BinaryPicture canvas(100, 100);
  canvas.Draw(FinderMatrix(), 7, 5, 30, 30);
  canvas.Draw(FinderMatrix(), 7, 5, 65, 2);  // touches the right edge
  struct Case {
    std::int32_t u, v;
    std::int32_t width;
  };
  const Case cases[] = {{3, 50, -1}, {50, 3, -1}, {97, 50, -1}, {50, 97, -1},  // closer than 4 to the edge
                        {4, 50, -1},  // inside, but nothing to measure: runs to the edge
                        {82, 80, -1},  // the pattern at the right edge
                        {47, 52, 35}};
  for (const Case& c : cases) {
    std::int32_t u = c.u, v = c.v;
    EXPECT_EQ(QrMeasureFinderOnCanvas(canvas.pixels, 100, 100, u, v), c.width) << c.u << "," << c.v;
    if (c.width < 0) {
      EXPECT_TRUE(u == c.u && v == c.v);
    }
  }
}
