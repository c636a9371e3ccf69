// SPDX-License-Identifier: Apache-2.0
#include "engine/locator/finder_candidates.h"

#include "engine/locator/dark_bits.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cmath>

namespace qr2d::engine {

namespace {

// Rows scanned for finders at least minWidth wide: a centre run spans 3/7 of
// the width, so at this step it still crosses two scanned rows.
int RowStep(int minWidth) { return std::max(1, 3 * minWidth / 14); }

using Runs = std::array<int, 5>;  // dark, light, dark (centre), light, dark

// Runs in the proportion 1:1:3:1:1, with room for blur and for modules of two
// pixels, whose runs can be one pixel off either way: a one-module run within
// 0.6 modules and half a pixel of its share, the centre within 1.5 modules
// and half a pixel (in tenths of a seventh of the width, so in integers):
// |70 x - 10 T| <= 6 T + 35 for a one-module run x of the width T, that is
// 70 x in [4 T - 35, 16 T + 35], and |70 c - 30 T| <= 15 T + 35 for the
// centre, 70 c in [15 T - 35, 45 T + 35]. Without branches: in noise nearly
// every dark run ends a window of five, and a branch per test would cost
// more than the test. A value lies in a range when its distance above the
// low end, taken unsigned, is at most the range's length.
bool FinderProportions(int a, int b, int c, int d, int e, int minWidth) {
  const int total = a + b + c + d + e;
  const auto within = [](int x, int low, int length) {
    return static_cast<unsigned>(70 * x - low) <= static_cast<unsigned>(length);
  };
  const int low = 4 * total - 35, length = 12 * total + 70;
  return (total >= minWidth) & within(a, low, length) & within(b, low, length) & within(d, low, length) &
         within(e, low, length) & within(c, 15 * total - 35, 30 * total + 70);
}

bool FinderProportions(const Runs& r, int minWidth) { return FinderProportions(r[0], r[1], r[2], r[3], r[4], minWidth); }

int Total(const Runs& r) { return r[0] + r[1] + r[2] + r[3] + r[4]; }

// How many of the positions p, p + s, p + 2 s ... lie in 0 .. n - 1.
int StepsInside(int p, int s, int n) {
  if (p < 0 || p >= n) return 0;
  return s > 0 ? n - p : s < 0 ? p + 1 : n;
}

// The five runs through the dark pixel (x, y) along (dx, dy), each at most
// limit pixels; false when (x, y) is light or a run is longer. centre is the
// middle of the centre run, in steps from the near edge of pixel (x, y).
bool RunsThrough(const QrGreyPicture& pic, int x, int y, int dx, int dy, int limit, int minWidth, Runs& runs,
                 double& centre) {
  if (!pic.DarkAt(x, y)) return false;
  // Forward and backward, three runs each: the rest of the centre, light, dark.
  int ahead[3] = {0, 0, 0}, behind[3] = {0, 0, 0};
  for (int side = 0; side < 2; ++side) {
    int* count = side == 0 ? ahead : behind;
    const int sx = side == 0 ? dx : -dx, sy = side == 0 ? dy : -dy;
    const int px = x + (side == 0 ? 0 : -dx), py = y + (side == 0 ? 0 : -dy);
    // Walked by an offset into the bottom-up rows, as far as the picture goes.
    const int inside = std::min(StepsInside(px, sx, pic.width), StepsInside(py, sy, pic.height));
    const std::ptrdiff_t stride = sx + static_cast<std::ptrdiff_t>(sy) * pic.RowStep();
    const std::uint8_t* levels = inside > 0 ? pic.Row(py) + px : nullptr;
    std::ptrdiff_t at = 0;
    int i = 0;
    for (int k = 0; k < 3; ++k) {
      const bool dark = k != 1;
      while (i < inside && (levels[at] < pic.threshold) == dark) {
        if (++count[k] > limit) return false;
        ++i, at += stride;
      }
      // The picture's edge ends the outer dark run (a symbol without margin);
      // it must not end the centre or the light ring.
      if (i >= inside && k < 2) return false;
    }
    if (count[2] == 0) return false;
  }
  runs = {behind[2], behind[1], behind[0] + ahead[0], ahead[1], ahead[2]};
  centre = (ahead[0] - behind[0]) / 2.0;  // from the start pixel's near edge
  return FinderProportions(runs, minWidth);
}

// A match joins the oldest candidate it can be the same finder as, or
// starts one. Candidates come in scan order, so those whose centres lie
// further up than any finder reaches (with room for a centre found a few
// modules off its row) are not looked at: a sheet of labels holds thousands.
void AddCandidate(std::vector<QrFinderCandidate>& candidates, std::size_t cap, double& largestModule, QrPointF centre,
                  double module) {
  largestModule = std::max(largestModule, module);
  const double above = centre.y - (24 * largestModule + 4);
  QrFinderCandidate* same = nullptr;
  for (auto c = candidates.rbegin(); c != candidates.rend() && c->centre.y >= above; ++c) {
    const double dx = c->centre.x - centre.x, dy = c->centre.y - centre.y;
    const double reach = 2 * std::max(c->module, module);
    if (dx * dx + dy * dy <= reach * reach && std::max(c->module, module) <= 2 * std::min(c->module, module))
      same = &*c;
  }
  if (same != nullptr) {
    QrFinderCandidate& c = *same;
    const double w = c.hits;
    c.centre.x = (c.centre.x * w + centre.x) / (w + 1);
    c.centre.y = (c.centre.y * w + centre.y) / (w + 1);
    c.module = (c.module * w + module) / (w + 1);
    ++c.hits;
    return;
  }
  if (candidates.size() < cap) candidates.push_back({centre, module, 1});
}

// A row's candidate whose centre run ends before pixel end: confirmed across
// the column, again along the row through the column's centre, and along the
// diagonal.
// A finder's centre is a dark block of 3 x 3 modules: points 0.6 module
// sizes from its middle each way lie inside it at any turn of the symbol
// (a turned finder's runs are up to 1.4 times longer). Noise that happens to
// give a row and a column of 1:1:3:1:1 seldom has them all dark.
bool DarkCentreBlock(const QrGreyPicture& pic, double cx, double cy, double module) {
  const double d = 0.6 * module;
  for (const double dy : {-d, 0.0, d})
    for (const double dx : {-d, 0.0, d})
      if (!pic.DarkAtPoint(cx + dx, cy + dy)) return false;
  return true;
}

// Where the scan keeps what it confirms.
struct CandidateList {
  std::vector<QrFinderCandidate>& candidates;
  std::size_t cap;
  double largestModule = 0;
};

bool ConfirmCandidate(const QrGreyPicture& pic, int y, double cx, int rowTotal, int minWidth, CandidateList& list) {
  const int limit = 2 * rowTotal;
  Runs runs{};
  double offset = 0;
  const int x = static_cast<int>(cx);
  if (!RunsThrough(pic, x, y, 0, 1, limit, minWidth, runs, offset)) return false;
  const int columnTotal = Total(runs);
  if (columnTotal > 2 * rowTotal || rowTotal > 2 * columnTotal) return false;
  const double cy = y + offset;
  if (!DarkCentreBlock(pic, cx, cy, std::min(rowTotal, columnTotal) / 7.0)) return false;
  const int yc = static_cast<int>(cy);
  if (!RunsThrough(pic, x, yc, 1, 0, limit, minWidth, runs, offset)) return false;
  const double refinedX = x + offset;
  const int refinedRow = Total(runs);
  // Either diagonal: a finder seen at a slant keeps its proportions along
  // one of them only.
  if (!RunsThrough(pic, static_cast<int>(refinedX), yc, 1, 1, limit, minWidth, runs, offset) &&
      !RunsThrough(pic, static_cast<int>(refinedX), yc, 1, -1, limit, minWidth, runs, offset))
    return false;
  AddCandidate(list.candidates, list.cap, list.largestModule, {refinedX, cy}, (refinedRow + columnTotal) / 14.0);
  return true;
}

// The five runs that end at a dark run's end, the newest last.
struct RunWindow {
  int r0 = 0, r1 = 0, r2 = 0, r3 = 0, r4 = 0;

