#include "engine/locator/first_pass_finders.h"

#include <cmath>

#include "engine/tables.h"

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
