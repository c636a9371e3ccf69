// SPDX-License-Identifier: Apache-2.0
#include "app/still_view.h"

#include <QPainter>
#include <algorithm>

namespace {
// Paints one picture and, over it, outlines kept in that picture's own pixels. Both are mapped by
// pictureToWidget() at paint time, so they stay aligned at any widget size. A new picture drops
// the outlines, so setPicture() has to come before showOutlines().
const QColor kOutlineColor(0, 200, 0);
constexpr int kOutlineWidth = 3;
}  // namespace

StillView::StillView(QWidget* parent) : QWidget(parent) {
  outlineTimer_.setSingleShot(true);
  connect(&outlineTimer_, &QTimer::timeout, this, [this] {
    outlines_.clear();
    update();
  });
}

void StillView::setPicture(const QImage& picture) {
  picture_ = picture;
  outlines_.clear();
  outlineTimer_.stop();
  update();
}

void StillView::showOutlines(std::vector<QPolygonF> outlines, int ms) {
  outlines_ = std::move(outlines);
  outlineTimer_.start(ms);
  update();
}

QTransform StillView::pictureToWidget() const {
  if (picture_.isNull() || width() <= 0 || height() <= 0) return {};
  // The smaller ratio, so that both sides fit: 1000 x 500 in 640 x 480 gives min(0.64, 0.96) =
  // 0.64, a picture of 640 x 320 with 80 pixels free above and below.
  const double scale =
      std::min(static_cast<double>(width()) / picture_.width(), static_cast<double>(height()) / picture_.height());
  const double dx = (width() - picture_.width() * scale) / 2;
  const double dy = (height() - picture_.height() * scale) / 2;
  return QTransform(scale, 0, 0, scale, dx, dy);
}

QSize StillView::sizeHint() const { return {640, 480}; }

QSize StillView::minimumSizeHint() const { return {160, 120}; }

void StillView::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  painter.fillRect(rect(), palette().color(QPalette::Window));
  if (picture_.isNull()) return;
  const QTransform map = pictureToWidget();
  painter.setRenderHint(QPainter::SmoothPixmapTransform);
  painter.drawImage(map.mapRect(QRectF(picture_.rect())), picture_);
  if (outlines_.empty()) return;
  painter.setRenderHint(QPainter::Antialiasing);
  // The polygons are mapped, not the painter, so the pen keeps its width at any scale.
  painter.setPen(QPen(kOutlineColor, kOutlineWidth));
  for (const QPolygonF& outline : outlines_) painter.drawPolygon(map.map(outline));
}
