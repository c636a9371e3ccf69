// SPDX-License-Identifier: Apache-2.0
#include "engine/locator/symbol_corners.h"

#include "engine/locator/sampling.h"
#include "engine/tables.h"

namespace qr2d::engine {

namespace {

// A transposed matrix swaps the symbol's top-right and bottom-left.
QrSymbolCorners AsRead(QrSymbolCorners c, bool mirrored) {
  if (mirrored) std::swap(c[1], c[3]);
  return c;
}

}  // namespace

QrSymbolCorners QrFirstPassCorners(const QrLocatorWorkspace& ws, std::int32_t height, bool mirrored) {
  const QrCanvasSymbol& sym = ws.symbol;
  const int n = QrSymbolSize(sym.version);
  // Corners on the canvas (y counted from the bottom): the module grid's
  // outer edges, half a module beyond the outermost centres.
  std::array<std::array<double, 2>, 4> canvas{};
  if (sym.version == 1) {
    const double half = (sym.module + 1) / 2, p = sym.pitch;
    const double left = sym.f1.x - 4 * p + half, right = sym.f1.x + (n - 4) * p + half;
    const double top = sym.f1.y - half + 4 * p, bottom = sym.f1.y - half - (n - 4) * p;
    canvas = {{{left, top}, {right, top}, {right, bottom}, {left, bottom}}};
  } else {
    const auto& k = ws.map.c;
    const double h = height;
    const std::array<std::array<double, 2>, 4> grid = {
        {{QrGridU(0) - 4.5, h - 24.5}, {QrGridU(n) - 4.5, h - 24.5}, {QrGridU(n) - 4.5, QrGridV(height, n) + 4.5},
         {QrGridU(0) - 4.5, QrGridV(height, n) + 4.5}}};
    for (int i = 0; i < 4; ++i) {
      const double u = grid[i][0], v = grid[i][1], d = k[6] * u + k[7] * v + 1;
      canvas[i] = {(k[0] * u + k[1] * v + k[2]) / d, (k[3] * u + k[4] * v + k[5]) / d};
    }
  }
  // The canvas took each pixel from the mapped position plus one.
  const auto& a = ws.affine.a;
  QrSymbolCorners corners{};
  for (int i = 0; i < 4; ++i) {
    const double u = canvas[i][0], v = canvas[i][1];
    corners[i] = {a[0] * u + a[1] * v + a[4] + 1, height - (a[2] * u + a[3] * v + a[5] + 1)};
  }
  return AsRead(corners, mirrored);
}

QrSymbolCorners QrGridCorners(const QrHomography& map, int size, bool mirrored) {
  const double n = size;
  return AsRead({map.Apply(0, 0), map.Apply(n, 0), map.Apply(n, n), map.Apply(0, n)}, mirrored);
}

bool QrInsideCorners(const QrSymbolCorners& c, QrPointF p) {
  // Inside a convex quadrilateral: on the same side of all four edges.
  int positive = 0, negative = 0;
  for (int i = 0; i < 4; ++i) {
    const QrPointF a = c[i], b = c[(i + 1) % 4];
    const double cross = (b.x - a.x) * (p.y - a.y) - (b.y - a.y) * (p.x - a.x);
    positive += cross > 0, negative += cross < 0;
  }
  return positive == 0 || negative == 0;
}

}  // namespace qr2d::engine
