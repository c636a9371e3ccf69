// SPDX-License-Identifier: Apache-2.0
#include "engine/locator/micro_locate.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <span>
#include <utility>

#include "engine/locator/finder_outline.h"
#include "engine/locator/homography.h"
#include "engine/locator/symbol_grid.h"
#include "engine/micro_decoder.h"
#include "engine/micro_layout.h"
#include "engine/micro_tables.h"

namespace qr2d::engine {

namespace {

// The finder's rings (12), both timing patterns' dark modules and far ends
// (12 at most), the far edges' dark modules (32 at most).
constexpr std::size_t kMaxPairs = 64;

struct Pairs {
  std::array<QrGridPair, kMaxPairs> at{};
  std::size_t n = 0;
  void Add(QrPointF module, QrPointF picture) {
    if (n < kMaxPairs) at[n++] = {module, picture};
  }
  std::span<const QrGridPair> View() const { return std::span(at).first(n); }
};

struct Vec {
  double x = 0, y = 0;
  double Length() const { return std::hypot(x, y); }
};
Vec Between(QrPointF a, QrPointF b) { return {b.x - a.x, b.y - a.y}; }
QrPointF Step(QrPointF p, Vec d, double t) { return {p.x + d.x * t, p.y + d.y * t}; }

bool DarkAt(const QrGreyPicture& pic, QrPointF p) { return pic.DarkAtPoint(p.x, p.y); }
bool DarkModule(const QrGreyPicture& pic, const QrHomography& map, int col, int row) {
  const QrPointF p = map.Apply(col + 0.5, row + 0.5);
  return pic.DarkAtPoint(p.x, p.y);
}

// How far from p along the unit vector d the colour stays what it is at p,
// in steps of step up to reach; reach when it never changes.
double RunFrom(const QrGreyPicture& pic, QrPointF p, Vec d, double step, double reach) {
  const bool dark = DarkAt(pic, p);
  for (double t = step; t < reach; t += step)
    if (DarkAt(pic, Step(p, d, t)) != dark) return t - step / 2;
  return reach;
}

// The finder's rings as module corners for one turn of its outline: the
// outline's corner (turn + m) % 4 is the symbol's corner m of each ring
// (top-left, top-right, bottom-right, bottom-left).
void AddFinderPairs(const QrFinderOutline& outline, int turn, Pairs& pairs) {
  for (int ring = 0; ring < 3; ++ring) {
    const double lo = 2 - ring, hi = 5 + ring;
    const std::array<QrPointF, 4> corners = {{{lo, lo}, {hi, lo}, {hi, hi}, {lo, hi}}};
    for (int m = 0; m < 4; ++m)
      pairs.Add(corners[static_cast<std::size_t>(m)],
                outline.rings[static_cast<std::size_t>(ring)][static_cast<std::size_t>((turn + m) % 4)]);
  }
}

// The map of a turn from the first's: module (u, v) of turn k is module
// R^k (u, v) of turn 0, R turning the finder's 7 x 7 modules a quarter
// clockwise, (u, v) -> (7 - v, u).
QrHomography TurnedMap(const QrHomography& first, int turn) {
  static constexpr std::array<std::array<double, 6>, 4> kTurns = {{
      {1, 0, 0, 0, 1, 0},    // u' = a u + b v + c, v' = d u + e v + f
      {0, -1, 7, 1, 0, 0},
      {-1, 0, 7, 0, -1, 7},
      {0, 1, 0, -1, 0, 7},
  }};
  const auto& [a, b, c, d, e, f] = kTurns[static_cast<std::size_t>(turn)];
  const auto& h = first.h;
  const double scale = 1 / (h[6] * c + h[7] * f + 1);
  QrHomography map;
  map.h = {(h[0] * a + h[1] * d) * scale, (h[0] * b + h[1] * e) * scale, (h[0] * c + h[1] * f + h[2]) * scale,
           (h[3] * a + h[4] * d) * scale, (h[3] * b + h[4] * e) * scale, (h[3] * c + h[4] * f + h[5]) * scale,
           (h[6] * a + h[7] * d) * scale, (h[6] * b + h[7] * e) * scale};
  return map;
}

// The light ring round the finder, one module wide: the separator on two
// sides, the quiet zone on the others. The same for every turn.
int LightRingMismatches(const QrGreyPicture& pic, const QrHomography& map) {
  int mismatches = 0;
  for (int i = -1; i <= 7; ++i)
    mismatches += DarkModule(pic, map, i, -1) + DarkModule(pic, map, i, 7) + DarkModule(pic, map, -1, i) +
                  DarkModule(pic, map, 7, i);
  return mismatches;
}

// The first three modules of both timing patterns (dark, light, dark, in
// every version): on a wrong turn one pattern at least falls in the quiet
// zone.
int TimingStartMismatches(const QrGreyPicture& pic, const QrHomography& map) {
  int mismatches = 0;
  for (int i = 8; i <= 10; ++i) {
    const bool dark = i % 2 == 0;
    mismatches += (DarkModule(pic, map, i, 0) != dark) + (DarkModule(pic, map, 0, i) != dark);
  }
  return mismatches;
}

// The format information as the 9 x 9 corner holds it, read as it is or
// transposed: the version it names and its distance, or none.
struct FormatReading {
  int version = 0;
  int distance = 99;
};

FormatReading ReadFormat(const QrGreyPicture& pic, const QrHomography& map, bool transposed) {
  constexpr int kCorner = 9;
  std::array<std::uint8_t, kCorner * kCorner> corner{};
  for (const QrModulePos p : MicroFormatPositions()) {
    const int row = transposed ? p.col : p.row, col = transposed ? p.row : p.col;
    corner[static_cast<std::size_t>(p.row * kCorner + p.col)] = DarkModule(pic, map, col, row) ? 1 : 0;
  }
  int symbolNumber = 0, mask = 0;
  const QrResult d = MicroReadFormatInfo(kCorner, corner, symbolNumber, mask);
  if (d < 0) return {};
  return {kMicroSymbols[static_cast<std::size_t>(symbolNumber)].version, d};
}

// Follows one timing pattern (along row 0, or down column 0 when !alongRow)
// from the finder to the symbol's edge. Each dark module's middle along the
// pattern and its outer edge, towards the quiet zone, becomes a pair, and
// the last one's far end the symbol's edge; the map is refitted after each,
// so that it follows the pattern however the sheet is tilted. Returns the
// modules that do not alternate as a timing pattern does, as soon as they
// are more than allowed.
int FollowTiming(const QrGreyPicture& pic, int size, bool alongRow, int allowed, Pairs& pairs, QrHomography& map) {
  const auto module = [alongRow](double along, double across) {
    return alongRow ? QrPointF{along, across} : QrPointF{across, along};
  };
  const auto at = [&](double along, double across) {
    const QrPointF m = module(along, across);
    return map.Apply(m.x, m.y);
  };
  int mismatches = 0;
  for (int i = 8; i < size && mismatches <= allowed; ++i) {
    const QrPointF centre = at(i + 0.5, 0.5);
    if (i % 2 != 0) {
      mismatches += DarkAt(pic, centre);
      continue;
    }
    const Vec along = Between(at(i, 0.5), at(i + 1, 0.5)), outward = Between(centre, at(i + 0.5, -0.5));
    const double pitch = along.Length(), height = outward.Length();
    if (!(pitch > 0.5 && height > 0.5)) return size;  // under a pixel a module: no pattern to follow
    const Vec a{along.x / pitch, along.y / pitch}, o{outward.x / height, outward.y / height};
    // The dark module where the map puts it, or up to half a module aside.
    QrPointF start = centre;
    bool found = DarkAt(pic, start);
    for (const double shift : {0.25, -0.25, 0.45, -0.45}) {
      if (found) break;
      start = Step(centre, a, shift * pitch);
      found = DarkAt(pic, start);
    }
    if (!found) {
      ++mismatches;
      continue;
    }
    const double step = std::clamp(pitch / 10, 0.1, 0.5);
    const double ahead = RunFrom(pic, start, a, step, 2 * pitch);
    const double behind = RunFrom(pic, start, {-a.x, -a.y}, step, 2 * pitch);
    if (ahead + behind < 0.4 * pitch || ahead + behind > 1.7 * pitch) {
      ++mismatches;
      continue;
    }
    const QrPointF middle = Step(start, a, (ahead - behind) / 2);
    const double out = RunFrom(pic, middle, o, std::clamp(height / 10, 0.1, 0.5), 1.2 * height);
    if (out >= 1.2 * height) {
      ++mismatches;
      continue;
    }
    pairs.Add(module(i + 0.5, 0), Step(middle, o, out));
    if (i == size - 1) pairs.Add(module(size, 0.5), Step(start, a, ahead));
    QrHomography refitted;
    if (QrFitHomography(pairs.View(), refitted)) map = refitted;
  }
  return mismatches;
}

// Pairs on the symbol's right and bottom edges, which the mask was chosen to
// cover with dark modules: each from a dark module's centre outward to the
// quiet zone. Those the refitted map does not put within a third of a
// module are dropped (a module the map put one off), and the map fitted
// again.
void AddFarEdges(const QrGreyPicture& pic, int size, Pairs& pairs, QrHomography& map) {
  const std::size_t first = pairs.n;
  for (const bool right : {true, false})
    for (int i = 1; i < size; ++i) {
      const QrPointF m = right ? QrPointF{size - 0.5, i + 0.5} : QrPointF{i + 0.5, size - 0.5};
      const QrPointF centre = map.Apply(m.x, m.y);
      if (!DarkAt(pic, centre)) continue;
      const QrPointF beyond = right ? map.Apply(size + 0.5, i + 0.5) : map.Apply(i + 0.5, size + 0.5);
      const Vec outward = Between(centre, beyond);
      const double pitch = outward.Length();
      if (!(pitch > 0.5)) return;
      const Vec o{outward.x / pitch, outward.y / pitch};
      const double out = RunFrom(pic, centre, o, std::clamp(pitch / 10, 0.1, 0.5), 1.2 * pitch);
      if (out >= 1.2 * pitch || DarkAt(pic, Step(centre, o, out + pitch / 2))) continue;
      pairs.Add(right ? QrPointF{double(size), i + 0.5} : QrPointF{i + 0.5, double(size)}, Step(centre, o, out));
    }
  QrHomography refitted;
  if (pairs.n == first || !QrFitHomography(pairs.View(), refitted)) return;
  std::size_t kept = first;
  for (std::size_t k = first; k < pairs.n; ++k) {
    const QrGridPair& p = pairs.at[k];
    const QrPointF fitted = refitted.Apply(p.module.x, p.module.y);
    const QrPointF next = refitted.Apply(p.module.x + 1, p.module.y);
    if (Between(fitted, p.picture).Length() < Between(fitted, next).Length() / 3) pairs.at[kept++] = p;
  }
  pairs.n = kept;
  if (QrFitHomography(pairs.View(), refitted)) map = refitted;
}

struct Output {
  std::int32_t kind;
  std::uint8_t* out;
  std::int32_t capacity;
};

// Samples the grid and decodes it as it is and transposed.
QrResult DecodeGrid(const QrGreyPicture& pic, const QrHomography& map, int size, const Output& o, QrMicroRead& read) {
  const std::size_t n = static_cast<std::size_t>(size) * size;
  std::array<std::uint8_t, kMicroMaxModules> matrix{}, transposed{};
  QrSampleGrid(pic, map, size, std::span(matrix).first(n));
  std::int32_t length = o.capacity;
  QrResult rc = MicroDecodeMatrix(read.info, std::span(matrix).first(n), size, o.kind, o.out, length);
  bool mirrored = false;
  if (rc != QR_OK) {
    for (int r = 0; r < size; ++r)
      for (int c = 0; c < size; ++c)
        transposed[static_cast<std::size_t>(c * size + r)] = matrix[static_cast<std::size_t>(r * size + c)];
    length = o.capacity;
    const QrResult t = MicroDecodeMatrix(read.info, std::span(transposed).first(n), size, o.kind, o.out, length);
    if (t == QR_OK) rc = t, mirrored = true;
  }
  if (rc != QR_OK) return rc;
  read.length = length;
  read.mirrored = mirrored;
  read.corners = QrGridCorners(map, size, mirrored);
  return QR_OK;
}

// The far corner moved about where the map puts it, in half modules out to
// a module and a half, nearest first: where the finder and the two timing
// patterns leave the perspective open.
QrResult DecodeWithFarCornerMoved(const QrGreyPicture& pic, const QrHomography& map, int size, const Output& o,
                                  QrMicroRead& read) {
  constexpr int kReach = 3;
  QrResult rc = QR_ERR_TOO_MANY_ERRORS;
  for (int distance = 1; distance <= 2 * kReach; ++distance)
    for (int du = -kReach; du <= kReach; ++du)
      for (int dv = -kReach; dv <= kReach; ++dv) {
        if (std::abs(du) + std::abs(dv) != distance) continue;
        QrHomography moved;
        if (!QrMoveFarCorner(map, size, {0.5 * du, 0.5 * dv}, moved)) continue;
        rc = DecodeGrid(pic, moved, size, o, read);
        if (rc == QR_OK) return rc;
      }
  return rc;
}

// The grid of one version from the finder's fit: the timing patterns
// followed, then the far edges, then the far corner moved (not for M1,
// which detects errors only: its grids are not tried more than twice).
QrResult ReadVersion(const QrGreyPicture& pic, const Pairs& finderPairs, const QrHomography& finderMap,
                     const FormatReading& format, const Output& o, QrMicroRead& read) {
  const int size = MicroSymbolSize(format.version);
  Pairs pairs = finderPairs;
  QrHomography map = finderMap;
  const int allowed = size / 8;
  const int alongRow = FollowTiming(pic, size, true, allowed, pairs, map);
  if (alongRow > allowed || FollowTiming(pic, size, false, allowed - alongRow, pairs, map) > allowed - alongRow)
    return QR_ERR_TIMING;
  QrResult rc = DecodeGrid(pic, map, size, o, read);
  if (rc == QR_OK) return rc;
  AddFarEdges(pic, size, pairs, map);
  rc = DecodeGrid(pic, map, size, o, read);
  if (rc == QR_OK || format.version == 1 || format.distance > 1) return rc;
  return DecodeWithFarCornerMoved(pic, map, size, o, read);
}

// The picture as the symbol's own threshold splits it: halfway between the
// finder's dark centre and the light ring round the finder (its outer,
// quiet half: the separator's other side holds data). A small symbol is lit
// about evenly, and blur that greys its single modules leaves them on the
// right side of it. A view of the same levels, nothing copied.
QrGreyPicture OwnThreshold(const QrGreyPicture& pic, const QrHomography& map) {
  const auto level = [&](double u, double v) {
    const QrPointF p = map.Apply(u, v);
    const bool inside = p.x >= 0 && p.y >= 0 && p.x < pic.width && p.y < pic.height;  // false for NaN
    return inside ? static_cast<int>(pic.At(static_cast<std::int32_t>(p.x), static_cast<std::int32_t>(p.y))) : 255;
  };
  int dark = 0;
  for (int r = 2; r < 5; ++r)
    for (int c = 2; c < 5; ++c) dark += level(c + 0.5, r + 0.5);
  dark /= 9;
  std::array<int, 36> ring{};
  std::size_t n = 0;
  for (int i = -1; i <= 7; ++i)
    for (const auto& [u, v] : {std::pair{i + 0.5, -0.5}, {i + 0.5, 7.5}, {-0.5, i + 0.5}, {7.5, i + 0.5}})
      ring[n++] = level(u, v);
  std::sort(ring.begin(), ring.end());
  int light = 0;
  for (std::size_t k = n / 2; k < n; ++k) light += ring[k];
  light /= static_cast<int>(n - n / 2);
  QrGreyPicture view;
  view.width = pic.width, view.height = pic.height;
  view.rows = pic.height > 0 ? pic.Row(0) : nullptr;
  view.rowStep = pic.RowStep();
  view.threshold = (dark + light + 1) / 2;
  return view;
}

// The turns whose first timing modules are where a Micro QR symbol's are
// (but for at most `allowed` of the six), best first; returns how many.
int LikelyTurns(const QrGreyPicture& pic, const QrHomography& first, int allowed, std::array<QrHomography, 4>& maps,
                std::array<int, 4>& turns) {
  std::array<int, 4> timing{};
  for (int turn = 0; turn < 4; ++turn) {
    maps[turn] = TurnedMap(first, turn);
    timing[turn] = TimingStartMismatches(pic, maps[turn]);
  }
  turns = {0, 1, 2, 3};
  std::stable_sort(turns.begin(), turns.end(), [&](int a, int b) { return timing[a] < timing[b]; });
  int n = 0;
  while (n < 4 && timing[turns[n]] <= allowed) ++n;
  return n;
}

// The map of turn 0 from an outline, and the picture at the symbol's own
// threshold by it; false where the finder has no light ring round it.
bool LayFinder(const QrGreyPicture& pic, const QrFinderOutline& outline, QrHomography& map, QrGreyPicture& own) {
  Pairs pairs;
  AddFinderPairs(outline, 0, pairs);
  if (!QrFitHomography(pairs.View(), map)) return false;
  own = OwnThreshold(pic, map);
  return LightRingMismatches(own, map) <= 3;
}

}  // namespace

QrResult QrReadMicroSymbol(const QrGreyPicture& pic, const QrFinderCandidate& finder, std::int32_t outputKind,
                           std::uint8_t* out, std::int32_t capacity, QrMicroRead& read) {
  // A quick look first: most finders a picture holds are a QR symbol's, or
  // none, and fail here.
  QrFinderOutline outline;
  QrHomography map;
  QrGreyPicture own;
  std::array<QrHomography, 4> maps{};
  std::array<int, 4> turns{};
  if (!QrMeasureFinderOutline(pic, finder, outline) || !LayFinder(pic, outline, map, own)) return QR_ERR_FINDER;
  // The coarse outline's map may put one more module off.
  if (LikelyTurns(own, map, 2, maps, turns) == 0) return QR_ERR_TIMING;
  // The grid from the finer outline, where it can be measured.
  if (QrRefineFinderOutline(pic, finder, outline) && !LayFinder(pic, outline, map, own)) return QR_ERR_FINDER;
  const int likely = LikelyTurns(own, map, 1, maps, turns);
  const Output o{outputKind, out, capacity};
  QrResult rc = QR_ERR_TIMING;
  for (int k = 0; k < likely; ++k) {
    const int turn = turns[k];
    // The format information read as it is and transposed: a mirrored
    // symbol's lies transposed. Each version it names once, the nearer first.
    std::array<FormatReading, 2> formats = {ReadFormat(own, maps[turn], false), ReadFormat(own, maps[turn], true)};
    if (formats[1].distance < formats[0].distance) std::swap(formats[0], formats[1]);
    if (formats[1].version == formats[0].version) formats[1] = {};
    if (formats[0].version == 0) {
      rc = QR_ERR_FORMAT_INFO;
      continue;
    }
    Pairs pairs;
    AddFinderPairs(outline, turn, pairs);
    for (const FormatReading& format : formats) {
      if (format.version == 0) continue;
      rc = ReadVersion(own, pairs, maps[turn], format, o, read);
      if (rc == QR_OK) return rc;
    }
  }
  return rc;
}

}  // namespace qr2d::engine
