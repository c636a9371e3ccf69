// SPDX-License-Identifier: Apache-2.0
// Where a symbol's plane lands in the picture: a pinhole camera's view of a
// flat sheet (a homography), or a sheet wrapped round a cylinder seen from
// afar. Symbol plane: modules, y down, origin at the top-left module's
// corner; picture: pixels, y down.
#pragma once

#include <array>

#include "locator/support/render.h"

namespace corpus {

struct Warp {
  enum class Kind { Flat, Cylinder };
  Kind kind = Kind::Flat;
  // Flat: symbol plane to picture. Cylinder: the unrolled surface's local
  // plane (modules, centred on the symbol, the axis along y) to the picture.
  render::Mat3 forward{1, 0, 0, 0, 1, 0, 0, 0, 1};
  render::Mat3 backward{1, 0, 0, 0, 1, 0, 0, 0, 1};
  double radius = 0;    // cylinder radius in modules
  bool across = false;  // cylinder axis along x instead of y
  int size = 0;         // symbol modules per side
};

// A symbol of size modules seen by a camera: turned by degrees in the picture
// plane, the sheet tilted by tilt degrees about an axis at axisDegrees in its
// plane, the camera at distance half-diagonals from the centre (the smaller,
// the stronger the keystone), scaled so that the symbol's mean module is
// modulePx pixels, its centre at (cx, cy).
Warp Camera(int size, double degrees, double tilt, double axisDegrees, double distance, double modulePx, double cx,
            double cy);
// The symbol wrapped round a cylinder whose visible half-width spans
// halfAngle radians of the quiet-zone-wide sheet (quiet modules each side),
// axis vertical or (across) horizontal before the turn by degrees; modulePx at
// the axis, centre at (cx, cy).
Warp Cylinder(int size, int quiet, double halfAngle, bool across, double degrees, double modulePx, double cx,
              double cy);

// Picture point to symbol plane; false where the point is off the sheet (the
// cylinder's hidden side).
bool ToSymbol(const Warp& w, double x, double y, double& u, double& v);
std::array<double, 2> ToPicture(const Warp& w, double u, double v);

// The picture's bounding box {minX, minY, maxX, maxY} of the symbol plane's
// square from -margin to size + margin modules.
std::array<double, 4> Bounds(const Warp& w, double margin);

// The same warp moved by (dx, dy) pixels and scaled by factor about (cx, cy).
Warp Moved(const Warp& w, double dx, double dy);
Warp Scaled(const Warp& w, double factor, double cx, double cy);

}  // namespace corpus
