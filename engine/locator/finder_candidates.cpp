#include "engine/locator/finder_candidates.h"

#include <algorithm>
#include <array>
#include <cmath>

namespace {

using Runs = std::array<int, 5>;  // dark, light, dark (centre), light, dark

// Runs in the proportion 1:1:3:1:1, with room for blur and for modules of two
// pixels, whose runs can be one pixel off either way.
bool FinderProportions(const Runs& r) {
  const int total = r[0] + r[1] + r[2] + r[3] + r[4];
  if (total < 7) return false;
  const double unit = total / 7.0;
  const double slack = 0.6 * unit + 0.5;
  for (const int i : {0, 1, 3, 4})
    if (std::abs(r[i] - unit) > slack) return false;
  return std::abs(r[2] - 3 * unit) <= 1.5 * unit + 0.5;
}

int Total(const Runs& r) { return r[0] + r[1] + r[2] + r[3] + r[4]; }

// The five runs through the dark pixel (x, y) along (dx, dy), each at most
// limit pixels; false when (x, y) is light or a run is longer. centre is the
// middle of the centre run, in steps from the near edge of pixel (x, y).
bool RunsThrough(const QrGreyPicture& pic, int x, int y, int dx, int dy, int limit, Runs& runs, double& centre) {
  if (!pic.DarkAt(x, y)) return false;
  // Forward and backward, three runs each: the rest of the centre, light, dark.
  int ahead[3] = {0, 0, 0}, behind[3] = {0, 0, 0};
  for (int side = 0; side < 2; ++side) {
    int* count = side == 0 ? ahead : behind;
    const int sx = side == 0 ? dx : -dx, sy = side == 0 ? dy : -dy;
    int px = x + (side == 0 ? 0 : -dx), py = y + (side == 0 ? 0 : -dy);
    for (int k = 0; k < 3; ++k) {
      const bool dark = k != 1;
      while (pic.DarkAt(px, py) == dark && pic.Inside(px, py)) {
        if (++count[k] > limit) return false;
        px += sx, py += sy;
      }
      // The picture's edge ends the outer dark run (a symbol without margin);
      // it must not end the centre or the light ring.
      if (!pic.Inside(px, py) && k < 2) return false;
    }
    if (count[2] == 0) return false;
  }
  runs = {behind[2], behind[1], behind[0] + ahead[0], ahead[1], ahead[2]};
  centre = (ahead[0] - behind[0]) / 2.0;  // from the start pixel's near edge
  return FinderProportions(runs);
}

void AddCandidate(std::vector<QrFinderCandidate>& candidates, QrPointF centre, double module) {
  for (QrFinderCandidate& c : candidates) {
    const double dx = c.centre.x - centre.x, dy = c.centre.y - centre.y;
    const double reach = 2 * std::max(c.module, module);
    if (dx * dx + dy * dy <= reach * reach && std::max(c.module, module) <= 2 * std::min(c.module, module)) {
      const double w = c.hits;
      c.centre.x = (c.centre.x * w + centre.x) / (w + 1);
      c.centre.y = (c.centre.y * w + centre.y) / (w + 1);
      c.module = (c.module * w + module) / (w + 1);
      ++c.hits;
      return;
    }
  }
  if (candidates.size() < kQrMaxFinderCandidates) candidates.push_back({centre, module, 1});
}

// A row's candidate whose centre run ends before pixel end: confirmed across
// the column, again along the row through the column's centre, and along the
// diagonal.
void ConfirmCandidate(const QrGreyPicture& pic, int y, double cx, int rowTotal,
                      std::vector<QrFinderCandidate>& candidates) {
  const int limit = 2 * rowTotal;
  Runs runs{};
  double offset = 0;
  const int x = static_cast<int>(cx);
  if (!RunsThrough(pic, x, y, 0, 1, limit, runs, offset)) return;
  const int columnTotal = Total(runs);
  if (columnTotal > 2 * rowTotal || rowTotal > 2 * columnTotal) return;
  const double cy = y + offset;
  const int yc = static_cast<int>(cy);
  if (!RunsThrough(pic, x, yc, 1, 0, limit, runs, offset)) return;
  const double refinedX = x + offset;
  const int refinedRow = Total(runs);
  if (!RunsThrough(pic, static_cast<int>(refinedX), yc, 1, 1, limit, runs, offset)) return;
  AddCandidate(candidates, {refinedX, cy}, (refinedRow + columnTotal) / 14.0);
}

}  // namespace