  void Push(int length) { r0 = r1, r1 = r2, r2 = r3, r3 = r4, r4 = length; }
  int Total() const { return r0 + r1 + r2 + r3 + r4; }
  bool Matches(int minWidth) const { return FinderProportions(r0, r1, r2, r3, r4, minWidth); }
  double CentreBefore(int end) const { return end - r4 - r3 - r2 / 2.0; }
};

// The 1:1:3:1:1 matches of one scanned row, in the order of their centres:
// those of the width, and light-centred ones.
struct RowMatches {
  std::vector<QrRowMatch>& matches;
  std::vector<QrRowMatch>& inverse;
};

void MatchRow(const QrGreyPicture& pic, int y, int minWidth, const RowMatches& out, std::int64_t& runs,
              std::vector<std::uint64_t>& darkWords) {
  std::vector<QrRowMatch>& matches = out.matches;
  matches.clear(), out.inverse.clear();
  const auto other = [&](bool darkCentre, const RunWindow& window, int end) {
    if (!darkCentre && window.Matches(kQrSmallestFinderWidth))
      out.inverse.push_back({window.CentreBefore(end), window.Total(), false});
  };
  const int w = pic.width;
  const std::uint8_t* row = pic.Row(y);
  darkWords.resize(static_cast<std::size_t>(w + 63) / 64);
  QrDarkRowBits(row, w, pic.threshold, darkWords.data());
  RunWindow window;
  int start = 0;
  bool dark = row[0] < pic.threshold;  // the colour of the run being measured
  std::uint64_t carry = dark ? 1 : 0;  // the colour left of each word
  for (int x0 = 0; x0 < w; x0 += 64) {
    const int n = std::min(64, w - x0);
    const std::uint64_t bits = darkWords[static_cast<std::size_t>(x0 >> 6)];
    std::uint64_t changes = bits ^ ((bits << 1) | carry);
    if (n < 64) changes &= (std::uint64_t{1} << n) - 1;
    carry = bits >> (n - 1) & 1;
    while (changes != 0) {
      const int end = x0 + std::countr_zero(changes);
      changes &= changes - 1;
      window.Push(end - start);
      ++runs;
      // Colours alternate, so this branch is taken every other time.
      if (dark && window.Matches(minWidth))
        matches.push_back({window.CentreBefore(end), window.Total(), false});
      else
        other(dark, window, end);
      dark = !dark;
      start = end;
    }
  }
  window.Push(w - start);
  ++runs;
  if (dark && window.Matches(minWidth))
    matches.push_back({window.CentreBefore(w), window.Total(), false});
  else
    other(dark, window, w);
}

// The bound on failed cross-checks of a scan: one for every so many pixels
// (and at least so many, for a small picture that a symbol of small modules
// fills), and this many for each that confirmed.
constexpr std::int64_t kPixelsPerFailedCheck = 1024;
constexpr std::int64_t kLeastFailedChecks = 4096;
constexpr std::int64_t kFailuresPerConfirmed = 8;

// Two matches of neighbouring scanned rows that can be one finder's centre.
bool SameFinder(const QrRowMatch& a, const QrRowMatch& b) {
  return std::abs(a.centre - b.centre) <= std::max(1.0, a.width / 7.0) && 2 * a.width >= 3 * b.width / 2 &&
         2 * b.width >= 3 * a.width / 2;
}

// Counts the matches of this row that line up with one of the row before.
std::int64_t LinedUp(const std::vector<QrRowMatch>& previous, const std::vector<QrRowMatch>& current) {
  std::int64_t n = 0;
  auto earlier = previous.begin();
  for (const QrRowMatch& m : current) {
    while (earlier != previous.end() && earlier->centre < m.centre - m.width) ++earlier;
    for (auto p = earlier; p != previous.end() && p->centre <= m.centre + m.width; ++p)
      if (SameFinder(*p, m)) {
        ++n;
        break;
      }
  }
  return n;
}

}  // namespace

void QrScanFinderCandidates(const QrGreyPicture& pic, int minWidth, QrFinderScanStorage& storage,
                            std::vector<QrFinderCandidate>& candidates) {
  candidates.clear();
  CandidateList list{candidates,
                     std::max<std::size_t>(kQrMaxFinderCandidates,
                                           static_cast<std::size_t>(std::int64_t{pic.width} * pic.height /
                                                                    kQrPixelsPerFinderCandidate))};
  storage.previous.clear(), storage.previousInverse.clear();
  storage.runs = storage.pixels = storage.inverseLinedUp = 0;
  // Rows a step apart that every finder of the width crosses twice. A match
  // is confirmed across the column only where the
  // scanned row before has one at the same place: a finder's centre spans
  // several rows, while the chance matches of noise seldom line up, and the
  // cross-checks are what costs.
  const int step = RowStep(minWidth);
  // Content where every run looks like a finder (a checkerboard, stripes,
  // dense halftone) would have each match cross-checked: after this many
  // failed cross-checks, and a few more for each that confirmed, no more are
  // made, so such a picture costs a scan of its rows and little else.
  const std::int64_t failures = std::max(kLeastFailedChecks, std::int64_t{pic.width} * pic.height / kPixelsPerFailedCheck);
  std::int64_t failed = 0, confirmed = 0;
  for (int y = 0; y < pic.height; y += step) {
    MatchRow(pic, y, minWidth, {storage.current, storage.inverse}, storage.runs, storage.dark);
    storage.pixels += pic.width;
    storage.inverseLinedUp += LinedUp(storage.previousInverse, storage.inverse);
    std::swap(storage.previousInverse, storage.inverse);
    auto earlier = storage.previous.begin();
    for (QrRowMatch& m : storage.current) {
      if (failed > failures + kFailuresPerConfirmed * confirmed) break;
      while (earlier != storage.previous.end() && earlier->centre < m.centre - m.width) ++earlier;
      for (auto p = earlier; p != storage.previous.end() && p->centre <= m.centre + m.width; ++p) {
        if (!SameFinder(*p, m)) continue;
        for (const auto& [match, row] : {std::pair{&*p, y - step}, std::pair{&m, y}}) {
          if (match->confirmed) continue;
          match->confirmed = true;
          ConfirmCandidate(pic, row, match->centre, match->width, minWidth, list) ? ++confirmed : ++failed;
        }
      }
    }
    std::swap(storage.previous, storage.current);
  }
}

double QrMeanRunLength(const QrFinderScanStorage& storage) {
  return storage.runs > 0 ? static_cast<double>(storage.pixels) / static_cast<double>(storage.runs) : 0;
}

double QrSampledMeanRunLength(const QrGreyPicture& pic) {
  constexpr int kRows = 32;
  std::int64_t runs = 0, pixels = 0;
  for (int k = 0; k < kRows; ++k) {
    const int y = static_cast<int>((static_cast<std::int64_t>(2 * k + 1) * pic.height) / (2 * kRows));
    const std::uint8_t* row = pic.Row(y);
    std::uint64_t carry = row[0] < pic.threshold;
    for (int x0 = 0; x0 < pic.width; x0 += 64) {
      const int n = std::min(64, pic.width - x0);
      const std::uint64_t bits = QrDarkBits(row + x0, n, pic.threshold);
      std::uint64_t changes = bits ^ ((bits << 1) | carry);
      if (n < 64) changes &= (std::uint64_t{1} << n) - 1;
      carry = bits >> (n - 1) & 1;
      runs += std::popcount(changes);
    }
    runs += 1, pixels += pic.width;
  }
  return static_cast<double>(pixels) / static_cast<double>(runs);
}

namespace {

// Corners between about 52 and 128 degrees: a slanted view skews them.
constexpr double kCornerCosineLimit = 0.62;
// How much lower a triple ranks with a corner other than its squarest.
constexpr double kOtherCornerPenalty = 1;

// The distance between two centres; sqrt of the squares, as the
// coordinates are those of a picture and cannot overflow (hypot's care
// would cost a third of choosing triples on a sheet of labels).
double Length(double dx, double dy) { return std::sqrt(dx * dx + dy * dy); }

// The three as a symbol's finders with three[corner] as its corner, whose
// legs meet at the given cosine; false when they cannot be. side[v] is the
// length of the side from vertex v to the next. The score ranks it, lower
// first.
bool AsTriple(const std::array<const QrFinderCandidate*, 3>& three, const std::array<double, 3>& side, int corner,
              double cosine, QrFinderTriple& t) {
  const QrFinderCandidate& a = *three[corner];
  QrFinderCandidate b = *three[(corner + 1) % 3], c = *three[(corner + 2) % 3];
  const double lb = side[corner];
  const double lc = side[(corner + 2) % 3];
  const double legs = std::max(lb, lc) / std::min(lb, lc);
  const double smallest = std::min({a.module, b.module, c.module});
  const double largest = std::max({a.module, b.module, c.module});
  const double sizes = largest / smallest;
  // Version 1 has 14 modules between finder centres, version 40 has 170.
  // Along a leg the module size goes from one end's to the other's (a
  // slanted view makes the near finder's larger).
  const double modules = std::min(lb / (0.5 * (a.module + b.module)), lc / (0.5 * (a.module + c.module)));
  if (legs > 2.0 || sizes > 2.5 || modules < 10 || std::max(lb, lc) / smallest > 200) return false;
  // y grows downwards: the top-right finder lies clockwise of the bottom-left one.
  const double cross =
      (b.centre.x - a.centre.x) * (c.centre.y - a.centre.y) - (b.centre.y - a.centre.y) * (c.centre.x - a.centre.x);
  if (cross < 0) std::swap(b, c);
  t = {a, b, c, cosine + (legs - 1) + 0.5 * (sizes - 1)};
  return true;
}

}  // namespace

namespace {

// The triples the three make, each vertex within the corner limit tried as
// the corner. The corner is the vertex whose legs are closest to
// perpendicular; a steep view can make another vertex squarer than the
// symbol's own corner, so the others within the limit follow, ranked lower.
// onlyCorner: the one vertex to try, or -1 for each.
void AddTriplesOf(const std::array<const QrFinderCandidate*, 3>& three, const std::array<int, 3>& sources,
                  int onlyCorner, std::vector<QrFinderTriple>& triples) {
  std::array<double, 3> side{};
  for (int v = 0; v < 3; ++v) {
    const QrPointF a = three[v]->centre, b = three[(v + 1) % 3]->centre;
    side[v] = Length(b.x - a.x, b.y - a.y);
  }
  std::array<double, 3> cosines{2, 2, 2};
  for (int v = 0; v < 3; ++v) {
    const QrPointF a = three[v]->centre, b = three[(v + 1) % 3]->centre, c = three[(v + 2) % 3]->centre;
    const double ux = b.x - a.x, uy = b.y - a.y, wx = c.x - a.x, wy = c.y - a.y;
    const double lengths = side[v] * side[(v + 2) % 3];
    if (lengths > 0) cosines[v] = std::abs(ux * wx + uy * wy) / lengths;
  }
  const int squarest = static_cast<int>(std::min_element(cosines.begin(), cosines.end()) - cosines.begin());
  for (int corner = 0; corner < 3; ++corner) {
    if (onlyCorner >= 0 && corner != onlyCorner) continue;
    QrFinderTriple t;
    if (cosines[corner] > kCornerCosineLimit || !AsTriple(three, side, corner, cosines[corner], t)) continue;
    if (corner != squarest) t.score += kOtherCornerPenalty;
    t.source = {sources[corner], sources[(corner + 1) % 3], sources[(corner + 2) % 3]};
    triples.push_back(t);
  }
}

// The squared lengths of a triple's two legs, summed.
double Span(const QrFinderTriple& t) {
  const auto d2 = [](QrPointF a, QrPointF b) { return (a.x - b.x) * (a.x - b.x) + (a.y - b.y) * (a.y - b.y); };
  return d2(t.topLeft.centre, t.topRight.centre) + d2(t.topLeft.centre, t.bottomLeft.centre);
}

void SortByScore(std::vector<QrFinderTriple>& triples) {
  std::stable_sort(triples.begin(), triples.end(), [](const auto& p, const auto& q) { return p.score < q.score; });
}

// Neighbours each candidate is paired with: its own symbol's two finders
// are among them even where the next symbols' finders lie closer.
constexpr std::size_t kNearbyNeighbours = 8;

}  // namespace

void QrChooseFinderTriples(std::span<const QrFinderCandidate> candidates, std::size_t maxTriples,
                           std::vector<QrFinderTriple>& triples) {
  triples.clear();
  // The best-confirmed candidates; a symbol's three are among them.
  std::array<QrFinderCandidate, 16> best{};
  std::array<int, 16> places{};
  std::size_t count = 0;
  for (std::size_t i = 0; i < candidates.size(); ++i) {
    const QrFinderCandidate& c = candidates[i];
    // A finder's centre spans three modules, so several rows: a candidate of
    // one row is a chance pattern of noise or print.
    if (c.hits < 2) continue;
    if (count < best.size()) {
      places[count] = static_cast<int>(i);
      best[count++] = c;
    } else {
      auto weakest = std::min_element(best.begin(), best.end(), [](auto& a, auto& b) { return a.hits < b.hits; });
      if (weakest->hits < c.hits) *weakest = c, places[static_cast<std::size_t>(weakest - best.begin())] = static_cast<int>(i);
    }
  }
  for (std::size_t i = 0; i < count; ++i)
    for (std::size_t j = i + 1; j < count; ++j)
      for (std::size_t k = j + 1; k < count; ++k)
        AddTriplesOf({&best[i], &best[j], &best[k]}, {places[i], places[j], places[k]}, -1, triples);
  // Of equal scores (the lattice of finders on a sheet of labels makes many
  // perfect squares) the smallest first: a symbol's own three lie closest;
  // then in the candidates' order, so that the choice is the same however
  // it is sorted. Only the few kept are put in order.
  const auto before = [](const QrFinderTriple& p, const QrFinderTriple& q) {
    if (p.score != q.score) return p.score < q.score;
    const double sp = Span(p), sq = Span(q);
    return sp != sq ? sp < sq : p.source < q.source;
  };
  const std::size_t kept = std::min(maxTriples, triples.size());
  std::partial_sort(triples.begin(), triples.begin() + static_cast<std::ptrdiff_t>(kept), triples.end(), before);
  triples.resize(kept);
}

void QrChooseNearbyTriples(std::span<const QrFinderCandidate> candidates, std::span<const std::uint8_t> explained,
                           std::vector<int>& order, std::vector<QrFinderTriple>& triples) {
  triples.clear();
  order.clear();
  for (std::size_t i = 0; i < candidates.size(); ++i)
    if (candidates[i].hits >= 2 && (i >= explained.size() || explained[i] == 0)) order.push_back(static_cast<int>(i));
  if (order.size() < 3) return;
  // Sorted by x, the nearest neighbours are found by walking out from each
  // candidate until the horizontal distance alone exceeds the farthest kept.
  std::sort(order.begin(), order.end(), [&](int a, int b) { return candidates[a].centre.x < candidates[b].centre.x; });
  struct Near {
    double d2;
    int place;
  };
  const auto d2 = [&](int a, int b) {
    const double dx = candidates[a].centre.x - candidates[b].centre.x, dy = candidates[a].centre.y - candidates[b].centre.y;
    return dx * dx + dy * dy;
  };
  std::array<Near, kNearbyNeighbours> nearest{};
  for (std::size_t i = 0; i < order.size(); ++i) {
    const int a = order[i];
    std::size_t kept = 0;
    const auto consider = [&](int b) {
      const double sizes = std::max(candidates[a].module, candidates[b].module) /
                           std::min(candidates[a].module, candidates[b].module);
      if (!(sizes <= 2.5)) return;
      const Near n{d2(a, b), b};
      if (kept < nearest.size()) {
        nearest[kept++] = n;
      } else {
        auto far = std::max_element(nearest.begin(), nearest.end(), [](auto& p, auto& q) { return p.d2 < q.d2; });
        if (n.d2 < far->d2) *far = n;
      }
    };
    const auto farthest = [&] {
      double f = 0;
      for (std::size_t k = 0; k < kept; ++k) f = std::max(f, nearest[k].d2);
      return kept < nearest.size() ? HUGE_VAL : f;
    };
    for (std::size_t lo = i, hi = i + 1; lo > 0 || hi < order.size();) {
      const double reach = farthest();
      const double left = lo > 0 ? candidates[a].centre.x - candidates[order[lo - 1]].centre.x : HUGE_VAL;
      const double right = hi < order.size() ? candidates[order[hi]].centre.x - candidates[a].centre.x : HUGE_VAL;
      if (std::min(left, right) * std::min(left, right) > reach) break;
      if (left <= right)
        consider(order[--lo]);
      else
        consider(order[hi++]);
    }
    for (std::size_t p = 0; p < kept; ++p)
      for (std::size_t q = p + 1; q < kept; ++q) {
        const int b = nearest[p].place, c = nearest[q].place;
        AddTriplesOf({&candidates[a], &candidates[b], &candidates[c]}, {a, b, c}, 0, triples);
      }
  }
  SortByScore(triples);
}

}  // namespace qr2d::engine
