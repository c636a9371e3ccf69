// SPDX-License-Identifier: Apache-2.0
#include "engine/locator/finder_outline.h"

#include <algorithm>
#include <cmath>

namespace qr2d::engine {

namespace {

// A side of the finder, however turned, takes about a quarter of the rays.
constexpr int kRays = kQrOutlineRays;

struct Direction {
  double dx = 1, dy = 0;
};

// The rays' directions, y down: a growing angle turns clockwise.
std::array<Direction, kRays> RayDirections() {
  std::array<Direction, kRays> d{};
  for (int i = 0; i < kRays; ++i) {
    const double a = 6.283185307179586 * i / kRays;
    d[static_cast<std::size_t>(i)] = {std::cos(a), std::sin(a)};
  }
  return d;
}

struct Line {
  QrPointF at;
  double dx = 1, dy = 0;
};

// The grey level at a point, interpolated between the four nearest pixel
// centres: edges found between samples to a fraction of a pixel, which
// finders of two pixels a module need. Beyond the picture it is light.
double LevelAt(const QrGreyPicture& pic, double x, double y) {
  const double fx = x - 0.5, fy = y - 0.5;
  // Far outside (or NaN): light, before any conversion to int.
  if (!(fx > -2 && fy > -2 && fx < pic.width + 1 && fy < pic.height + 1)) return 255;
  const int x0 = static_cast<int>(std::floor(fx)), y0 = static_cast<int>(std::floor(fy));
  const double ax = fx - x0, ay = fy - y0;
  double l00 = 255, l10 = 255, l01 = 255, l11 = 255;
  if (x0 >= 0 && y0 >= 0 && x0 + 1 < pic.width && y0 + 1 < pic.height) {
    const std::uint8_t* row = pic.Row(y0);
    const std::uint8_t* next = row + pic.RowStep();
    l00 = row[x0], l10 = row[x0 + 1], l01 = next[x0], l11 = next[x0 + 1];
  } else {
    const auto at = [&](int px, int py) { return pic.Inside(px, py) ? static_cast<double>(pic.At(px, py)) : 255.0; };
    l00 = at(x0, y0), l10 = at(x0 + 1, y0), l01 = at(x0, y0 + 1), l11 = at(x0 + 1, y0 + 1);
  }
  const double top = l00 + (l10 - l00) * ax, bottom = l01 + (l11 - l01) * ax;
  return top + (bottom - top) * ay;
}

// Where the ray leaves the dark centre, the light ring and the dark ring,
// in pixels from c: where the level crosses the threshold, between the two
// samples either side. A colour counts once it holds for a third of a
// module, so that one stray pixel does not add two rings. False when the
// three are not crossed within reach or do not stand in about the finder's
// 3 : 5 : 7.
bool CastRay(const QrGreyPicture& pic, QrPointF c, double dx, double dy, double module, std::array<double, 3>& t) {
  const double step = std::max(module / 4, 0.1);  // the crossings interpolate between samples
  const double reach = 6.5 * module;  // the diagonal is 4.95 modules; the candidate's module may be off
  const int hold = std::max(1, static_cast<int>(module / 3 / step));
  const double threshold = pic.threshold - 0.5;  // a level below the threshold is dark
  bool dark = true;
  int changes = 0, held = 0;
  double first = 0;  // where the colour now held began
  double previous = LevelAt(pic, c.x, c.y);
  for (double d = step; changes < 3; d += step) {
    if (d > reach) return false;
    const double level = LevelAt(pic, c.x + dx * d, c.y + dy * d);
    if ((level < threshold) == dark) {
      held = 0;
    } else {
      if (held++ == 0) {
        const double span = level - previous;
        const double k = std::abs(span) > 1e-9 ? std::clamp((threshold - previous) / span, 0.0, 1.0) : 0.5;
        first = d - step + k * step;
      }
      if (held >= hold) t[static_cast<std::size_t>(changes++)] = first, dark = !dark, held = 0;
    }
    previous = level;
  }
  const double inner = t[0] / t[2], middle = t[1] / t[2];  // 3/7 and 5/7, blur moving each edge
  return inner > 0.25 && inner < 0.62 && middle > 0.5 && middle < 0.92;
}

// The line nearest the points in the least-squares sense across it.
bool FitLine(const QrPointF* points, int n, Line& line) {
  if (n < 2) return false;
  double mx = 0, my = 0;
  for (int i = 0; i < n; ++i) mx += points[i].x, my += points[i].y;
  mx /= n, my /= n;
  double sxx = 0, sxy = 0, syy = 0;
  for (int i = 0; i < n; ++i) {
    const double x = points[i].x - mx, y = points[i].y - my;
    sxx += x * x, sxy += x * y, syy += y * y;
  }
  const double angle = 0.5 * std::atan2(2 * sxy, sxx - syy);
  line = {{mx, my}, std::cos(angle), std::sin(angle)};
  return true;
}

bool Intersect(const Line& a, const Line& b, QrPointF& p) {
  const double cross = a.dx * b.dy - a.dy * b.dx;
  if (std::abs(cross) < 0.2) return false;  // sides within about 12 degrees of parallel
  const double s = ((b.at.x - a.at.x) * b.dy - (b.at.y - a.at.y) * b.dx) / cross;
  p = {a.at.x + s * a.dx, a.at.y + s * a.dy};
  return true;
}

// Convex, corners clockwise as displayed, the centre inside.
bool ConvexAround(const QrQuad& q, QrPointF c) {
  for (int i = 0; i < 4; ++i) {
    const QrPointF a = q[i], b = q[(i + 1) % 4], n = q[(i + 2) % 4];
    if ((b.x - a.x) * (n.y - b.y) - (b.y - a.y) * (n.x - b.x) <= 0) return false;
    if ((b.x - a.x) * (c.y - a.y) - (b.y - a.y) * (c.x - a.x) <= 0) return false;
  }
  return true;
}

double Distance(QrPointF a, QrPointF b) { return std::hypot(b.x - a.x, b.y - a.y); }

// Casts the rays of one detail (every: 2 for the coarse, 1 for the fine)
// that the outline has not cast yet, then measures it. An outline that
// fails is left with what it had.
bool MeasureOutline(const QrGreyPicture& pic, const QrFinderCandidate& candidate, int every, QrFinderOutline& out) {
  const QrPointF c = candidate.centre;
  // A finder wider than the picture is a cluster of something else.
  if (!(candidate.module > 0) || 7 * candidate.module > std::min(pic.width, pic.height)) return false;
  if (!(LevelAt(pic, c.x, c.y) < pic.threshold - 0.5)) return false;
  static const std::array<Direction, kRays> directions = RayDirections();
  const int rays = kRays / every, perSide = rays / 4;
  const auto slot = [&](int i) { return static_cast<std::size_t>((i % rays) * every); };
  QrFinderOutline outline = out;
  // Eight rays first, a turn apart by eighths: most candidates that are no
  // finder fail among them, before the rest is cast. A few may fail in all
  // (a speck of dirt in a ring, a ray along a corner).
  const int firstStep = rays / 8;
  int lost = 0;
  for (int first = 0; first < firstStep; ++first)
    for (int i = first; i < rays; i += firstStep) {
      const std::size_t k = slot(i);
      if (!outline.cast[k]) {
        outline.crossed[k] = CastRay(pic, c, directions[k].dx, directions[k].dy, candidate.module, outline.reach[k]);
        outline.cast[k] = true;
      }
      if (!outline.crossed[k] && ++lost > (first == 0 ? 1 : rays / 8)) return false;
    }
  // A square's corners are the rays' local maxima of reach, a quarter
  // turn apart (less or more where the sheet is tilted).
  const auto outer = [&](int i) {
    const std::size_t k = slot((i + rays) % rays);
    return outline.crossed[k] ? outline.reach[k][2] : 0.0;
  };
  std::array<int, 4> corner{};
  for (int i = 1; i < rays; ++i)
    if (outer(i) > outer(corner[0])) corner[0] = i;
  for (int k = 1; k < 4; ++k) {
    const int expected = corner[0] + k * perSide;
    int best = expected;
    for (int i = expected - std::max(1, perSide / 3); i <= expected + std::max(1, perSide / 3); ++i)
      if (outer(i) > outer(best)) best = i;
    corner[k] = best;
  }
  for (int k = 0; k < 4; ++k) {
    const int gap = (k == 3 ? corner[0] + rays : corner[k + 1]) - corner[k];
    if (gap < perSide / 2 || gap > 3 * perSide / 2) return false;
  }
  // Each side's line through the rays between two corners, those beside
  // either corner left out where there are rays enough (their points may lie
  // on the next side).
  const int margin = perSide >= 8 ? 2 : 1;
  for (int ring = 0; ring < 3; ++ring) {
    std::array<Line, 4> sides{};
    for (int k = 0; k < 4; ++k) {
      const int from = corner[k], to = k == 3 ? corner[0] + rays : corner[k + 1];
      std::array<QrPointF, kRays> points{};
      int n = 0;
      for (int i = from + margin; i <= to - margin; ++i) {
        const std::size_t r = slot(i);
        if (!outline.crossed[r]) continue;
        const double d = outline.reach[r][static_cast<std::size_t>(ring)];
        points[static_cast<std::size_t>(n++)] = {c.x + directions[r].dx * d, c.y + directions[r].dy * d};
      }
      if (!FitLine(points.data(), n, sides[k])) return false;
    }
    QrQuad& q = outline.rings[static_cast<std::size_t>(ring)];
    for (int k = 0; k < 4; ++k)
      if (!Intersect(sides[(k + 3) % 4], sides[k], q[k])) return false;
    if (!ConvexAround(q, c)) return false;
  }
  const QrQuad& q = outline.rings[2];
  double perimeter = 0;
  for (int k = 0; k < 4; ++k) perimeter += Distance(q[k], q[(k + 1) % 4]);
  outline.module = perimeter / 28;
  if (!(outline.module > 0.5 * candidate.module && outline.module < 2 * candidate.module)) return false;
  out = outline;
  return true;
}

}  // namespace

bool QrMeasureFinderOutline(const QrGreyPicture& pic, const QrFinderCandidate& candidate, QrFinderOutline& outline) {
  outline = QrFinderOutline{};
  return MeasureOutline(pic, candidate, 2, outline);
}

bool QrRefineFinderOutline(const QrGreyPicture& pic, const QrFinderCandidate& candidate, QrFinderOutline& outline) {
  return MeasureOutline(pic, candidate, 1, outline);
}

}  // namespace qr2d::engine
