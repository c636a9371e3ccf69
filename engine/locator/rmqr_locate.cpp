// SPDX-License-Identifier: Apache-2.0
#include "engine/locator/rmqr_locate.h"

#include <algorithm>
#include <array>
#include <cmath>

#include "engine/locator/finder_square.h"
#include "engine/rmqr_format.h"
#include "engine/rmqr_layout.h"

namespace qr2d::engine {

namespace {

constexpr int kFinderModules = 7;
constexpr int kFormatBits = 18;
// The timing checked beyond the finder's separator: near enough that the
// finder's own map still finds its modules where they are small (the first
// alignment pattern begins at column 18 in every width).
constexpr int kLastCheckedTimingColumn = 13;
// Of the separator's 7 modules and the timing's 6 beside the finder.
constexpr int kMaxSurroundErrors = 2;
// Sampling steps and reaches along and across an edge, in modules.
constexpr double kStep = 0.125;
constexpr double kMaxOffset = 0.75;
// Runs of an edge not found beyond this share end the attempt.
constexpr double kMaxMissedShare = 0.25;

bool DarkModule(const QrGreyPicture& pic, const QrHomography& map, double col, double row) {
  const QrPointF p = map.Apply(col + 0.5, row + 0.5);
  return pic.DarkAtPoint(p.x, p.y);
}

// The finder's square as the symbol's finder, corner `corner` of it the
// symbol's top-left; mirrored, the symbol's modules run the other way round.
bool FinderFrame(const QrFinderSquare& square, int corner, bool mirrored, QrHomography& map) {
  constexpr double n = kFinderModules;
  constexpr std::array<QrPointF, 4> kModules = {{{0, 0}, {n, 0}, {n, n}, {0, n}}};
  std::array<QrGridPair, 4> pairs{};
  for (int i = 0; i < 4; ++i) {
    const int k = mirrored ? (corner - i + 4) % 4 : (corner + i) % 4;
    pairs[static_cast<std::size_t>(i)] = {kModules[static_cast<std::size_t>(i)], square[static_cast<std::size_t>(k)]};
  }
  return QrFitHomography(pairs, map);
}

// The format information beside the finder, read through map.
std::uint32_t FinderSideWord(const QrGreyPicture& pic, const QrHomography& map) {
  std::uint32_t word = 0;
  for (int bit = 0; bit < kFormatBits; ++bit) {
    // The finder's copy sits where it does in every size.
    const QrModulePos p = RmqrFormatPosition(kRmqrFinderSide, RmqrSizes[0].height, RmqrSizes[0].width, bit);
    word |= static_cast<std::uint32_t>(DarkModule(pic, map, p.col, p.row)) << bit;
  }
  return word;
}

// Modules off what every rMQR has beside its finder: the light separator
// to its right and the top edge's timing beyond it.
int SurroundErrors(const QrGreyPicture& pic, const QrHomography& map) {
  int errors = 0;
  for (int row = 0; row < kFinderModules; ++row) errors += DarkModule(pic, map, kFinderModules, row);
  for (int col = kFinderModules + 1; col <= kLastCheckedTimingColumn; ++col)
    errors += DarkModule(pic, map, col, 0) != (col % 2 == 0);
  return errors;
}

// A run of dark modules on one of the symbol's four edges, light (or the
// quiet zone) at either end: the edges hold function patterns only.
struct EdgeRun {
  int first = 0, last = 0;  // along the edge
  int line = 0;             // the edge's row (horizontal) or column
  bool vertical = false;
  bool quietBelow = false;  // the quiet zone lies past the edge's higher side (bottom or right)
};

// The runs of one edge of the function patterns whose first module is at
// least from.
void AddEdgeRuns(std::span<const std::uint8_t> patterns, int height, int width, int line, bool vertical, int from,
                 std::vector<EdgeRun>& runs) {
  const int length = vertical ? height : width;
  const auto dark = [&](int k) {
    const int row = vertical ? k : line, col = vertical ? line : k;
    return patterns[static_cast<std::size_t>(row * width + col)] != 0;
  };
  for (int k = 0; k < length;) {
    if (!dark(k)) {
      ++k;
      continue;
    }
    const int first = k;
    while (k < length && dark(k)) ++k;
    if (first >= from)
      runs.push_back({first, k - 1, line, vertical, line != 0});
  }
}

// Module coordinates of a point along and across a run's edge.
QrPointF OnEdge(const EdgeRun& run, double along, double across) {
  return run.vertical ? QrPointF{across, along} : QrPointF{along, across};
}

// The run's centre found in the picture near where map puts it: along the
// edge, the middle of the dark run of about its length nearest to where it
// should be; across, the step from the quiet zone to dark. False when the
// run is not there or lies too far off.
bool MeasureRun(const QrGreyPicture& pic, const QrHomography& map, const EdgeRun& run, int height, int width,
                QrPointF& found) {
  const double length = run.last - run.first + 1;
  const double centre = run.first + length / 2;
  const double middle = run.line + 0.5;
  const auto dark = [&](double along, double across) {
    const QrPointF m = OnEdge(run, along, across);
    const QrPointF p = map.Apply(m.x, m.y);
    return pic.DarkAtPoint(p.x, p.y);
  };
  // Along: dark stretches that the scan's ends do not cut.
  const double start = run.first - 1.5;
  const int samples = static_cast<int>((length + 4) / kStep) + 1;
  double best = 0;
  bool have = false;
  for (int k = 0; k < samples;) {
    if (!dark(start + k * kStep, middle)) {
      ++k;
      continue;
    }
    const int first = k;
    while (k < samples && dark(start + k * kStep, middle)) ++k;
    if (first == 0 || k == samples) continue;
    const double mid = start + (first + k - 1) * kStep / 2, stretch = (k - first) * kStep;
    if (std::abs(stretch - length) <= kMaxOffset && (!have || std::abs(mid - centre) < std::abs(best - centre)))
      best = mid, have = true;
  }
  if (!have || std::abs(best - centre) > kMaxOffset) return false;
  // Across: from outside the edge inwards to the first dark sample.
  const double edge = run.quietBelow ? (run.vertical ? width : height) : 0;
  const double inward = run.quietBelow ? -1 : 1;
  const int steps = static_cast<int>((1.5 + kMaxOffset) / kStep);
  for (int k = 0; k <= steps; ++k) {
    const double across = edge - inward * 1.5 + inward * k * kStep;
    if (!dark(best, across)) continue;
    if (k == 0) return false;  // dark beyond the edge: no quiet zone
    const double step = across - inward * kStep / 2;  // between the last light sample and this
    if (std::abs(step - edge) > kMaxOffset) return false;
    const QrPointF m = OnEdge(run, best, middle + (step - edge));
    found = map.Apply(m.x, m.y);
    return true;
  }
  return false;
}

// Every edge run of a symbol, in the order the walk takes them: down the
// left edge below the finder, then along the two long edges by column, then
// down the right edge.
void EdgeRunsInOrder(int sizeIndex, std::vector<EdgeRun>& runs) {
  const int height = RmqrSizes[sizeIndex].height, width = RmqrSizes[sizeIndex].width;
  std::array<std::uint8_t, kRmqrMaxModules> patterns{};
  RmqrPlaceFunctionPatterns(sizeIndex, std::span(patterns).first(static_cast<std::size_t>(height * width)));
  runs.clear();
  AddEdgeRuns(patterns, height, width, 0, true, kFinderModules + 1, runs);
  const std::size_t longEdges = runs.size();
  AddEdgeRuns(patterns, height, width, 0, false, kFinderModules + 1, runs);
  AddEdgeRuns(patterns, height, width, height - 1, false, height > kFinderModules ? 0 : kFinderModules + 1, runs);
  std::stable_sort(runs.begin() + static_cast<std::ptrdiff_t>(longEdges), runs.end(),
                   [](const EdgeRun& a, const EdgeRun& b) { return a.first + a.last < b.first + b.last; });
  // The right edge's ends are runs of the long edges already.
  AddEdgeRuns(patterns, height, width, width - 1, true, 0, runs);
  runs.erase(std::remove_if(runs.begin() + static_cast<std::ptrdiff_t>(longEdges), runs.end(),
                            [&](const EdgeRun& r) { return r.vertical && (r.first == 0 || r.last == height - 1); }),
             runs.end());
}

// The grid of a symbol of sizeIndex walked from the finder's map along its
// edges; false where too many runs are missing.
bool WalkEdges(const QrGreyPicture& pic, int sizeIndex, QrHomography& map, QrRmqrLocateStorage& storage,
               std::vector<EdgeRun>& runs) {
  const int height = RmqrSizes[sizeIndex].height, width = RmqrSizes[sizeIndex].width;
  EdgeRunsInOrder(sizeIndex, runs);
  std::vector<QrGridPair>& pairs = storage.pairs;
  pairs.clear();
  constexpr double n = kFinderModules;
  for (const QrPointF m : {QrPointF{0, 0}, QrPointF{n, 0}, QrPointF{n, n}, QrPointF{0, n}})
    pairs.push_back({m, map.Apply(m.x, m.y)});
  std::size_t missed = 0;
  const auto allowed = static_cast<std::size_t>(kMaxMissedShare * static_cast<double>(runs.size()));
  for (const EdgeRun& run : runs) {
    QrPointF found;
    if (!MeasureRun(pic, map, run, height, width, found)) {
      // A wrong turn of the finder, or a size misread, misses most runs
      // from the start: it is given up early.
      if (++missed > allowed || missed > pairs.size()) return false;
      continue;
    }
    const double along = run.first + (run.last - run.first + 1) / 2.0;
    pairs.push_back({OnEdge(run, along, run.line + 0.5), found});
    QrHomography refit;
    if (QrFitHomography(pairs, refit)) map = refit;
  }
  return true;
}

void SampleModules(const QrGreyPicture& pic, const QrHomography& map, int height, int width,
                   std::vector<std::uint8_t>& matrix) {
  matrix.resize(static_cast<std::size_t>(height) * static_cast<std::size_t>(width));
  for (int row = 0; row < height; ++row)
    for (int col = 0; col < width; ++col)
      matrix[static_cast<std::size_t>(row * width + col)] = DarkModule(pic, map, col, row) ? 1 : 0;
}

}  // namespace

QrResult QrReadRmqrFromFinder(const QrGreyPicture& picture, const QrFinderCandidate& finder,
                              QrRmqrLocateStorage& storage, QrRmqrLocated& located) {
  QrFinderSquare square;
  if (!QrMeasureFinderSquare(picture, finder, square)) return QR_ERR_FORMAT_INFO;
  QrResult result = QR_ERR_FORMAT_INFO;
  std::vector<EdgeRun> runs;
  for (const bool mirrored : {false, true})
    for (int corner = 0; corner < 4; ++corner) {
      QrHomography map;
      if (!FinderFrame(square, corner, mirrored, map)) continue;
      RmqrFormat format;
      if (RmqrDecodeFormatWord(FinderSideWord(picture, map), kRmqrFinderSide, format) < 0) continue;
      if (SurroundErrors(picture, map) > kMaxSurroundErrors) continue;
      result = QR_ERR_TOO_MANY_ERRORS;
      if (!WalkEdges(picture, format.sizeIndex, map, storage, runs)) continue;
      const int height = RmqrSizes[format.sizeIndex].height, width = RmqrSizes[format.sizeIndex].width;
      SampleModules(picture, map, height, width, storage.matrix);
      result = RmqrDecodeMatrix(storage.matrix, height, width, located.decoded);
      if (result != QR_OK) continue;
      located.corners = {map.Apply(0, 0), map.Apply(width, 0), map.Apply(width, height), map.Apply(0, height)};
      located.mirrored = mirrored;
      return QR_OK;
    }
  return result;
}

}  // namespace qr2d::engine
