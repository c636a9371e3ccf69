#include "app/symbol_area.h"

#include <QPainter>

CSymbolArea::CSymbolArea(QWidget* parent) : QGroupBox(parent) {
  // Paints all of itself, so a repaint here never repaints the dialog below.
  setAttribute(Qt::WA_OpaquePaintEvent);
}

QRect CSymbolArea::InnerRect() const { return rect().adjusted(2, 7, -2, -2); }

QImage& CSymbolArea::Surface() {
  if (m_surface.size() != size()) {
    QImage resized(size(), QImage::Format_RGB32);
    resized.fill(palette().color(QPalette::Window));
    QPainter painter(&resized);
    painter.drawImage(0, 0, m_surface);
    m_surface = std::move(resized);
  }
  return m_surface;
}

void CSymbolArea::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  painter.drawImage(0, 0, Surface());
  // The flat frame around the inside.
  painter.setPen(palette().color(QPalette::Dark));
  painter.setBrush(Qt::NoBrush);
  painter.drawRect(rect().adjusted(0, 6, -1, -1));
}
