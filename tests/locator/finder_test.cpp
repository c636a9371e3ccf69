// SPDX-License-Identifier: Apache-2.0
// The finder search on binary pictures and the finder measurement on a canvas.
#include "engine/locator/finder.h"
#include "engine/locator/binarize.h"
#include "engine/locator/finder_bits.h"
#include "engine/locator/rectify.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdlib>
#include <random>

#include "support/binary_picture.h"
#include "support/symbols.h"

using namespace qr2d::engine;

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

TEST(FinderSearch, LeavesThePictureAndListsDarkCrossingsInPictureOrder) {
  const TestSymbol s = EncodeVersion(1, 1);
  const BinaryPicture p = SymbolPicture(s.matrix, s.size);
  QrLocatorWorkspace ws = WorkspaceWith(p);
  QrFinderResult r;
  ASSERT_EQ(QrFindFinderPatterns(ws, p.width, p.height, r), QR_OK);
  // The centres that follow read the picture: it stays 0/255 as it was.
  EXPECT_TRUE(std::equal(p.pixels.begin(), p.pixels.end(), ws.picture.begin()));
  ASSERT_FALSE(ws.crossings.empty());
  for (std::size_t i = 0; i < ws.crossings.size(); ++i) {
    const QrPoint& q = ws.crossings[i];
    EXPECT_EQ(p.pixels[static_cast<std::size_t>(q.y) * p.width + q.x], kQrDark) << q.x << "," << q.y;
    if (i > 0) {
      const QrPoint& b = ws.crossings[i - 1];
      EXPECT_TRUE(b.y < q.y || (b.y == q.y && b.x < q.x)) << i;
    }
    // Clustering ran to the end: every crossing lies in some cluster's box.
    EXPECT_TRUE(std::any_of(ws.clusters.begin(), ws.clusters.end(), [&](const FinderCluster& c) {
      return c.minX <= q.x && q.x <= c.maxX && c.minY <= q.y && q.y <= c.maxY;
    })) << q.x << "," << q.y;
  }
  std::int64_t members = 0;
  for (const FinderCluster& c : ws.clusters) members += c.count;
  EXPECT_EQ(members, static_cast<std::int64_t>(ws.crossings.size()));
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
  EXPECT_EQ(QrFindFinderPatterns(ws, p.width, p.height, r), QR_ERR_FINDER);
}

