#include "app/symbol_area.h"

#include <QPainter>
#include <algorithm>

SymbolArea::SymbolArea(QWidget* parent) : QGroupBox(parent) {
  setObjectName(QStringLiteral("symbolArea"));
  setAttribute(Qt::WA_OpaquePaintEvent);  // it paints all of itself
}

void SymbolArea::showSymbol(const QImage& modules) {
  modules_ = modules;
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

// t pixels a module where it fits, else smaller, as large as fits.
QRectF SymbolArea::symbolPlace(bool& fits) const {
  const QRect inner = innerRect();
  const int W = inner.width(), H = inner.height();
  const int columns = modules_.width(), rows = modules_.height(), t = moduleSize_;
  const int x0 = std::max((W - columns * t) / 2, 2);
  const int y0 = std::max((H - rows * t) / 2, 7);
  fits = y0 + (rows + 1) * t <= H && x0 + columns * t <= W - 2;
  if (fits) return QRectF(x0, y0, columns * t, rows * t);
  const double scale = std::max(1.0 / std::max(columns, rows),
                                std::min(static_cast<double>(W - 4) / columns, static_cast<double>(H - 9) / rows));
  const double width = columns * scale, height = rows * scale;
  return QRectF((W - width) / 2, std::max((H - height) / 2, 7.0), width, height);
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