void QrScanFinderCandidates(const QrGreyPicture& pic, std::vector<QrFinderCandidate>& candidates) {
  candidates.clear();
  for (int y = 0; y < pic.height; ++y) {
    const std::uint8_t* row = pic.grey.data() + static_cast<std::size_t>(y) * pic.width;
    Runs runs{};  // the last five runs, the newest last
    int filled = 0;
    bool dark = row[0] < pic.threshold;
    int length = 0;
    for (int x = 0; x <= pic.width; ++x) {
      const bool here = x < pic.width && row[x] < pic.threshold;
      if (x < pic.width && here == dark) {
        ++length;
        continue;
      }
      std::rotate(runs.begin(), runs.begin() + 1, runs.end());
      runs[4] = length;
      filled = std::min(filled + 1, 5);
      // A run of dark just ended: the five runs end with it.
      if (dark && filled == 5 && FinderProportions(runs)) {
        const double cx = x - runs[4] - runs[3] - runs[2] / 2.0;
        ConfirmCandidate(pic, y, cx, Total(runs), candidates);
      }
      dark = here;
      length = 1;
    }
  }
}

void QrChooseFinderTriples(std::span<const QrFinderCandidate> candidates, std::size_t maxTriples,
                           std::vector<QrFinderTriple>& triples) {
  triples.clear();
  // The best-confirmed candidates; a symbol's three are among them.
  std::array<QrFinderCandidate, 16> best{};
  std::size_t count = 0;
  for (const QrFinderCandidate& c : candidates) {
    if (count < best.size()) {
      best[count++] = c;
    } else {
      auto weakest = std::min_element(best.begin(), best.end(), [](auto& a, auto& b) { return a.hits < b.hits; });
      if (weakest->hits < c.hits) *weakest = c;
    }
  }
  for (std::size_t i = 0; i < count; ++i)
    for (std::size_t j = i + 1; j < count; ++j)
      for (std::size_t k = j + 1; k < count; ++k) {
        const std::array<const QrFinderCandidate*, 3> three = {&best[i], &best[j], &best[k]};
        // The corner is the vertex whose legs are closest to perpendicular.
        double bestCos = 2;
        int corner = 0;
        for (int v = 0; v < 3; ++v) {
          const QrPointF a = three[v]->centre, b = three[(v + 1) % 3]->centre, c = three[(v + 2) % 3]->centre;
          const double ux = b.x - a.x, uy = b.y - a.y, wx = c.x - a.x, wy = c.y - a.y;
          const double lengths = std::hypot(ux, uy) * std::hypot(wx, wy);
          if (lengths <= 0) continue;
          const double cosine = std::abs(ux * wx + uy * wy) / lengths;
          if (cosine < bestCos) bestCos = cosine, corner = v;
        }
        if (bestCos > 0.4) continue;
        const QrFinderCandidate& a = *three[corner];
        QrFinderCandidate b = *three[(corner + 1) % 3], c = *three[(corner + 2) % 3];
        const double lb = std::hypot(b.centre.x - a.centre.x, b.centre.y - a.centre.y);
        const double lc = std::hypot(c.centre.x - a.centre.x, c.centre.y - a.centre.y);
        const double legs = std::max(lb, lc) / std::min(lb, lc);
        const double smallest = std::min({a.module, b.module, c.module});
        const double largest = std::max({a.module, b.module, c.module});
        const double sizes = largest / smallest;
        // Version 1 has 14 modules between finder centres, version 40 has 170.
        const double modules = std::min(lb, lc) / largest;
        if (legs > 1.6 || sizes > 1.8 || modules < 10 || std::max(lb, lc) / smallest > 200) continue;
        // y grows downwards: the top-right finder lies clockwise of the bottom-left one.
        const double cross = (b.centre.x - a.centre.x) * (c.centre.y - a.centre.y) -
                             (b.centre.y - a.centre.y) * (c.centre.x - a.centre.x);
        if (cross < 0) std::swap(b, c);
        triples.push_back({a, b, c, bestCos + (legs - 1) + 0.5 * (sizes - 1)});
      }
  std::sort(triples.begin(), triples.end(), [](const auto& p, const auto& q) { return p.score < q.score; });
  if (triples.size() > maxTriples) triples.resize(maxTriples);
}
