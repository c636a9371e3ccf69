// SPDX-License-Identifier: Apache-2.0
#include "engine/locator/first_pass_finders.h"

#include <cmath>

#include "engine/tables.h"

namespace qr2d::engine {

bool QrFirstPassFinders(const QrLocatorWorkspace& ws, std::int32_t height, double scale, QrFinderTriple& triple) {
  const QrCanvasSymbol& sym = ws.symbol;
  if (sym.version < kQrMinVersion || sym.version > kQrMaxVersion || !(scale > 0)) return false;
  const auto& a = ws.affine.a;
  // A canvas pixel's centre, through the map to the picture pixel the canvas
  // took it from (the mapped position plus one), then y turned down.
  const auto toPicture = [&](QrPoint p) {
    const double u = p.x + 0.5, v = p.y + 0.5;
    const double x = a[0] * u + a[1] * v + a[4] + 1, y = a[2] * u + a[3] * v + a[5] + 1;
    return QrPointF{x / scale, (height - y) / scale};
  };
  // The module pitch from the finder distance, through the map's scale.
  const double module = sym.pitch * std::sqrt(std::abs(a[0] * a[3] - a[1] * a[2])) / scale;
  if (!(module > 0)) return false;
  triple = QrFinderTriple{};
  triple.topLeft = {toPicture(sym.f1), module, 1};
  triple.topRight = {toPicture(sym.f2), module, 1};
  triple.bottomLeft = {toPicture(sym.f3), module, 1};
  return true;
}

namespace {

// Pixels from (x, y) to the edge of its dark run along (dx, dy), stopping
// at the picture's edge.
int DarkRun(const QrGreyPicture& pic, int x, int y, int dx, int dy) {
  int n = 0;
  while (pic.DarkAt(x + (n + 1) * dx, y + (n + 1) * dy)) ++n;
  return n;
}

}  // namespace

bool QrFirstPassCandidates(const QrLocatorWorkspace& ws, const QrGreyPicture& binary,
                           std::vector<QrFinderCandidate>& candidates) {
  candidates.clear();
  for (const FinderCluster& c : ws.clusters) {
    // Stored rows run bottom-up; the grid's pictures are addressed as displayed.
    int x = static_cast<int>(c.sumX / c.count);
    int y = binary.height - 1 - static_cast<int>(c.sumY / c.count);
    if (!binary.DarkAt(x, y)) continue;
    const int left = DarkRun(binary, x, y, -1, 0), right = DarkRun(binary, x, y, 1, 0);
    x += (right - left) / 2;
    const int up = DarkRun(binary, x, y, 0, -1), down = DarkRun(binary, x, y, 0, 1);
    y += (down - up) / 2;
    const double across = left + right + 1, along = up + down + 1;
    candidates.push_back({{x + 0.5, y + 0.5}, (across + along) / 6, c.count});
  }
  return ws.clusters.size() < kQrMaxFinderClusters;
}

}  // namespace qr2d::engine
