/*
 * Draws a picture fitted to the widget and, over it, outlines that a timer removes.
 * PictureToWidget supplies the one mapping for both, so they stay aligned at every size.
 */
#include "app/still_view.h"

#include <QPainter>
#include <algorithm>

namespace {
const QColor kOutlineColor(0, 200, 0);
constexpr int kOutlineWidth = 3;
}  // namespace

CStillView::CStillView(QWidget* parent) : QLabel(parent) {
  m_outlineTimer.setSingleShot(true);
  connect(&m_outlineTimer, &QTimer::timeout, this, [this] {
    m_outlines.clear();
    update();
  });
}

void CStillView::SetPicture(const QImage& picture) {
  m_picture = picture;
  m_outlines.clear();
  // A timer left running has nothing more to clear.
  m_outlineTimer.stop();
  update();
}

void CStillView::ShowOutlines(std::vector<QPolygonF> outlines, int ms) {
  m_outlines = std::move(outlines);
  // Starting a running timer restarts it, so new outlines get their full time.
  m_outlineTimer.start(ms);
  update();
}

QTransform CStillView::PictureToWidget() const {
  if (m_picture.isNull() || width() <= 0 || height() <= 0) return {};
  // The smaller ratio fits both ways: 1280 x 720 in 640 x 480 gives 0.5, so dx = 0 and dy = (480 -
  // 360) / 2 = 60.
  const double scale = std::min(static_cast<double>(width()) / m_picture.width(),
                                static_cast<double>(height()) / m_picture.height());
  const double dx = (width() - m_picture.width() * scale) / 2;
  const double dy = (height() - m_picture.height() * scale) / 2;
  return QTransform(scale, 0, 0, scale, dx, dy);
}

// Fixed, so a new picture does not disturb the layout.
QSize CStillView::sizeHint() const { return {640, 480}; }

QSize CStillView::minimumSizeHint() const { return {160, 120}; }

void CStillView::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  painter.fillRect(rect(), palette().color(QPalette::Window));
  if (m_picture.isNull()) return;
  const QTransform map = PictureToWidget();
  painter.setRenderHint(QPainter::SmoothPixmapTransform);
  painter.drawImage(map.mapRect(QRectF(m_picture.rect())), m_picture);
  if (m_outlines.empty()) return;
  painter.setRenderHint(QPainter::Antialiasing);
  painter.setPen(QPen(kOutlineColor, kOutlineWidth));
  // The points are mapped, not the painter, so the pen stays three pixels wide at any scale.
  for (const QPolygonF& outline : m_outlines) painter.drawPolygon(map.map(outline));
}
