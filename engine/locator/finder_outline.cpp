#include "engine/locator/finder_outline.h"

#include <algorithm>
#include <cmath>

namespace qr2d::engine {

namespace {

// Rays a full turn round the centre: a side of the finder, however turned,
// takes about a quarter of them.
constexpr int kRays = 48;
constexpr int kRaysPerSide = kRays / 4;
// Rays allowed to fail (a speck of dirt in a ring, a ray along a corner).
constexpr int kRaysLost = kRays / 8;

struct Line {
  QrPointF at;
  double dx = 1, dy = 0;
};

// The grey level at a point, interpolated between the four nearest pixel
// centres: edges found between samples to a fraction of a pixel, which
// finders of two pixels a module need. Beyond the picture it is light.
double LevelAt(const QrGreyPicture& pic, double x, double y) {
  const double fx = x - 0.5, fy = y - 0.5;
  const int x0 = static_cast<int>(std::floor(fx)), y0 = static_cast<int>(std::floor(fy));
  const double ax = fx - x0, ay = fy - y0;
  const auto at = [&](int px, int py) { return pic.Inside(px, py) ? static_cast<double>(pic.At(px, py)) : 255.0; };
  const double top = at(x0, y0) * (1 - ax) + at(x0 + 1, y0) * ax;
  const double bottom = at(x0, y0 + 1) * (1 - ax) + at(x0 + 1, y0 + 1) * ax;
  return top * (1 - ay) + bottom * ay;
}

// Where the ray leaves the dark centre, the light ring and the dark ring,
// in pixels from c: where the level crosses the threshold, between the two
// samples either side. A colour counts once it holds for a third of a
// module, so that one stray pixel does not add two rings. False when the
// three are not crossed within reach or do not stand in about the finder's
// 3 : 5 : 7.
bool CastRay(const QrGreyPicture& pic, QrPointF c, double dx, double dy, double module, std::array<double, 3>& t) {
  const double step = std::clamp(module / 10, 0.1, 0.4);
  const double reach = 7 * module;  // the diagonal is 4.95 modules; the candidate's module may be off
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

}  // namespace

bool QrMeasureFinderOutline(const QrGreyPicture& pic, const QrFinderCandidate& candidate, QrFinderOutline& outline) {
  const QrPointF c = candidate.centre;
  if (!(LevelAt(pic, c.x, c.y) < pic.threshold - 0.5) || !(candidate.module > 0)) return false;
  std::array<std::array<double, 3>, kRays> t{};
  std::array<bool, kRays> valid{};
  int lost = 0;
  constexpr double kTurn = 6.283185307179586;
  for (int i = 0; i < kRays; ++i) {
    const double a = kTurn * i / kRays;  // y down: a growing angle turns clockwise
    valid[i] = CastRay(pic, c, std::cos(a), std::sin(a), candidate.module, t[i]);
    if (!valid[i] && ++lost > kRaysLost) return false;
  }
  // A square's corners are the rays' local maxima of reach, a quarter
  // turn apart (less or more where the sheet is tilted).
  const auto outer = [&](int i) { return valid[(i + kRays) % kRays] ? t[(i + kRays) % kRays][2] : 0.0; };
  std::array<int, 4> corner{};
  for (int i = 1; i < kRays; ++i)
    if (outer(i) > outer(corner[0])) corner[0] = i;
  for (int k = 1; k < 4; ++k) {
    const int expected = corner[0] + k * kRaysPerSide;
    int best = expected;
    for (int i = expected - kRaysPerSide / 3; i <= expected + kRaysPerSide / 3; ++i)
      if (outer(i) > outer(best)) best = i;
    corner[k] = best;
  }
  for (int k = 0; k < 4; ++k) {
    const int gap = (k == 3 ? corner[0] + kRays : corner[k + 1]) - corner[k];
    if (gap < kRaysPerSide / 2 || gap > 3 * kRaysPerSide / 2) return false;
  }
  // Each side's line through the rays between two corners, the one beside
  // either corner left out (its point may lie on the next side).
  for (int ring = 0; ring < 3; ++ring) {
    std::array<Line, 4> sides{};
    for (int k = 0; k < 4; ++k) {
      const int from = corner[k], to = k == 3 ? corner[0] + kRays : corner[k + 1];
      std::array<QrPointF, kRays> points{};
      int n = 0;
      for (int i = from + 2; i <= to - 2; ++i) {
        const int r = i % kRays;
        if (!valid[r]) continue;
        const double a = kTurn * r / kRays, d = t[r][static_cast<std::size_t>(ring)];
        points[static_cast<std::size_t>(n++)] = {c.x + std::cos(a) * d, c.y + std::sin(a) * d};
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
  return outline.module > 0.5 * candidate.module && outline.module < 2 * candidate.module;
}

}  // namespace qr2d::engine
