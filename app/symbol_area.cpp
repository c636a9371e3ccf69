// SPDX-License-Identifier: Apache-2.0
#include "app/symbol_area.h"

#include <QPainter>
#include <algorithm>

SymbolArea::SymbolArea(QWidget* parent) : QGroupBox(parent) {
  setObjectName(QStringLiteral("symbolArea"));
  setAttribute(Qt::WA_OpaquePaintEvent);  // it paints all of itself
}

void SymbolArea::showSymbol(const QImage& modules, int quietZone) {
  modules_ = modules;
  quietZone_ = quietZone;
  update();
}

void SymbolArea::clear() {
  modules_ = QImage();
  update();
}

void SymbolArea::setModuleSize(int pixels) {
  moduleSize_ = pixels;
  update();
}

QRect SymbolArea::innerRect() const { return rect().adjusted(2, 7, -2, -2); }

// t pixels a module where it fits with its quiet zone, else smaller, as
// large as fits so: a symbol without its quiet zone may not read.
QRectF SymbolArea::symbolPlace(bool& fits) const {
  const QRect inner = innerRect();
  const int W = inner.width(), H = inner.height();
  const int columns = modules_.width(), rows = modules_.height(), t = moduleSize_;
  const int wide = columns + 2 * quietZone_, high = rows + 2 * quietZone_;
  fits = wide * t <= W && high * t <= H;
  const double scale = fits ? t : std::max(1.0 / std::max(wide, high), std::min(static_cast<double>(W) / wide, static_cast<double>(H) / high));
  // Whole pixels at the block size, so that every module is a t x t square.
  const double x = fits ? (W - columns * t) / 2 : (W - columns * scale) / 2;
  const double y = fits ? (H - rows * t) / 2 : (H - rows * scale) / 2;
  return QRectF(inner.left() + x, inner.top() + y, columns * scale, rows * scale);
}

bool SymbolArea::symbolFits() const {
  if (!hasSymbol()) return true;
  bool fits = true;
  symbolPlace(fits);
  return fits;
}

void SymbolArea::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  painter.fillRect(rect(), palette().color(QPalette::Window));
  painter.fillRect(innerRect(), Qt::white);
  if (hasSymbol()) {
    bool fits = true;
    // Drawn without smoothing: at the block size every module is a t x t square.
    painter.setRenderHint(QPainter::SmoothPixmapTransform, false);
    painter.drawImage(symbolPlace(fits), modules_);
  }
  painter.setPen(palette().color(QPalette::Dark));
  painter.setBrush(Qt::NoBrush);
  painter.drawRect(rect().adjusted(0, 6, -1, -1));
}
