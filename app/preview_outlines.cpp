// SPDX-License-Identifier: Apache-2.0
#include "app/preview_outlines.h"

#include <QEvent>
#include <QPainter>

#include "capture/preview_painter.h"

namespace {
// Draws the latest symbol outlines over a preview, as a child widget that lets the mouse through.
// show() stores the polygons with the size of the frame they were measured in and starts a
// one-shot timer, whose end calls clear(). The mapping to the widget is worked out at each paint,
// so the outlines follow the fitted picture when the preview changes size.
const QColor kOutlineColor(0, 200, 0);
constexpr int kOutlineWidth = 3;
}  // namespace

PreviewOutlines::PreviewOutlines(QWidget* preview) : QWidget(preview) {
  setObjectName(QStringLiteral("previewOutlines"));
  setAttribute(Qt::WA_TransparentForMouseEvents);
  setAttribute(Qt::WA_NoSystemBackground);
  // A child does not follow its parent's size by itself; the filter catches the preview's resizes.
  preview->installEventFilter(this);
  setGeometry(preview->rect());
  standTimer_.setSingleShot(true);
  connect(&standTimer_, &QTimer::timeout, this, &PreviewOutlines::clear);
}

void PreviewOutlines::show(std::vector<QPolygonF> outlines, QSize frameSize) {
  outlines_ = std::move(outlines);
  frameSize_ = frameSize;
  // Starting a running timer begins it anew, so new outlines get their full time.
  standTimer_.start(kStandMs);
  update();
}

void PreviewOutlines::clear() {
  outlines_.clear();
  standTimer_.stop();
  update();
}

// As the preview painter fits the frame.
QTransform PreviewOutlines::frameToWidget() const {
  // An empty size would divide by zero below; the identity stands in.
  if (frameSize_.isEmpty()) return {};
  const QRect fitted = FitWithin(frameSize_, rect());
  // A 1280 x 720 frame fitted as 640 x 360 at (0, 60) takes pixel (640, 360) to (320, 240).
  return QTransform(static_cast<double>(fitted.width()) / frameSize_.width(), 0, 0,
                    static_cast<double>(fitted.height()) / frameSize_.height(), fitted.x(), fitted.y());
}

bool PreviewOutlines::eventFilter(QObject* watched, QEvent* event) {
  if (watched == parent() && event->type() == QEvent::Resize) setGeometry(parentWidget()->rect());
  return QWidget::eventFilter(watched, event);
}

void PreviewOutlines::paintEvent(QPaintEvent*) {
  if (outlines_.empty()) return;
  QPainter painter(this);
  painter.setRenderHint(QPainter::Antialiasing);
  painter.setPen(QPen(kOutlineColor, kOutlineWidth));
  const QTransform map = frameToWidget();
  for (const QPolygonF& outline : outlines_) painter.drawPolygon(map.map(outline));
}
