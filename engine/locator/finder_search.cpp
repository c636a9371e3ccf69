// Finder search: run scans in both directions, crossing pixels, clusters,
// ranking, centres, corner and orientation.
#include <algorithm>
#include <array>
#include <bit>
#include <cmath>
#include <cstddef>
#include <cstring>
#include <new>

#include "engine/locator/finder.h"

namespace {

// State of one run scan (see the table of events in OnLightToDark and
// OnDarkToLight).
struct RunScan {
  int state = 0;  // 0 idle, 1 centre run, 2 light run after the centre, 3 last dark run
  std::int64_t dark = 0;   // D
  std::int64_t light = 0;  // L
  std::int64_t unit = 0;   // U
  std::int64_t start = 0;  // first pixel of the centre run
  std::int64_t mark = 0;   // first pixel after it
};

// Two runs within a factor of two of each other, as the scan compares them.
bool WithinTwo(std::int64_t a, std::int64_t b) { return a < 2 * b && 2 * a > b; }

// The light run L has just ended at pixel i.
void OnLightToDark(RunScan& s, std::int64_t i) {
  const std::int64_t L = s.light, D = s.dark;
  switch (s.state) {
    case 0:
      if (D == 0) {
        s.dark = 1;
      } else if (WithinTwo(L, D)) {  // first dark and first light run
        s.unit = (L + D) / 2, s.start = i, s.state = 1, s.dark = 1;
      } else {
        s.light = 0, s.unit = 0, s.dark = 1;
      }
      break;
    case 2:
      // Centre run 1.5 to 4.5 times the light run after it, which is within
      // a factor of two of the unit.
      if (9 * L > 2 * D && 3 * L < 2 * D && WithinTwo(L, s.unit)) {
        s.state = 3, s.dark = 1;
      } else if (WithinTwo(L, D)) {  // restart with this pair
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

// The dark run D has just ended at pixel i; accept(scan, i) is called for a
// complete 1:1:3:1:1 match.
template <typename Accept>
void OnDarkToLight(RunScan& s, std::int64_t i, Accept& accept) {
  const std::int64_t L = s.light, D = s.dark;
  if (s.state == 1) {
    // Centre run 1.5 to 4.5 times the light run before it.
    if (3 * L < 2 * D && 2 * D < 9 * L)
      s.state = 2, s.mark = i;
    else
      s.state = 0, s.unit = 0;
  } else if (s.state == 3) {
    // Last dark run within a factor of two of the light run before it.
    if (WithinTwo(D, L)) {
      accept(s, i);
      s.state = 0;
    } else {
      s.state = 0, s.unit = 0;
    }
  }
  s.light = 1;
}

// The first index from i on whose pixel differs from row[i - 1], or n.
// Eight pixels are compared at a time: most of a line is long plain runs.
std::int64_t EqualRunEnd(const std::uint8_t* row, std::int64_t i, std::int64_t n) {
  const std::uint8_t v = row[i - 1];
  if constexpr (std::endian::native == std::endian::little) {
    const std::uint64_t spread = v * std::uint64_t{0x0101010101010101};
    for (; i + 8 <= n; i += 8) {
      std::uint64_t word;
      std::memcpy(&word, row + i, 8);
      if (const std::uint64_t differs = word ^ spread; differs != 0) return i + std::countr_zero(differs) / 8;
    }
  }
  while (i < n && row[i] == v) ++i;
  return i;
}

// Runs the state machine along one row of n pixels; the state is cleared at
// the row's first pixel, so a pattern touching the edge is still seen.
// Pixels equal to their predecessor only lengthen the current run, so such a
// stretch is counted whole. Matches write only behind the scan.
template <typename Accept>
void ScanRow(const std::uint8_t* row, std::int64_t n, Accept& accept) {
  RunScan s;
  s.dark = QrIsDarkRun(row[0]) ? 1 : 0;
  for (std::int64_t i = 1; i < n; ++i) {
    const std::uint8_t cur = row[i], prev = row[i - 1];
    if (cur == prev) {
      const std::int64_t end = EqualRunEnd(row, i, n);
      (cur < 6 ? s.dark : s.light) += end - i;
      i = end - 1;
      continue;
    }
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

// B. Horizontal scan: centre runs of matches get the mark 1, and the match's
// last dark run may not open the next candidate.
void ScanHorizontal(std::uint8_t* picture, std::int64_t w, std::int64_t h) {
  for (std::int64_t y = 0; y < h; ++y) {
    std::uint8_t* row = picture + y * w;
    auto accept = [row](RunScan& s, std::int64_t) {
      std::fill(row + s.start, row + s.mark, kQrHorizontalMark);
      s.unit = 0, s.dark = 0;
    };
    ScanRow(row, w, accept);
  }
}

// C. Transposition: byte x * h + y of the copy is pixel (x, y), in tiles so
// that both buffers are walked in cache-sized pieces.
void Transpose(const std::uint8_t* picture, std::uint8_t* copy, std::int64_t w, std::int64_t h) {
  constexpr std::int64_t kTile = 64;
  for (std::int64_t y0 = 0; y0 < h; y0 += kTile) {
    const std::int64_t y1 = std::min(h, y0 + kTile);
    for (std::int64_t x0 = 0; x0 < w; x0 += kTile) {
      const std::int64_t x1 = std::min(w, x0 + kTile);
      for (std::int64_t y = y0; y < y1; ++y)
        for (std::int64_t x = x0; x < x1; ++x) copy[x * h + y] = picture[y * w + x];
    }
  }
}

struct VerticalMatches {
  std::int64_t sizeSum = 0;
  std::int64_t count = 0;
};

// D. Vertical scan over the transposed copy: pixels of a match's centre run
// that carry the horizontal mark become crossing pixels (170), listed in
// crossings as picture points.
VerticalMatches ScanVertical(std::uint8_t* copy, std::int64_t w, std::int64_t h,
                             std::vector<QrPoint>& crossings) {
  VerticalMatches m;
  for (std::int64_t x = 0; x < w; ++x) {
    std::uint8_t* column = copy + x * h;
    auto accept = [&, column, x](RunScan& s, std::int64_t i) {
      const std::int64_t end = i - s.light - s.dark;  // one past the centre run
      m.sizeSum += (end - s.start) + 1;
      ++m.count;
      for (std::int64_t y = s.start; y < end; ++y) {
        if (column[y] == kQrHorizontalMark) {
          column[y] = kQrCrossingMark;
          crossings.push_back({static_cast<std::int32_t>(x), static_cast<std::int32_t>(y)});
        }
      }
    };
    ScanRow(column, h, accept);
  }
  return m;
}

// E. Clustering of the crossing pixels in picture order (stored row, then
// column): each joins the first cluster whose box, widened by s0 + 1, holds
// it. The table ends at kQrMaxFinderClusters; clustering then stops.
void ClusterCrossings(std::vector<QrPoint>& crossings, std::int64_t s0,
                      std::vector<FinderCluster>& clusters) {
  std::sort(crossings.begin(), crossings.end(),
            [](const QrPoint& a, const QrPoint& b) { return a.y != b.y ? a.y < b.y : a.x < b.x; });
  clusters.clear();
  for (const QrPoint& p : crossings) {
    auto near = [&](const FinderCluster& c) {
      return c.minX - s0 - 1 < p.x && p.x < c.maxX + s0 + 1 && c.minY - s0 - 1 < p.y &&
             p.y < c.maxY + s0 + 1;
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
      return;
    }
  }
}

// F. Ranking by size, where the later-created of two equal clusters ranks
// higher: the indices of the three highest, highest first. Picked in one pass
// rather than sorted, so no buffer is needed per frame.
std::array<std::size_t, 3> LargestThree(const std::vector<FinderCluster>& clusters) {
  std::array<std::size_t, 3> top = {0, 0, 0};
  std::size_t found = 0;
  for (std::size_t i = 0; i < clusters.size(); ++i) {
    // Rank of i among the kept ones: it beats any with a count not above its own.
    std::size_t slot = std::min<std::size_t>(found, 3);
    while (slot > 0 && clusters[top[slot - 1]].count <= clusters[i].count) --slot;
    if (slot >= 3) continue;
    for (std::size_t k = 2; k > slot; --k) top[k] = top[k - 1];
    top[slot] = i;
    found = std::min<std::size_t>(found + 1, 3);
  }
  return top;
}

std::int64_t FloorHalf(std::int64_t d) { return d >= 0 ? d / 2 : -((1 - d) / 2); }

// Offset from (x, y) to the first light pixel in direction (dx, dy). When
// there is none the offset runs to just beyond the last pixel going right or
// up (w - x, h - y) but only to pixel 0 going left or down (x, y).
std::int64_t OffsetToLight(const std::uint8_t* picture, std::int64_t w, std::int64_t h,
                           std::int64_t x, std::int64_t y, int dx, int dy) {
  for (std::int64_t k = 1;; ++k) {
    const std::int64_t px = x + k * dx, py = y + k * dy;
    if (px < 0 || py < 0) return k - 1;
    if (px >= w || py >= h) return k;
    if (QrIsLightRun(picture[py * w + px])) return k;
  }
}

// G. Centre of a cluster moved to the middle of its dark run, first in x,
// then in y at the new x; widest dark run in maxWidth.
QrPoint CentreOfCluster(const std::uint8_t* picture, std::int64_t w, std::int64_t h,
                        const FinderCluster& c, std::int64_t& maxWidth) {
  std::int64_t cx = c.sumX / c.count, cy = c.sumY / c.count;
  std::int64_t right = 0, left = 0;
  if (!QrIsLightRun(picture[cy * w + cx])) {
    right = OffsetToLight(picture, w, h, cx, cy, 1, 0);
    left = OffsetToLight(picture, w, h, cx, cy, -1, 0);
  }
  cx += FloorHalf(right - left);
  maxWidth = std::max(maxWidth, right + left - 1);
  std::int64_t up = 0, down = 0;
  if (!QrIsLightRun(picture[cy * w + cx])) {
    up = OffsetToLight(picture, w, h, cx, cy, 0, 1);
    down = OffsetToLight(picture, w, h, cx, cy, 0, -1);
  }
  cy += FloorHalf(up - down);
  maxWidth = std::max(maxWidth, up + down - 1);
  return {static_cast<std::int32_t>(cx), static_cast<std::int32_t>(cy)};
}

// Truncated length of an integer vector.
std::int64_t Length(std::int64_t dx, std::int64_t dy) {
  return static_cast<std::int64_t>(std::sqrt(static_cast<double>(dx * dx + dy * dy)));
}
std::int64_t Distance(const QrPoint& a, const QrPoint& b) {
  return Length(std::int64_t{b.x} - a.x, std::int64_t{b.y} - a.y);
}

// H. The corner pattern is the one opposite the longest side; it is moved to p1.
void ChooseCorner(QrPoint& p1, QrPoint& p2, QrPoint& p3) {
  const std::int64_t d12 = Distance(p1, p2), d13 = Distance(p1, p3), d23 = Distance(p2, p3);
  if (d23 >= std::max(d12, d13)) return;
  if (d12 > d13)
    std::swap(p1, p3);
  else
    std::swap(p1, p2);
}

// I. Order the other two so that q2 - q1 is the quarter turn (-dy, dx) of
// q3 - q1, which with bottom-up rows puts q2 top-right.
void Orient(const QrPoint& p1, const QrPoint& p2, const QrPoint& p3, QrFinderResult& r) {
  const std::int64_t dx = std::int64_t{p2.x} - p1.x, dy = std::int64_t{p2.y} - p1.y;
  const std::int64_t e = Length(p3.x - (p1.x - dy), p3.y - (p1.y + dx));
  const std::int64_t limit = (Distance(p1, p3) + Distance(p2, p3)) / 4;
  r.q1 = p1;
  if (e < limit)
    r.q2 = p3, r.q3 = p2;
  else
    r.q2 = p2, r.q3 = p3;
}

}  // namespace

QrResult QrFindFinderPatterns(QrLocatorWorkspace& ws, std::int32_t width, std::int32_t height,
                              QrFinderResult& result) {
  const std::int64_t w = width, h = height;
  std::uint8_t* picture = ws.picture.data();
  ScanHorizontal(picture, w, h);
  Transpose(picture, ws.copy.data(), w, h);
  ws.crossings.clear();
  VerticalMatches matches;
  try {
    matches = ScanVertical(ws.copy.data(), w, h, ws.crossings);
  } catch (const std::bad_alloc&) {
    return QR_ERR_MEMORY;
  }
  if (matches.count < 3) return -1;
  const std::int64_t s0 = matches.sizeSum / (3 * matches.count);

  ClusterCrossings(ws.crossings, s0, ws.clusters);
  if (ws.clusters.size() < 3) return -1;

  const std::array<std::size_t, 3> top = LargestThree(ws.clusters);
  std::int64_t s0Width = -1;
  QrPoint p1 = CentreOfCluster(picture, w, h, ws.clusters[top[0]], s0Width);
  QrPoint p2 = CentreOfCluster(picture, w, h, ws.clusters[top[1]], s0Width);
  QrPoint p3 = CentreOfCluster(picture, w, h, ws.clusters[top[2]], s0Width);

  ChooseCorner(p1, p2, p3);
  // J. Pattern size scaled by the picture's shorter side over d12 (before
  // the orientation step); two centres on one pixel leave it undefined.
  const std::int64_t d12 = Distance(p1, p2);
  if (d12 == 0) return -1;
  const float size = static_cast<float>(std::min(w, h)) / static_cast<float>(d12) *
                     static_cast<float>(s0Width);
  Orient(p1, p2, p3, result);
  result.size = static_cast<std::int64_t>(size);
  return QR_OK;
}
