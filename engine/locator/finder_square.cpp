// SPDX-License-Identifier: Apache-2.0
#include "engine/locator/finder_square.h"

#include <algorithm>
#include <cmath>

namespace qr2d::engine {

namespace {

constexpr double kPi = 3.14159265358979323846;
constexpr int kRays = 32;
// The rays cast first, one in every kProbeStride; fewer of them seeing the
// rings than kProbesSeen is no finder (most candidates of print and
// texture), and the rest are not cast.
constexpr int kProbeStride = 4;
constexpr int kProbesSeen = 7;
constexpr int kMinPointsPerSide = 3;

struct Line {
  QrPointF point;      // on the line
  QrPointF direction;  // unit
};

// Where the ray from c along (dx, dy) leaves the pattern: the third change
// of colour (centre to ring, ring to ring, ring to beyond). Along any ray
// through a square's centre the changes lie at 3/7 and 5/7 of the last one;
// blur and pixels leave room either way.
bool OuterEdge(const QrGreyPicture& pic, QrPointF c, double dx, double dy, double module, double& reach) {
  const double step = std::max(0.25, module / 6);
  const double limit = 6.5 * module;  // a corner lies 4.95 modules out
  std::array<double, 3> changes{};
  int count = 0;
  bool dark = true;
  for (double t = step; t <= limit && count < 3; t += step) {
    const bool d = pic.DarkAtPoint(c.x + t * dx, c.y + t * dy);
    if (d == dark) continue;
    changes[static_cast<std::size_t>(count++)] = t - step / 2;
    dark = d;
  }
  if (count < 3) return false;
  reach = changes[2];
  const double inner = changes[0] / reach, ring = changes[1] / reach;
  return reach >= 2.5 * module && reach <= 5.6 * module && inner >= 0.25 && inner <= 0.6 && ring >= 0.55 &&
         ring <= 0.87;
}

// The total least squares line through points; false for fewer than two.
bool FitLine(std::span<const QrPointF> points, Line& line) {
  if (points.size() < 2) return false;
  double mx = 0, my = 0;
  for (const QrPointF& p : points) mx += p.x, my += p.y;
  mx /= static_cast<double>(points.size()), my /= static_cast<double>(points.size());
  double sxx = 0, sxy = 0, syy = 0;
  for (const QrPointF& p : points) {
    const double x = p.x - mx, y = p.y - my;
    sxx += x * x, sxy += x * y, syy += y * y;
  }
  // The principal axis of the scatter.
  const double angle = 0.5 * std::atan2(2 * sxy, sxx - syy);
  line = {{mx, my}, {std::cos(angle), std::sin(angle)}};
  return true;
}

double Distance(const Line& l, QrPointF p) {
  return std::abs((p.x - l.point.x) * l.direction.y - (p.y - l.point.y) * l.direction.x);
}

bool Intersect(const Line& a, const Line& b, QrPointF& p) {
  const double det = a.direction.x * b.direction.y - a.direction.y * b.direction.x;
  if (std::abs(det) < 0.2) return false;  // sides less than about 12 degrees apart
  const double dx = b.point.x - a.point.x, dy = b.point.y - a.point.y;
  const double t = (dx * b.direction.y - dy * b.direction.x) / det;
  p = {a.point.x + t * a.direction.x, a.point.y + t * a.direction.y};
  return true;
}

}  // namespace

bool QrMeasureFinderSquare(const QrGreyPicture& picture, const QrFinderCandidate& finder, QrFinderSquare& square) {
  const QrPointF c = finder.centre;
  const double module = finder.module;
  if (!(module > 0) || !picture.DarkAtPoint(c.x, c.y)) return false;
  std::array<QrPointF, kRays> edge{};
  std::array<double, kRays> angle{};
  std::array<bool, kRays> seen{};
  int seenCount = 0;
  // The pattern's turn from the fourth harmonic of the edge's distance: it
  // is nearest at the sides' middles, farthest at the corners.
  double harmonicX = 0, harmonicY = 0;
  for (int pass = 0; pass < 2; ++pass) {
    for (int k = 0; k < kRays; ++k) {
      if ((k % kProbeStride == 0) != (pass == 0)) continue;
      angle[k] = 2 * kPi * k / kRays;
      const double dx = std::cos(angle[k]), dy = std::sin(angle[k]);
      double reach = 0;
      if (!OuterEdge(picture, c, dx, dy, module, reach)) continue;
      seen[k] = true, ++seenCount;
      edge[k] = {c.x + reach * dx, c.y + reach * dy};
      harmonicX += reach * std::cos(4 * angle[k]), harmonicY += reach * std::sin(4 * angle[k]);
    }
    if (pass == 0 && seenCount < kProbesSeen) return false;
  }
  if (seenCount < 4 * kMinPointsPerSide) return false;
  const double firstSide = (std::atan2(harmonicY, harmonicX) - kPi) / 4;  // a side's normal

  // Each point to the side whose normal is nearest in angle, away from the
  // corners; then to the nearest fitted line, within reach of it.
  std::array<Line, 4> lines{};
  std::array<std::array<QrPointF, kRays>, 4> points{};
  std::array<std::size_t, 4> counts{};
  for (int k = 0; k < kRays; ++k) {
    if (!seen[k]) continue;
    const double turn = (angle[k] - firstSide) / (kPi / 2);
    const double nearest = std::round(turn);
    if (std::abs(turn - nearest) > 0.35) continue;
    const int side = ((static_cast<int>(nearest) % 4) + 4) % 4;
    points[side][counts[side]++] = edge[k];
  }
  for (int side = 0; side < 4; ++side)
    if (counts[side] < kMinPointsPerSide || !FitLine(std::span(points[side]).first(counts[side]), lines[side]))
      return false;
  const double reach = 0.3 * module + 0.5;
  counts = {};
  for (int k = 0; k < kRays; ++k) {
    if (!seen[k]) continue;
    int best = 0;
    for (int side = 1; side < 4; ++side)
      if (Distance(lines[side], edge[k]) < Distance(lines[best], edge[k])) best = side;
    // Points about a corner lie on two lines at once and pin neither.
    int near = 0;
    for (int side = 0; side < 4; ++side) near += Distance(lines[side], edge[k]) <= reach;
    if (near == 1 && Distance(lines[best], edge[k]) <= reach) points[best][counts[best]++] = edge[k];
  }
  for (int side = 0; side < 4; ++side)
    if (counts[side] < kMinPointsPerSide || !FitLine(std::span(points[side]).first(counts[side]), lines[side]))
      return false;
  for (int side = 0; side < 4; ++side) {
    if (!Intersect(lines[side], lines[(side + 1) % 4], square[side])) return false;
    const double dx = square[side].x - c.x, dy = square[side].y - c.y;
    const double distance = std::sqrt(dx * dx + dy * dy);
    if (distance < 2.5 * module || distance > 9 * module) return false;
  }
  // Corners in order of angle about the centre; sides run in that order, so
  // they already are unless the lines crossed oddly.
  for (int side = 0; side < 4; ++side) {
    const QrPointF a = square[side], b = square[(side + 1) % 4];
    if ((a.x - c.x) * (b.y - c.y) - (a.y - c.y) * (b.x - c.x) <= 0) return false;
  }
  return true;
}

}  // namespace qr2d::engine
