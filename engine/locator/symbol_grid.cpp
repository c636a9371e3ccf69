// SPDX-License-Identifier: Apache-2.0
#include "engine/locator/symbol_grid.h"

#include <algorithm>
#include <array>
#include <cmath>

#include "engine/bch.h"
#include "engine/tables.h"

namespace qr2d::engine {

namespace {

struct Vec {
  double x = 0, y = 0;
};

Vec Unit(QrPointF from, QrPointF to) {
  const double dx = to.x - from.x, dy = to.y - from.y, l = std::hypot(dx, dy);
  return l > 0 ? Vec{dx / l, dy / l} : Vec{1, 0};
}

double Distance(QrPointF a, QrPointF b) { return std::hypot(b.x - a.x, b.y - a.y); }

QrPointF Step(QrPointF p, Vec d, double t) { return {p.x + d.x * t, p.y + d.y * t}; }

// How far the finder centred at c reaches along d and against it: from the
// centre outwards to its third colour change (centre, light ring, dark
// ring). False when the centre is light or a side runs beyond reach.
bool FinderReach(const QrGreyPicture& pic, QrPointF c, Vec d, double module, double& ahead, double& behind) {
  if (!pic.DarkAtPoint(c.x, c.y)) return false;
  const double step = std::clamp(module / 8, 0.1, 0.5);
  const double reach = 8 * module;
  for (const double sign : {1.0, -1.0}) {
    bool dark = true;
    int changes = 0;
    double t = 0;
    while (changes < 3) {
      t += step;
      if (t > reach) return false;
      const QrPointF p = Step(c, d, sign * t);
      if (pic.DarkAtPoint(p.x, p.y) != dark) dark = !dark, ++changes;
    }
    (sign > 0 ? ahead : behind) = t - step / 2;
  }
  return true;
}

// Runs along a line from a to b, a colour counted only once it holds for
// minRun samples (so a stray pixel does not add two runs).
int CountRuns(const QrGreyPicture& pic, QrPointF a, QrPointF b, double step, int minRun) {
  const double length = Distance(a, b);
  const Vec d = Unit(a, b);
  int runs = 1;
  bool dark = pic.DarkAtPoint(a.x, a.y);
  int held = 0;
  for (double t = step; t <= length; t += step) {
    const QrPointF p = Step(a, d, t);
    if (pic.DarkAtPoint(p.x, p.y) == dark) {
      held = 0;
    } else if (++held >= minRun) {
      dark = !dark, ++runs, held = 0;
    }
  }
  return runs;
}

// The timing pattern between two finders runs along the finders' inner edge
// row: counted from centre to centre of the two finders it holds N - 12 runs
// (the dark rings at either end, then N - 14 single modules).
int VersionFromTiming(const QrGreyPicture& pic, QrPointF from, QrPointF to, Vec inward, double moduleFrom,
                      double moduleTo) {
  const QrPointF a = Step(from, inward, 3 * moduleFrom), b = Step(to, inward, 3 * moduleTo);
  const double module = std::min(moduleFrom, moduleTo);
  const double step = std::clamp(module / 6, 0.1, 0.5);
  const int runs = CountRuns(pic, a, b, step, std::max(1, static_cast<int>(0.3 * module / step)));
  const int size = runs + 12;
  if (size < QrSymbolSize(kQrMinVersion) || size > QrSymbolSize(kQrMaxVersion) || (size - 17) % 4 != 0) return 0;
  return QrVersionFromSize(size);
}

// One copy of the version information, 6 x 3 modules beside a finder: bit b at
// (b % 3 - 7, b / 3 - 3) modules from the finder's centre along the near axis
// and the far axis. Returns the version and its distance, or 0.
int ReadVersionCopy(const QrGreyPicture& pic, QrPointF centre, Vec nearAxis, double nearModule, Vec farAxis,
                    double farModule, int& distance) {
  std::array<std::uint8_t, 18> bits{}, decoded{};
  for (int b = 0; b < 18; ++b) {
    const double n = (b % 3 - 7) * nearModule, f = (b / 3 - 3) * farModule;
    const QrPointF p = {centre.x + nearAxis.x * n + farAxis.x * f, centre.y + nearAxis.y * n + farAxis.y * f};
    bits[17 - b] = pic.DarkAtPoint(p.x, p.y) ? 1 : 0;
  }
  const QrResult d = QrBchDecodeVersion(bits, decoded);
  if (d < 0) return 0;
  distance = d;
  int version = 0;
  for (int i = 0; i < 6; ++i) version = version * 2 + decoded[i];
  return version;
}

// A grey level's contrast with the threshold, capped so that one glaring
// sample cannot outweigh the pattern; beyond the picture it reads light.
int Contrast(const QrGreyPicture& pic, double x, double y) {
  const bool inside = (x >= 0) & (y >= 0) & (x < pic.width) & (y < pic.height);
  const int level = inside ? pic.At(static_cast<int>(x), static_cast<int>(y)) : 255;
  return std::clamp(level - pic.threshold, -64, 64);
}

// The same for a point known to lie inside the picture.
int InsideContrast(const QrGreyPicture& pic, double x, double y) {
  return std::clamp(pic.At(static_cast<int>(x), static_cast<int>(y)) - pic.threshold, -64, 64);
}

// Whether every point c + s du + t dv with |s|, |t| <= reach lies a pixel or
// more inside the picture, so that no rounding of its sums takes it out:
// then a search there needs no test per sample. False for NaN.
bool WellInside(const QrGreyPicture& pic, QrPointF c, Vec du, Vec dv, double reach) {
  const double ex = reach * (std::abs(du.x) + std::abs(dv.x)), ey = reach * (std::abs(du.y) + std::abs(dv.y));
  return c.x - ex >= 1 && c.y - ey >= 1 && c.x + ex < pic.width - 1 && c.y + ey < pic.height - 1;
}

// Runs search(contrast) with the reader a search of this reach around c
// needs: InsideContrast where every sample lies well inside, else Contrast.
template <typename Search>
void SearchWithContrast(const QrGreyPicture& pic, QrPointF c, Vec du, Vec dv, double reach, Search&& search) {
  if (WellInside(pic, c, du, dv, reach))
    search([](const QrGreyPicture& p, double x, double y) { return InsideContrast(p, x, y); });
  else
    search([](const QrGreyPicture& p, double x, double y) { return Contrast(p, x, y); });
}

// The ring of an alignment pattern at offset (i, j) modules from its centre:
// dark centre and outer ring, light ring between.
bool AlignmentDark(int i, int j) { return std::max(std::abs(i), std::abs(j)) != 1; }

// How well a 5 x 5 module alignment pattern matches from the contrasts of
// its 25 modules: the sum of signed contrasts, and the modules that agree.
struct AlignmentScore {
  double contrast = -1e300;
  int agreeing = 0;
};

template <typename ContrastAt>
AlignmentScore ScoreAlignment(ContrastAt&& contrastAt) {
  AlignmentScore s{0, 0};
  for (int j = -2; j <= 2; ++j)
    for (int i = -2; i <= 2; ++i) {
      const bool dark = AlignmentDark(i, j);
      const int contrast = contrastAt(i, j);
      s.contrast += dark ? -contrast : contrast;
      s.agreeing += (contrast < 0) == dark;
    }
  return s;
}

// Keeps the best score of a search; where modules span few pixels the best
// score is a plateau, whose mean position is the centre.
struct BestOfSearch {
  AlignmentScore best;
  QrPointF sum{};
  int ties = 0;
  void Offer(const AlignmentScore& s, QrPointF p) {
    if (s.contrast > best.contrast) best = s, sum = {}, ties = 0;
    if (s.contrast == best.contrast) sum.x += p.x, sum.y += p.y, ++ties;
  }
  QrPointF At() const { return {sum.x / ties, sum.y / ties}; }
};

// The largest symbol's side, in modules: the sampling's row buffers.
constexpr int kMaxSize = QrSymbolSize(kQrMaxVersion);

// The widest coarse search, in half modules either way.
constexpr int kMaxCoarseReach = 14;

// The best-scoring centre on the positions c + (i du + j dv) / 2 for
// |i|, |j| <= reach. Every module of every candidate lies on the same
// lattice of half modules, so each lattice point is sampled once; and a
// candidate's score is the ring's contrast minus the rest's, that is
// 2 (inner nine - centre) - all 25, so sums of five and of three points
// along the lattice's rows give it in a few additions.
AlignmentScore BestAlignmentCoarse(const QrGreyPicture& pic, QrPointF c, Vec du, Vec dv, int reach, QrPointF& at) {
  reach = std::min(reach, kMaxCoarseReach);
  const int half = reach + 4, side = 2 * half + 1;
  constexpr std::size_t kSide = 2 * kMaxCoarseReach + 9;
  std::array<int, kSide * kSide> lattice, five, three;
  const auto index = [side](int x, int y) { return static_cast<std::size_t>(y) * side + x; };
  const auto sampleLattice = [&](auto&& contrast) {
    for (int j = -half; j <= half; ++j)
      for (int i = -half; i <= half; ++i)
        lattice[index(i + half, j + half)] =
            contrast(pic, c.x + (du.x * i + dv.x * j) / 2, c.y + (du.y * i + dv.y * j) / 2);
  };
  SearchWithContrast(pic, c, du, dv, half / 2.0, sampleLattice);
  for (int y = 0; y < side; ++y)
    for (int x = 4; x + 4 < side; ++x) {
      const int* l = &lattice[index(x, y)];
      three[index(x, y)] = l[-2] + l[0] + l[2];
      five[index(x, y)] = l[-4] + three[index(x, y)] + l[4];
    }
  BestOfSearch search;
  for (int j = -reach; j <= reach; ++j)
    for (int i = -reach; i <= reach; ++i) {
      const int x = i + half, y = j + half;
      int all = 0, inner = 0;
      for (const int b : {-4, -2, 0, 2, 4}) all += five[index(x, y + b)];
      for (const int b : {-2, 0, 2}) inner += three[index(x, y + b)];
      const AlignmentScore s{static_cast<double>(2 * (inner - lattice[index(x, y)]) - all), 0};
      search.Offer(s, {c.x + (du.x * i + dv.x * j) / 2, c.y + (du.y * i + dv.y * j) / 2});
    }
  at = search.At();
  return search.best;
}

// The best-scoring centre on the positions c + (i du + j dv) / steps for
// |i|, |j| <= reach, each candidate sampled on its own.
AlignmentScore BestAlignmentFine(const QrGreyPicture& pic, QrPointF c, Vec du, Vec dv, int reach, double steps,
                                 QrPointF& at) {
  BestOfSearch search;
  const auto searchWith = [&](auto&& contrast) {
    for (int j = -reach; j <= reach; ++j)
      for (int i = -reach; i <= reach; ++i) {
        const QrPointF p = {c.x + (du.x * i + dv.x * j) / steps, c.y + (du.y * i + dv.y * j) / steps};
        const AlignmentScore s = ScoreAlignment(
            [&](int a, int b) { return contrast(pic, p.x + du.x * a + dv.x * b, p.y + du.y * a + dv.y * b); });
        search.Offer(s, p);
      }
  };
  // The candidates lie reach / steps modules around c, their modules two more.
  SearchWithContrast(pic, c, du, dv, reach / steps + 2, searchWith);
  at = search.At();
  return search.best;
}

// Searches the alignment pattern of module centre (u, v) within radius
// modules of where map puts it: on half modules, then on quarter modules
// around the best. True, with the found centre, when at least 23 of its 25
// modules agree.
bool FindAlignment(const QrGreyPicture& pic, const QrHomography& map, double u, double v, double radius,
                   QrPointF& found) {
  const QrPointF c = map.Apply(u, v), right = map.Apply(u + 1, v), down = map.Apply(u, v + 1);
  const Vec du{right.x - c.x, right.y - c.y}, dv{down.x - c.x, down.y - c.y};
  QrPointF coarse, fine;
  BestAlignmentCoarse(pic, c, du, dv, static_cast<int>(radius * 2), coarse);
  if (BestAlignmentFine(pic, coarse, du, dv, 2, 4, fine).agreeing < 23) return false;
  found = fine;
  return true;
}

// Where the finder centres lie in module coordinates, 3.5 modules in from
// the corners: top-left, top-right, bottom-left, and where a fourth finder's
// would be at the far corner.
std::array<QrPointF, 4> FinderCentreModules(int size) {
  const double n = size;
  return {{{3.5, 3.5}, {n - 3.5, 3.5}, {3.5, n - 3.5}, {n - 3.5, n - 3.5}}};
}

}  // namespace

bool QrGuessGrid(const QrGreyPicture& pic, const QrFinderTriple& finders, QrGridGuess& guess) {
  guess = QrGridGuess{};
  guess.finders = finders;
  const std::array<const QrFinderCandidate*, 3> f = {&finders.topLeft, &finders.topRight, &finders.bottomLeft};
  const Vec u = Unit(finders.topLeft.centre, finders.topRight.centre);
  const Vec v = Unit(finders.topLeft.centre, finders.bottomLeft.centre);
  for (int i = 0; i < 3; ++i) {
    double ahead = 0, behind = 0;
    const QrPointF c = f[i]->centre;
    if (!FinderReach(pic, c, u, f[i]->module, ahead, behind)) return false;
    guess.moduleU[i] = (ahead + behind) / 7;
    guess.edges[i][0] = Step(c, u, ahead), guess.edges[i][1] = Step(c, u, -behind);
    if (!FinderReach(pic, c, v, f[i]->module, ahead, behind)) return false;
    guess.moduleV[i] = (ahead + behind) / 7;
    guess.edges[i][2] = Step(c, v, ahead), guess.edges[i][3] = Step(c, v, -behind);
    // Both widths must agree with the scan's: else it is no finder of this symbol.
    const double m = f[i]->module;
    for (const double w : {guess.moduleU[i], guess.moduleV[i]})
      if (!(w > 0.5 * m && w < 2 * m)) return false;
  }
  // N - 7 module pitches lie between the centres of two finders on one edge.
  const double acrossTop = Distance(finders.topLeft.centre, finders.topRight.centre) /
                           ((guess.moduleU[0] + guess.moduleU[1]) / 2);
  const double downLeft = Distance(finders.topLeft.centre, finders.bottomLeft.centre) /
                          ((guess.moduleV[0] + guess.moduleV[2]) / 2);
  const double size = (acrossTop + downLeft) / 2 + 7;
  const long version = std::lround((size - 17) / 4);
  // Just beyond the range is the estimate's error; far beyond is not a symbol.
  const bool near = version >= kQrMinVersion - 2 && version <= kQrMaxVersion + 2;
  guess.estimate = near ? std::clamp(static_cast<int>(version), kQrMinVersion, kQrMaxVersion) : 0;

  const int alongTop = VersionFromTiming(pic, finders.topLeft.centre, finders.topRight.centre, v,
                                         guess.moduleV[0], guess.moduleV[1]);
  const int alongLeft = VersionFromTiming(pic, finders.topLeft.centre, finders.bottomLeft.centre, u,
                                          guess.moduleU[0], guess.moduleU[2]);
  guess.fromTiming = alongTop != 0 ? alongTop : alongLeft;

  // Version information exists from version 7 on; a smaller estimate may be off.
  // Its modules lie up to seven from a finder centre: the pitch from the
  // finder distance is finer there than a finder's own width in pixels.
  if (std::max(guess.estimate, guess.fromTiming) >= 5 || guess.estimate == 0) {
    const double pitches = (guess.fromTiming != 0 ? QrSymbolSize(guess.fromTiming) : size) - 7;
    const double pitchU = Distance(finders.topLeft.centre, finders.topRight.centre) / pitches;
    const double pitchV = Distance(finders.topLeft.centre, finders.bottomLeft.centre) / pitches;
    int d1 = 99, d2 = 99;
    const int v1 = ReadVersionCopy(pic, finders.bottomLeft.centre, v, pitchV, u, pitchU, d1);
    const int v2 = ReadVersionCopy(pic, finders.topRight.centre, u, pitchU, v, pitchV, d2);
    guess.fromVersionInfo = d2 <= d1 ? v2 : v1;
  }
  return true;
}

std::size_t QrCandidateVersions(const QrGridGuess& guess, std::array<int, 8>& versions) {
  std::size_t n = 0;
  auto add = [&](int v) {
    if (v < kQrMinVersion || v > kQrMaxVersion || n == versions.size()) return;
    if (std::find(versions.begin(), versions.begin() + n, v) == versions.begin() + n) versions[n++] = v;
  };
  // A timing count that the finder distance confirms outranks version
  // information that says otherwise: below version 7 there is none, and
  // data modules where it would be can pass for it.
  if (guess.fromTiming != 0 && guess.fromTiming == guess.estimate) add(guess.fromTiming);
  add(guess.fromVersionInfo);
  add(guess.fromTiming);
  const int e = guess.estimate;
  for (const int d : {0, 1, -1, 2, -2}) add(e + d);
  return n;
}

QrHomography QrFitSymbolGrid(const QrGreyPicture& pic, const QrGridGuess& guess, int version,
                             std::vector<QrGridPair>& pairs, int& alignmentFound) {
  pairs.clear();
  const std::array<QrPointF, 4> centres = FinderCentreModules(QrSymbolSize(version));
  pairs.push_back({centres[0], guess.finders.topLeft.centre});
  pairs.push_back({centres[1], guess.finders.topRight.centre});
  pairs.push_back({centres[2], guess.finders.bottomLeft.centre});
  QrHomography map = QrAffineHomography({pairs[0], pairs[1], pairs[2]});
  // The finders' outer edges, 3.5 modules either way from their centres:
  // how the finders' sizes differ across the picture tells the perspective.
  for (int i = 0; i < 3; ++i) {
    const QrPointF m = centres[static_cast<std::size_t>(i)];
    const std::array<QrPointF, 4> at = {{{m.x + 3.5, m.y}, {m.x - 3.5, m.y}, {m.x, m.y + 3.5}, {m.x, m.y - 3.5}}};
    for (int k = 0; k < 4; ++k) pairs.push_back({at[static_cast<std::size_t>(k)], guess.edges[i][k]});
  }
  QrHomography projective;
  if (QrFitHomography(pairs, projective)) map = projective;
  alignmentFound = 0;
  const auto& table = QrAlignmentTable[version];
  const int m = QrAlignmentCoordinateCount(version);
  if (m < 2) return map;

  // The pattern nearest the open corner first, searched widely: it corrects
  // the finders' guess of the perspective for the rest.
  const double last = table[m] + 0.5;
  QrPointF found;
  // A steep view puts it well away from where the finders predict it.
  if (FindAlignment(pic, map, last, last, 3, found) || FindAlignment(pic, map, last, last, 7, found)) {
    pairs.push_back({{last, last}, found});
    ++alignmentFound;
    QrHomography better;
    if (QrFitHomography(pairs, better)) map = better;
  }
  // Without the first pattern the others are not worth a search: a chance
  // triple of noise has none of them.
  if (m < 3 || alignmentFound == 0) return map;
  for (int r = 0; r < m; ++r)
    for (int c = 0; c < m; ++c) {
      const bool besideFinder = QrAlignmentOnFinder(r, c, m);
      if (besideFinder || (r == m - 1 && c == m - 1)) continue;
      const double u = table[1 + c] + 0.5, v = table[1 + r] + 0.5;
      if (FindAlignment(pic, map, u, v, 1.5, found)) {
        pairs.push_back({{u, v}, found});
        ++alignmentFound;
      }
    }
  QrHomography better;
  if (pairs.size() >= 4 && QrFitHomography(pairs, better)) map = better;
  return map;
}

bool QrMoveFarCorner(const QrHomography& map, int size, QrPointF offset, QrHomography& moved) {
  const std::array<QrPointF, 4> modules = FinderCentreModules(size);
  std::array<QrGridPair, 4> pairs;
  for (std::size_t i = 0; i < 3; ++i) pairs[i] = {modules[i], map.Apply(modules[i].x, modules[i].y)};
  pairs[3] = {modules[3], map.Apply(modules[3].x + offset.x, modules[3].y + offset.y)};
  return QrFitHomography(pairs, moved);
}

bool QrGridFormatReadable(const QrGreyPicture& pic, const QrHomography& map, int size) {
  for (const bool mirrored : {false, true}) {
    std::array<int, 2> distance{};
    std::array<std::array<std::uint8_t, 15>, 2> decoded{};
    for (int copy = 0; copy < 2; ++copy) {
      std::array<std::uint8_t, 15> bits{};
      const auto positions = QrFormatPositions(copy + 1, size);
      for (int i = 0; i < 15; ++i) {
        const int row = mirrored ? positions[i].col : positions[i].row;
        const int col = mirrored ? positions[i].row : positions[i].col;
        const QrPointF p = map.Apply(col + 0.5, row + 0.5);
        bits[i] = static_cast<std::uint8_t>((pic.DarkAtPoint(p.x, p.y) ? 1 : 0) ^ QrFormatMask[i]);
      }
      distance[copy] = QrBchDecodeFormat(bits, decoded[copy]);
      if (distance[copy] >= 0 && distance[copy] <= 1) return true;
    }
    if (distance[0] >= 0 && distance[1] >= 0 && decoded[0] == decoded[1]) return true;
  }
  return false;
}

namespace {

// Whether every module centre of a size x size grid lies a pixel or more
// inside the picture: the map's denominator keeps its sign over the grid
// (it is linear), so the centres lie within the quadrilateral of the corner
// centres, which is checked with a pixel to spare for rounding. False for NaN.
bool CentresWellInside(const QrGreyPicture& pic, const QrHomography& map, int size) {
  const double lo = 0.5, hi = size - 0.5;
  const std::array<QrPointF, 4> corners = {{{lo, lo}, {hi, lo}, {lo, hi}, {hi, hi}}};
  for (const QrPointF& m : corners) {
    const double d = map.h[6] * m.x + map.h[7] * m.y + 1;
    const QrPointF p = map.Apply(m.x, m.y);
    if (!(d > 0 && p.x >= 1 && p.y >= 1 && p.x < pic.width - 1 && p.y < pic.height - 1)) return false;
  }
  return true;
}

}  // namespace

void QrSampleGrid(const QrGreyPicture& pic, const QrHomography& map, int size, std::span<std::uint8_t> matrix,
                  std::vector<QrPointF>* centres) {
  if (centres != nullptr) centres->clear();
  if (size < 1 || size > kMaxSize) return;
  // A row of centres at a time; only the first size entries are used.
  std::array<double, kMaxSize> u, xs, ys;
  for (int c = 0; c < size; ++c) u[static_cast<std::size_t>(c)] = c + 0.5;
  const std::size_t n = static_cast<std::size_t>(size);
  const bool inside = CentresWellInside(pic, map, size);
  for (int r = 0; r < size; ++r) {
    map.ApplyAlong(std::span(u).first(n), r + 0.5, xs, ys);
    std::uint8_t* const out = matrix.data() + static_cast<std::size_t>(r) * n;
    if (inside) {
      for (std::size_t c = 0; c < n; ++c)
        out[c] = pic.At(static_cast<std::int32_t>(xs[c]), static_cast<std::int32_t>(ys[c])) < pic.threshold ? 1 : 0;
    } else {
      for (std::size_t c = 0; c < n; ++c) out[c] = pic.DarkAtPoint(xs[c], ys[c]) ? 1 : 0;
    }
    if (centres != nullptr)
      for (std::size_t c = 0; c < n; ++c) centres->push_back({xs[c], ys[c]});
  }
}

void QrSampleGridShifted(const QrGreyPicture& pic, const QrGreyPicture& contrast, const QrHomography& map, int size,
                         std::span<std::uint8_t> matrix) {
  constexpr int kBlock = 5;
  constexpr int kShiftCount = 5;
  constexpr std::array<double, kShiftCount> kShifts = {-0.4, -0.2, 0, 0.2, 0.4};
  // A sample's clearness, capped: past the cap a level is as clear as can
  // be, so that saturated pictures leave the grid where it was fitted.
  constexpr int kClear = 32;
  constexpr std::size_t kMaxBlocks = (kMaxSize + kBlock - 1) / kBlock;
  if (size < 1 || size > kMaxSize) return QrSampleGrid(pic, map, size, matrix);
  const int blocks = (size + kBlock - 1) / kBlock;
  const std::size_t positions = static_cast<std::size_t>(size) * kShiftCount;
  // Each column's five shifted u, the same sums that map.Apply would take;
  // only the first `positions` entries of these are used.
  std::array<double, kMaxSize * kShiftCount> u;
  for (int c = 0; c < size; ++c)
    for (int i = 0; i < kShiftCount; ++i) u[static_cast<std::size_t>(c) * kShiftCount + i] = c + 0.5 + kShifts[i];
  std::array<double, kMaxSize * kShiftCount> xs, ys;
  // Each level's clearness, and the rows of the contrast picture as displayed.
  std::array<std::uint8_t, 256> clearOf;
  for (int level = 0; level < 256; ++level)
    clearOf[static_cast<std::size_t>(level)] =
        static_cast<std::uint8_t>(std::min(kClear, std::abs(level - contrast.threshold)));
  const std::uint8_t* const top = contrast.height > 0 ? contrast.Row(0) : nullptr;
  const std::ptrdiff_t step = contrast.RowStep();
  for (int r0 = 0; r0 < size; r0 += kBlock) {
    const int r1 = std::min(size, r0 + kBlock);
    // score[block][j][i]: the clearness of the blocks of this band at shift (i, j).
    std::array<std::array<std::array<int, kShiftCount>, kShiftCount>, kMaxBlocks> score{};
    for (int r = r0; r < r1; ++r)
      for (int j = 0; j < kShiftCount; ++j) {
        // One row of the lattice of shifted samples.
        map.ApplyAlong(std::span(u).first(positions), r + 0.5 + kShifts[j], xs, ys);
        std::size_t k = 0;
        for (int b = 0; b < blocks; ++b) {
          std::array<int, kShiftCount>& sums = score[static_cast<std::size_t>(b)][j];
          const std::size_t end = std::min(positions, k + static_cast<std::size_t>(kBlock * kShiftCount));
          for (std::size_t i = 0; k < end; ++k, i = i + 1 == kShiftCount ? 0 : i + 1) {
            const double x = xs[k], y = ys[k];
            const bool inside = (x >= 0) & (y >= 0) & (x < contrast.width) & (y < contrast.height);
            if (inside) sums[i] += clearOf[top[static_cast<std::ptrdiff_t>(static_cast<int>(y)) * step + static_cast<int>(x)]];
          }
        }
      }
    for (int b = 0; b < blocks; ++b) {
      const auto& blockScore = score[static_cast<std::size_t>(b)];
      int best = 0;
      for (const auto& row : blockScore)
        for (const int value : row) best = std::max(best, value);
      // Of the shifts within 2 % of the clearest, the smallest.
      double du = 0, dv = 0, moved = 1e9;
      for (int j = 0; j < kShiftCount; ++j)
        for (int i = 0; i < kShiftCount; ++i) {
          const double distance = std::abs(kShifts[i]) + std::abs(kShifts[j]);
          if (50 * blockScore[j][i] >= 49 * best && distance < moved) moved = distance, du = kShifts[i], dv = kShifts[j];
        }
      const int c0 = b * kBlock, c1 = std::min(size, c0 + kBlock);
      for (int r = r0; r < r1; ++r)
        for (int c = c0; c < c1; ++c) {
          const QrPointF p = map.Apply(c + 0.5 + du, r + 0.5 + dv);
          matrix[static_cast<std::size_t>(r) * size + c] = pic.DarkAtPoint(p.x, p.y) ? 1 : 0;
        }
    }
  }
}

void QrSampleGridByCells(const QrGreyPicture& pic, const QrHomography& map, int version,
                         std::span<const QrGridPair> pairs, std::span<std::uint8_t> matrix) {
  const int size = QrSymbolSize(version);
  const auto& table = QrAlignmentTable[version];
  const int m = QrAlignmentCoordinateCount(version);
  if (m < 3) return QrSampleGrid(pic, map, size, matrix);
  // The corners of the cells: each alignment centre where it was found, else
  // (and beside the finders) where the whole symbol's map puts it.
  std::array<std::array<QrPointF, 7>, 7> anchor{};
  for (int r = 0; r < m; ++r)
    for (int c = 0; c < m; ++c) {
      const QrPointF module = {table[1 + c] + 0.5, table[1 + r] + 0.5};
      anchor[r][c] = map.Apply(module.x, module.y);
      for (const QrGridPair& p : pairs)
        if (p.module.x == module.x && p.module.y == module.y) anchor[r][c] = p.picture;
    }
  std::array<std::array<QrHomography, 6>, 6> cell{};
  for (int r = 0; r + 1 < m; ++r)
    for (int c = 0; c + 1 < m; ++c) {
      std::array<QrGridPair, 4> corners{};
      for (int k = 0; k < 4; ++k) {
        const int rr = r + k / 2, cc = c + k % 2;
        corners[k] = {{table[1 + cc] + 0.5, table[1 + rr] + 0.5}, anchor[rr][cc]};
      }
      if (!QrFitHomography(corners, cell[r][c])) cell[r][c] = map;
    }
  // Each module by the cell it lies in; those beyond the outer centres by the
  // nearest cell.
  const auto cellOf = [&](int module) {
    int i = 0;
    while (i + 2 < m && module >= table[1 + i + 1]) ++i;
    return i;
  };
  for (int r = 0; r < size; ++r)
    for (int c = 0; c < size; ++c) {
      const QrPointF p = cell[cellOf(r)][cellOf(c)].Apply(c + 0.5, r + 0.5);
      matrix[static_cast<std::size_t>(r) * size + c] = pic.DarkAtPoint(p.x, p.y) ? 1 : 0;
    }
}

}  // namespace qr2d::engine