TEST(FinderSearch, FailsOnPicturesWithoutPatterns) {
  for (std::uint8_t value : {kQrDark, kQrLight}) {
    BinaryPicture p(40, 30);
    std::fill(p.pixels.begin(), p.pixels.end(), value);
    QrLocatorWorkspace ws = WorkspaceWith(p);
    QrFinderResult r;
    EXPECT_EQ(QrFindFinderPatterns(ws, p.width, p.height, r), QR_ERR_FINDER) << int(value);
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
  EXPECT_EQ(QrFindFinderPatterns(ws, p.width, p.height, r), QR_ERR_FINDER);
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

TEST(FinderMeasure, ThroughTheMapAsOnTheCanvasTheMapMakes) {
  // Finders whole, cut by the edge and side by side; the canvas turned,
  // mirrored, shrunk and shifted partly off the picture. At every third
  // point both measurements agree, failures included.
  BinaryPicture picture(120, 90);
  picture.Draw(FinderMatrix(), 7, 5, 20, 20);
  picture.Draw(FinderMatrix(), 7, 4, 60, 10);
  picture.Draw(FinderMatrix(), 7, 3, 100, 60);  // past the right edge
  picture.Draw(FinderMatrix(), 7, 3, 30, 62);
  picture.Draw(FinderMatrix(), 7, 3, 52, 62);
  const AffineMap maps[] = {{{1, 0, 0, 1, 0, 0}},          {{0.94f, -0.34f, 0.34f, 0.94f, 12, -9}},
                            {{-1, 0, 0, 1, 110, 0}},       {{0.6f, 0.1f, -0.05f, 0.7f, 30.5f, 20.25f}},
                            {{0, 1, 1, 0, 0, 0}},          {{1.3f, 0, 0, 1.2f, -15, -3}}};
  for (const AffineMap& map : maps) {
    std::vector<std::uint8_t> canvas = picture.pixels, copy(canvas.size());
    QrRectifyPicture(canvas, copy, picture.width, picture.height, map);
    const QrMappedCanvas mapped = QrMapCanvas(picture.pixels, picture.width, picture.height, map);
    for (std::int32_t y = 0; y < picture.height; y += 3)
      for (std::int32_t x = 0; x < picture.width; x += 3) {
        std::int32_t u = x, v = y, mu = x, mv = y;
        const std::int32_t width = QrMeasureFinderOnCanvas(canvas, picture.width, picture.height, u, v);
        ASSERT_EQ(QrMeasureFinderThroughMap(mapped, mu, mv), width) << map.a[0] << " at " << x << "," << y;
        ASSERT_TRUE(mu == u && mv == v) << map.a[0] << " at " << x << "," << y;
      }
  }
}

// The finder search as first written: per-pixel run scans over bytes with
// marks in the picture and in a transposed copy, crossings sorted into
// picture order, clusters tried from the first made. The search under test
// must give the same return code, result, crossings and cluster table.
namespace reference {

constexpr std::uint8_t kCentreMark = 1, kCrossingMark = 170;

struct RunScan {
  int state = 0;
  std::int64_t dark = 0, light = 0, unit = 0, start = 0, mark = 0;
};

bool WithinTwo(std::int64_t a, std::int64_t b) { return a < 2 * b && 2 * a > b; }

void OnLightToDark(RunScan& s, std::int64_t i) {
  const std::int64_t L = s.light, D = s.dark;
  switch (s.state) {
    case 0:
      if (D == 0) {
        s.dark = 1;
      } else if (WithinTwo(L, D)) {
        s.unit = (L + D) / 2, s.start = i, s.state = 1, s.dark = 1;
      } else {
        s.light = 0, s.unit = 0, s.dark = 1;
      }
      break;
    case 2:
      if (9 * L > 2 * D && 3 * L < 2 * D && WithinTwo(L, s.unit)) {
        s.state = 3, s.dark = 1;
      } else if (WithinTwo(L, D)) {
        s.unit = (L + D) / 2, s.start = i, s.state = 1, s.dark = 1;
      } else {
        s.state = 0, s.light = 0, s.unit = 0, s.dark = 1;
      }
      break;
    default:
      s.dark = 1;
      break;
  }
}

template <typename Accept>
void OnDarkToLight(RunScan& s, std::int64_t i, Accept& accept) {
  const std::int64_t L = s.light, D = s.dark;
  if (s.state == 1) {
    if (3 * L < 2 * D && 2 * D < 9 * L)
      s.state = 2, s.mark = i;
    else
      s.state = 0, s.unit = 0;
  } else if (s.state == 3) {
    if (WithinTwo(D, L)) {
      accept(s, i);
      s.state = 0;
    } else {
      s.state = 0, s.unit = 0;
    }
  }
  s.light = 1;
}

template <typename Accept>
void ScanLine(const std::uint8_t* line, std::int64_t n, Accept& accept) {
  RunScan s;
  s.dark = line[0] < 6 ? 1 : 0;
  for (std::int64_t i = 1; i < n; ++i) {
    const std::uint8_t cur = line[i], prev = line[i - 1];
    if (cur < 6) {
      if (prev > 249)
        OnLightToDark(s, i);
      else
        ++s.dark;
    } else {
      if (prev < 6)
        OnDarkToLight(s, i, accept);
      else
        ++s.light;
    }
  }
}

struct Outcome {
  QrResult code = 0;
  QrFinderResult result;
  bool clustered = false;  // the crossings and clusters were made
  std::vector<QrPoint> crossings;
  std::vector<FinderCluster> clusters;
};

std::int64_t FloorHalf(std::int64_t d) { return d >= 0 ? d / 2 : -((1 - d) / 2); }

std::int64_t OffsetToLight(const Bytes& pic, std::int64_t w, std::int64_t h, std::int64_t x, std::int64_t y,
                           int dx, int dy) {
  for (std::int64_t k = 1;; ++k) {
    const std::int64_t px = x + k * dx, py = y + k * dy;
    if (px < 0 || py < 0) return k - 1;
    if (px >= w || py >= h) return k;
    if (pic[py * w + px] >= 249) return k;
  }
}

QrPoint Centre(const Bytes& pic, std::int64_t w, std::int64_t h, const FinderCluster& c, std::int64_t& maxWidth) {
  std::int64_t cx = c.sumX / c.count, cy = c.sumY / c.count;
  std::int64_t right = 0, left = 0;
  if (pic[cy * w + cx] < 249) {
    right = OffsetToLight(pic, w, h, cx, cy, 1, 0);
    left = OffsetToLight(pic, w, h, cx, cy, -1, 0);
  }
  cx += FloorHalf(right - left);
  maxWidth = std::max(maxWidth, right + left - 1);
  std::int64_t up = 0, down = 0;
  if (pic[cy * w + cx] < 249) {
    up = OffsetToLight(pic, w, h, cx, cy, 0, 1);
    down = OffsetToLight(pic, w, h, cx, cy, 0, -1);
  }
  cy += FloorHalf(up - down);
  maxWidth = std::max(maxWidth, up + down - 1);
  return {static_cast<std::int32_t>(cx), static_cast<std::int32_t>(cy)};
}

std::int64_t Length(std::int64_t dx, std::int64_t dy) {
  return static_cast<std::int64_t>(std::sqrt(static_cast<double>(dx * dx + dy * dy)));
}
std::int64_t Distance(const QrPoint& a, const QrPoint& b) {
  return Length(std::int64_t{b.x} - a.x, std::int64_t{b.y} - a.y);
}

// Points in picture order join the first cluster whose widened box holds them.
std::vector<FinderCluster> Cluster(const std::vector<QrPoint>& points, std::int64_t s0) {
  std::vector<FinderCluster> clusters;
  for (const QrPoint& p : points) {
    auto near = [&](const FinderCluster& c) {
      return c.minX - s0 - 1 < p.x && p.x < c.maxX + s0 + 1 && c.minY - s0 - 1 < p.y && p.y < c.maxY + s0 + 1;
    };
    auto it = std::find_if(clusters.begin(), clusters.end(), near);
    if (it != clusters.end()) {
      ++it->count;
      it->sumX += p.x, it->sumY += p.y;
      it->minX = std::min(it->minX, p.x), it->maxX = std::max(it->maxX, p.x);
      it->minY = std::min(it->minY, p.y), it->maxY = std::max(it->maxY, p.y);
    } else if (clusters.size() < kQrMaxFinderClusters) {
      clusters.push_back({p.x, p.x, p.y, p.y, p.x, p.y, 1});
    } else {
      break;
    }
  }
  return clusters;
}

Outcome Find(const Bytes& original, std::int64_t w, std::int64_t h) {
  Outcome out;
  Bytes pic = original;
  for (std::int64_t y = 0; y < h; ++y) {
    std::uint8_t* row = pic.data() + y * w;
    auto accept = [row](RunScan& s, std::int64_t) {
      std::fill(row + s.start, row + s.mark, kCentreMark);
      s.unit = 0, s.dark = 0;
    };
    ScanLine(row, w, accept);
  }
  Bytes copy(pic.size());
  for (std::int64_t y = 0; y < h; ++y)
    for (std::int64_t x = 0; x < w; ++x) copy[x * h + y] = pic[y * w + x];
  std::int64_t sizeSum = 0, count = 0;
  for (std::int64_t x = 0; x < w; ++x) {
    std::uint8_t* column = copy.data() + x * h;
    auto accept = [&](RunScan& s, std::int64_t i) {
      const std::int64_t end = i - s.light - s.dark;
      sizeSum += (end - s.start) + 1;
      ++count;
      for (std::int64_t y = s.start; y < end; ++y) {
        if (column[y] == kCentreMark) {
          column[y] = kCrossingMark;
          out.crossings.push_back({static_cast<std::int32_t>(x), static_cast<std::int32_t>(y)});
        }
      }
    };
    ScanLine(column, h, accept);
  }
  out.code = QR_ERR_FINDER;
  if (count < 3) return out;
  const std::int64_t s0 = sizeSum / (3 * count);
  std::sort(out.crossings.begin(), out.crossings.end(),
            [](const QrPoint& a, const QrPoint& b) { return a.y != b.y ? a.y < b.y : a.x < b.x; });
  out.clustered = true;
  out.clusters = Cluster(out.crossings, s0);
  if (out.clusters.size() < 3) return out;
  // The three largest, the later-made first among equals.
  std::vector<std::size_t> order(out.clusters.size());
  for (std::size_t i = 0; i < order.size(); ++i) order[i] = order.size() - 1 - i;
  std::stable_sort(order.begin(), order.end(),
                   [&](std::size_t a, std::size_t b) { return out.clusters[a].count > out.clusters[b].count; });
  std::int64_t width = -1;
  QrPoint p1 = Centre(pic, w, h, out.clusters[order[0]], width);
  QrPoint p2 = Centre(pic, w, h, out.clusters[order[1]], width);
  QrPoint p3 = Centre(pic, w, h, out.clusters[order[2]], width);
  const std::int64_t d12 = Distance(p1, p2), d13 = Distance(p1, p3), d23 = Distance(p2, p3);
  if (d23 < std::max(d12, d13)) {
    if (d12 > d13)
      std::swap(p1, p3);
    else
      std::swap(p1, p2);
  }
  const std::int64_t d = Distance(p1, p2);
  if (d == 0) return out;
  const float size = static_cast<float>(std::min(w, h)) / static_cast<float>(d) * static_cast<float>(width);
  const std::int64_t dx = std::int64_t{p2.x} - p1.x, dy = std::int64_t{p2.y} - p1.y;
  const std::int64_t e = Length(p3.x - (p1.x - dy), p3.y - (p1.y + dx));
  const std::int64_t limit = (Distance(p1, p3) + Distance(p2, p3)) / 4;
  out.result.q1 = p1;
  if (e < limit)
    out.result.q2 = p3, out.result.q3 = p2;
  else
    out.result.q2 = p2, out.result.q3 = p3;
  out.result.size = static_cast<std::int64_t>(size);
  out.code = QR_OK;
  return out;
}

}  // namespace reference

namespace {

void ExpectSameOutcome(const reference::Outcome& want, const Bytes& pixels, std::int32_t w, std::int32_t h,
                       QrResult (*find)(QrLocatorWorkspace&, std::int32_t, std::int32_t, QrFinderResult&));
void ExpectSameClusters(const std::vector<FinderCluster>& got, const std::vector<FinderCluster>& want);

// Runs the search under test and the reference on one picture.
void ExpectSameAsReference(const Bytes& pixels, std::int32_t w, std::int32_t h, const std::string& what) {
  SCOPED_TRACE(what + " " + std::to_string(w) + "x" + std::to_string(h));
  const reference::Outcome want = reference::Find(pixels, w, h);
  // The copy for this processor and the portable one.
  for (auto* find : {&QrFindFinderPatterns, &QrFindFinderPatternsPortable}) {
    SCOPED_TRACE(find == &QrFindFinderPatterns ? "dispatched" : "portable");
    ExpectSameOutcome(want, pixels, w, h, find);
  }
}

void ExpectSameOutcome(const reference::Outcome& want, const Bytes& pixels, std::int32_t w, std::int32_t h,
                       QrResult (*find)(QrLocatorWorkspace&, std::int32_t, std::int32_t, QrFinderResult&)) {
  QrLocatorWorkspace ws;
  ASSERT_EQ(QrPrepareWorkspace(ws, w, h), QR_OK);
  std::copy(pixels.begin(), pixels.end(), ws.picture.begin());
  QrFinderResult got;
  ASSERT_EQ(find(ws, w, h, got), want.code);
  if (want.code == QR_OK) {
    EXPECT_EQ(got.q1, want.result.q1);
    EXPECT_EQ(got.q2, want.result.q2);
    EXPECT_EQ(got.q3, want.result.q3);
    EXPECT_EQ(got.size, want.result.size);
  }
  if (!want.clustered) return;
  ASSERT_EQ(ws.crossings.size(), want.crossings.size());
  for (std::size_t i = 0; i < want.crossings.size(); ++i) ASSERT_EQ(ws.crossings[i], want.crossings[i]) << i;
  ExpectSameClusters(ws.clusters, want.clusters);
}

void ExpectSameClusters(const std::vector<FinderCluster>& got, const std::vector<FinderCluster>& want) {
  ASSERT_EQ(got.size(), want.size());
  for (std::size_t i = 0; i < want.size(); ++i) {
    const FinderCluster &a = got[i], &b = want[i];
    ASSERT_TRUE(a.minX == b.minX && a.maxX == b.maxX && a.minY == b.minY && a.maxY == b.maxY && a.sumX == b.sumX &&
                a.sumY == b.sumY && a.count == b.count)
        << "cluster " << i;
  }
}

// Random pictures of the kinds that stress the scans: noise of a given
// density, blocks of random sizes, and finder patterns at random scales.
Bytes NoisePicture(std::mt19937& rng, int w, int h, double darkShare) {
  Bytes p(static_cast<std::size_t>(w) * h);
  std::bernoulli_distribution dark(darkShare);
  for (auto& v : p) v = dark(rng) ? kQrDark : kQrLight;
  return p;
}

Bytes BlockPicture(std::mt19937& rng, int w, int h, int maxBlock) {
  Bytes p(static_cast<std::size_t>(w) * h, kQrLight);
  std::uniform_int_distribution<int> size(1, maxBlock), colour(0, 1);
  const int blocks = std::max(1, w * h / (maxBlock * maxBlock / 2 + 1));
  for (int b = 0; b < blocks; ++b) {
    const int bw = size(rng), bh = size(rng);
    const int x0 = std::uniform_int_distribution<int>(-bw + 1, w - 1)(rng);
    const int y0 = std::uniform_int_distribution<int>(-bh + 1, h - 1)(rng);
    const std::uint8_t v = colour(rng) ? kQrDark : kQrLight;
    for (int y = std::max(0, y0); y < std::min(h, y0 + bh); ++y)
      for (int x = std::max(0, x0); x < std::min(w, x0 + bw); ++x) p[static_cast<std::size_t>(y) * w + x] = v;
  }
  return p;
}

Bytes FinderScatter(std::mt19937& rng, int w, int h, int patterns, int maxModule) {
  BinaryPicture p(w, h);
  const Bytes f = FinderMatrix();
  std::uniform_int_distribution<int> module(1, maxModule);
  for (int i = 0; i < patterns; ++i) {
    const int m = module(rng);
    p.Draw(f, 7, m, std::uniform_int_distribution<int>(-3 * m, w)(rng), std::uniform_int_distribution<int>(-3 * m, h)(rng));
  }
  return p.pixels;
}

}  // namespace

TEST(FinderClusters, AgreeWithTryingEveryClusterInOrder) {
  // Dense random points in picture order, where a point often lies in the
  // widened boxes of several clusters (it must join the first made) and
  // clusters fall behind the rows; and sparse ones that fill the table.
  std::mt19937 rng(5);
  struct Case {
    int w, h, points;
    std::int64_t s0;
  };
  const Case cases[] = {{30, 30, 120, 0}, {30, 30, 200, 1}, {60, 40, 300, 2}, {60, 40, 500, 3},
                        {200, 100, 400, 5}, {20, 300, 400, 1}, {3000, 3000, 1500, 0}};
  for (const Case& c : cases) {
    for (int trial = 0; trial < 20; ++trial) {
      std::vector<QrPoint> points;
      std::uniform_int_distribution<int> x(0, c.w - 1), y(0, c.h - 1);
      for (int i = 0; i < c.points; ++i) points.push_back({x(rng), y(rng)});
      std::sort(points.begin(), points.end(),
                [](const QrPoint& a, const QrPoint& b) { return a.y != b.y ? a.y < b.y : a.x < b.x; });
      points.erase(std::unique(points.begin(), points.end()), points.end());
      std::vector<FinderCluster> got;
      QrClusterCrossings(points, c.s0, got);
      SCOPED_TRACE(std::to_string(c.w) + "x" + std::to_string(c.h) + " s0 " + std::to_string(c.s0));
      ExpectSameClusters(got, reference::Cluster(points, c.s0));
    }
  }
}

TEST(FinderSearchReference, AgreesOnRandomPictures) {
  std::mt19937 rng(20260);
  struct Shape {
    int w, h;
  };
  // Sides on and off the 64-pixel words, lines of one pixel, tall and wide;
  // the long sides of the last three are padded to whole words in the planes.
  const Shape shapes[] = {{1, 1},     {1, 40},    {40, 1},    {7, 9},     {63, 64},  {64, 63},
                          {65, 65},   {100, 37},  {37, 100},  {127, 129}, {128, 128}, {200, 150},
                          {150, 200}, {515, 70},  {70, 515},  {520, 300}};
  for (const Shape& s : shapes) {
    for (int trial = 0; trial < 6; ++trial) {
      ExpectSameAsReference(NoisePicture(rng, s.w, s.h, 0.2 + 0.12 * trial), s.w, s.h, "noise");
      ExpectSameAsReference(BlockPicture(rng, s.w, s.h, 2 + 4 * trial), s.w, s.h, "blocks");
      ExpectSameAsReference(FinderScatter(rng, s.w, s.h, 1 + 3 * trial, 1 + trial), s.w, s.h, "finders");
    }
  }
}

TEST(FinderSearchReference, AgreesOnRenderedSymbols) {
  // Camera-like pictures binarised as the locator does: rotation, blur and
  // noise make near misses of the 1:1:3:1:1 ratio.
  struct Case {
    int version;
    double module, rotation, perspective, noise;
    int blur;
  };
  const Case cases[] = {{1, 3, 0, 0, 0, 0},     {1, 4, 17, 0, 10, 1},   {2, 2.5, 33, 0.1, 20, 1},
                        {3, 5, 45, 0, 0, 0},    {5, 3.3, 280, 0.15, 30, 1}, {7, 2.2, 8, 0.05, 25, 1},
                        {10, 1.7, 71, 0, 15, 0}, {20, 1.3, 3, 0.1, 12, 1}};
  for (const Case& c : cases) {
    const TestSymbol s = EncodeVersion(c.version, 1);
    render::Options o;
    o.moduleSize = c.module, o.rotation = c.rotation, o.perspective = c.perspective;
    o.noise = c.noise, o.blur = c.blur, o.border = 13;
    const render::Picture pic = render::RenderSymbol(s.matrix, s.size, o);
    Bytes binary(static_cast<std::size_t>(pic.width) * pic.height);
    QrBinarizePicture(pic.pixels, pic.width, pic.height, binary);
    ExpectSameAsReference(binary, pic.width, pic.height, "version " + std::to_string(c.version));
  }
}

TEST(FinderSearchReference, AgreesOnLinesWithMoreRunsThanOnePiece) {
  // Rows and columns thousands of pixels long with a run every pixel or
  // two, finder patterns along them, so that matches straddle the pieces
  // the scans keep their run edges in; past 3640 pixels the scans change
  // their arithmetic too.
  std::mt19937 rng(7);
  struct Case {
    int w, h;
  };
  const Case cases[] = {{2500, 9}, {9, 2500}, {4000, 24}, {24, 4000}};
  for (const Case& c : cases) {
    BinaryPicture p(c.w, c.h);
    const Bytes f = FinderMatrix();
    const int along = std::max(c.w, c.h);
    for (int i = 0; i + 9 < along; i += 9) {
      const int m = 1 + (i / 9) % 2;
      if (m * 7 + 1 > std::min(c.w, c.h)) continue;
      if (c.w > c.h)
        p.Draw(f, 7, m, i, 0);
      else
        p.Draw(f, 7, m, 0, i);
    }
    ExpectSameAsReference(p.pixels, c.w, c.h, "patterns");
    ExpectSameAsReference(NoisePicture(rng, c.w, c.h, 0.5), c.w, c.h, "noise");
  }
}

// Bit planes: the packing and transposition against their definitions.
TEST(FinderBits, TransposesBlocksAndPlanesOfAnyShape) {
  std::mt19937_64 rng(11);
  std::uint64_t block[64], original[64];
  for (auto& v : original) v = rng();
  std::copy(std::begin(original), std::end(original), block);
  QrTranspose64(block);
  for (int r = 0; r < 64; ++r)
    for (int c = 0; c < 64; ++c) ASSERT_EQ((block[c] >> r) & 1, (original[r] >> c) & 1) << r << "," << c;
  // Both twins on blocks of every density, and of single bits.
  for (int trial = 0; trial < 200; ++trial) {
    for (int r = 0; r < 64; ++r) {
      const std::uint64_t single = r % 7 == 0 ? std::uint64_t{1} << ((r + trial) % 64) : 0;
      original[r] = trial < 64 ? single : rng() & rng() >> (trial % 3);
      if (trial % 5 == 0) original[r] = ~original[r];
    }
    std::uint64_t plain[64], avx2[64];
    std::copy(std::begin(original), std::end(original), plain);
    std::copy(std::begin(original), std::end(original), avx2);
    QrTranspose64Plain(plain);
    for (int r = 0; r < 64; ++r)
      for (int c = 0; c < 64; ++c) ASSERT_EQ((plain[c] >> r) & 1, (original[r] >> c) & 1) << trial << ": " << r << "," << c;
    if (QrTranspose64Avx2(avx2)) {
      ASSERT_TRUE(std::equal(std::begin(avx2), std::end(avx2), std::begin(plain))) << trial;
    }
  }

  const int sides[] = {1, 2, 5, 63, 64, 65, 70, 127, 128, 130, 200, 509};
  auto bit = [](const std::vector<std::uint64_t>& plane, std::int64_t i) { return (plane[i / 64] >> (i % 64)) & 1; };
  auto padded = [](std::int64_t n) { return (n + 63) / 64 * 64; };
  for (int w : sides) {
    for (int h : sides) {
      Bytes pixels(static_cast<std::size_t>(w) * h);
      for (auto& v : pixels) v = (rng() & 1) ? kQrDark : kQrLight;
      // The layout the search takes, and lines without gaps and on words.
      const QrBitPlaneLayout chosen = QrFinderPlaneLayout(w, h);
      const std::int64_t strides[3][2] = {
          {chosen.rowStride, chosen.columnStride}, {w, h}, {padded(w), padded(h)}};
      for (const auto& stride : strides) {
        SCOPED_TRACE(std::to_string(w) + "x" + std::to_string(h) + " strides " + std::to_string(stride[0]) + ", " +
                     std::to_string(stride[1]));
        const std::int64_t rowStride = stride[0], columnStride = stride[1];
        const std::size_t words =
            static_cast<std::size_t>((std::max(h * rowStride, w * columnStride) + 63) / 64) + 2;
        std::vector<std::uint64_t> rows(words, ~std::uint64_t{0}), columns(words, ~std::uint64_t{0});
        QrPackDarkPixels(pixels, w, h, rowStride, rows);
        QrTransposeBitPlane(rows, rowStride, w, h, columns, columnStride);
        std::vector<bool> rowPixel(64 * words), columnPixel(64 * words);
        for (int y = 0; y < h; ++y)
          for (int x = 0; x < w; ++x) {
            const std::uint64_t dark = pixels[static_cast<std::size_t>(y) * w + x] == kQrDark;
            ASSERT_EQ(bit(rows, y * rowStride + x), dark) << x << "," << y;
            ASSERT_EQ(bit(columns, x * columnStride + y), dark) << x << "," << y;
            rowPixel[y * rowStride + x] = columnPixel[x * columnStride + y] = true;
          }
        // Nothing in the padding or beyond the last pixel: pieces read past
        // a line's end see no edges there.
        for (std::size_t i = 0; i < 64 * words; ++i) {
          if (!rowPixel[i]) {
            ASSERT_EQ(bit(rows, i), 0u) << i;
          }
          if (!columnPixel[i]) {
            ASSERT_EQ(bit(columns, i), 0u) << i;
          }
        }
      }
      const std::size_t words = chosen.words;
      std::vector<std::uint64_t> rows(words);
      QrPackDarkPixels(pixels, w, h, w, rows);
      // Any 64-bit piece, at any alignment.
      for (std::size_t at = 0; at < pixels.size(); at += 1 + rng() % 61) {
        const std::uint64_t piece = QrPlaneWord(rows.data(), static_cast<std::int64_t>(at));
        for (std::size_t b = 0; b < 64 && at + b < pixels.size(); ++b)
          ASSERT_EQ((piece >> b) & 1, bit(rows, static_cast<std::int64_t>(at + b))) << at << "+" << b;
      }
    }
  }
}
