// SPDX-License-Identifier: Apache-2.0
#include "support/warp.h"

#include <algorithm>
#include <cmath>

namespace corpus {
namespace {

constexpr double kPi = 3.14159265358979323846;

// The homography taking the unit square's corners (0,0), (1,0), (1,1), (0,1)
// to the four points given.
render::Mat3 SquareToQuad(const std::array<std::array<double, 2>, 4>& q) {
  const double x0 = q[0][0], y0 = q[0][1], x1 = q[1][0], y1 = q[1][1];
  const double x2 = q[2][0], y2 = q[2][1], x3 = q[3][0], y3 = q[3][1];
  const double sx = x0 - x1 + x2 - x3, sy = y0 - y1 + y2 - y3;
  const double dx1 = x1 - x2, dx2 = x3 - x2, dy1 = y1 - y2, dy2 = y3 - y2;
  // Zero when corners 1, 2 and 3 lie on one line, so the quad must not be degenerate. For a
  // parallelogram sx and sy are 0, which makes g and h 0 and the map affine.
  const double den = dx1 * dy2 - dx2 * dy1;
  const double g = (sx * dy2 - dx2 * sy) / den, h = (dx1 * sy - sx * dy1) / den;
  return {x1 - x0 + g * x1, x3 - x0 + h * x3, x0, y1 - y0 + g * y1, y3 - y0 + h * y3, y0, g, h, 1};
}

render::Mat3 Translation(double dx, double dy) { return {1, 0, dx, 0, 1, dy, 0, 0, 1}; }

// Every change of forward goes through here so that backward stays its inverse; the matrix must be
// invertible.
Warp WithForward(Warp w, const render::Mat3& forward) {
  w.forward = forward;
  w.backward = render::Inverse(forward);
  return w;
}

}  // namespace

Warp Camera(int size, double degrees, double tilt, double axisDegrees, double distance, double modulePx, double cx,
            double cy) {
  // The sheet's corners in 3-D about its centre, half-diagonal 1; tilted
  // about the in-plane axis (Rodrigues), then seen by a pinhole camera on
  // the z axis at the given distance.
  const double a = axisDegrees * kPi / 180, t = tilt * kPi / 180;
  const double kx = std::cos(a), ky = std::sin(a);
  std::array<std::array<double, 2>, 4> quad{};
  const double half = 1 / std::sqrt(2.0);
  // Same corner order as SquareToQuad expects.
  const std::array<std::array<double, 2>, 4> corners = {{{-half, -half}, {half, -half}, {half, half}, {-half, half}}};
  for (int i = 0; i < 4; ++i) {
    const double px = corners[i][0], py = corners[i][1];
    const double along = kx * px + ky * py;  // component on the axis stays
    const double ox = px - along * kx, oy = py - along * ky;
    const double x = along * kx + ox * std::cos(t), y = along * ky + oy * std::cos(t);
    // Signed distance from the axis times sin(t) is the depth. It never exceeds 1 in size, so a
    // distance above 1 keeps the divisors below positive.
    const double z = (kx * py - ky * px) * std::sin(t);
    quad[i] = {x * distance / (distance + z), y * distance / (distance + z)};
  }
  // Symbol plane -> unit square -> the quad; then scale so that the mean side
  // is size * modulePx, turn, and place.
  const render::Mat3 unit = {1.0 / size, 0, 0, 0, 1.0 / size, 0, 0, 0, 1};
  render::Mat3 m = render::Multiply(SquareToQuad(quad), unit);
  double sides = 0;
  for (int i = 0; i < 4; ++i)
    sides += std::hypot(quad[(i + 1) % 4][0] - quad[i][0], quad[(i + 1) % 4][1] - quad[i][1]);
  // Untilted, each side is 1.414, so size 21 at 4 pixels per module gives 84 / 1.414 = 59.4.
  // Tilted sheets keep the same mean side despite foreshortening.
  const double scale = size * modulePx / (sides / 4);
  const double r = degrees * kPi / 180, c = std::cos(r) * scale, s = std::sin(r) * scale;
  // Counter-clockwise as displayed, y down.
  const render::Mat3 turn = {c, s, cx, -s, c, cy, 0, 0, 1};
  Warp w;
  w.size = size;
  return WithForward(w, render::Multiply(turn, m));
}

Warp Cylinder(int size, int quiet, double halfAngle, bool across, double degrees, double modulePx, double cx,
              double cy) {
  Warp w;
  w.kind = Warp::Kind::Cylinder;
  w.size = size;
  w.across = across;
  // Radius in modules, halfAngle in radians and not zero: size 25 with quiet 4 is 16.5 modules
  // from middle to edge, and at 1.1 radians the radius is 15.
  w.radius = (size / 2.0 + quiet) / halfAngle;
  const double r = degrees * kPi / 180, c = std::cos(r) * modulePx, s = std::sin(r) * modulePx;
  // Unlike Camera's, this matrix takes coordinates measured from the symbol's centre, hence the
  // half added or subtracted in the mappings below.
  return WithForward(w, {c, s, cx, -s, c, cy, 0, 0, 1});
}

bool ToSymbol(const Warp& w, double x, double y, double& u, double& v) {
  const auto p = render::Apply(w.backward, x, y);
  if (w.kind == Warp::Kind::Flat) {
    u = p[0], v = p[1];
    return true;
  }
  // Cylinder: the local plane's x (or y) is R sin(theta) of the arc length R theta.
  double bent = w.across ? p[1] : p[0];
  const double straight = w.across ? p[0] : p[1];
  // Outside the cylinder's silhouette there is no surface, and asin would give NaN; u and v are
  // left untouched.
  if (std::abs(bent) > w.radius) return false;
  bent = w.radius * std::asin(bent / w.radius);
  const double half = w.size / 2.0;
  u = (w.across ? straight : bent) + half;
  v = (w.across ? bent : straight) + half;
  return true;
}

std::array<double, 2> ToPicture(const Warp& w, double u, double v) {
  if (w.kind == Warp::Kind::Flat) return render::Apply(w.forward, u, v);
  const double half = w.size / 2.0;
  double bent = (w.across ? v : u) - half;
  const double straight = (w.across ? u : v) - half;
  // Beyond a quarter turn the sine would fold back, so such points are held at the silhouette.
  bent = w.radius * std::sin(std::clamp(bent / w.radius, -kPi / 2, kPi / 2));
  return w.across ? render::Apply(w.forward, straight, bent) : render::Apply(w.forward, bent, straight);
}

std::array<double, 4> Bounds(const Warp& w, double margin) {
  std::array<double, 4> b = {1e300, 1e300, -1e300, -1e300};
  const double lo = -margin, hi = w.size + margin;
  constexpr int kSteps = 32;  // the cylinder's edges are curves
  // Both ends are included, so the corners are always sampled.
  for (int i = 0; i <= kSteps; ++i) {
    const double t = lo + (hi - lo) * i / kSteps;
    for (const auto& [u, v] : std::array<std::array<double, 2>, 4>{{{t, lo}, {t, hi}, {lo, t}, {hi, t}}}) {
      const auto p = ToPicture(w, u, v);
      b[0] = std::min(b[0], p[0]), b[1] = std::min(b[1], p[1]);
      b[2] = std::max(b[2], p[0]), b[3] = std::max(b[3], p[1]);
    }
  }
  return b;
}

Warp Moved(const Warp& w, double dx, double dy) {
  return WithForward(w, render::Multiply(Translation(dx, dy), w.forward));
}

Warp Scaled(const Warp& w, double factor, double cx, double cy) {
  // Keeps (cx, cy) fixed: with factor 2 and cx 100, x = 100 stays at 100 and 110 goes to 120.
  const render::Mat3 s = {factor, 0, cx - factor * cx, 0, factor, cy - factor * cy, 0, 0, 1};
  return WithForward(w, render::Multiply(s, w.forward));
}

}  // namespace corpus
