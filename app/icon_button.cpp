// SPDX-License-Identifier: Apache-2.0
#include "app/icon_button.h"

#include <QApplication>
#include <QMouseEvent>
#include <QPainter>

#include "app/resources.h"
#include "app/window_look.h"

namespace {

constexpr int kMargin = 3;  // between edge, icon and text
const QPoint kPressedOffset(1, 1);

// The dark parts of an image in one colour: the raw material of the
// embossed (disabled) look.
QImage Silhouette(const QImage& source, const QColor& color) {
  // Gives one 32-bit, non-premultiplied value per pixel, which the QRgb access below depends on.
  QImage image = source.convertToFormat(QImage::Format_ARGB32);
  for (int y = 0; y < image.height(); ++y) {
    auto* line = reinterpret_cast<QRgb*>(image.scanLine(y));
    for (int x = 0; x < image.width(); ++x) {
      const QRgb p = line[x];
      // At least half opaque and darker than light grey: an opaque grey of 128 is kept, white at
      // 255 becomes transparent.
      const bool dark = qAlpha(p) >= 128 && qGray(p) < 192;
      line[x] = dark ? color.rgb() : qRgba(0, 0, 0, 0);
    }
  }
  return image;
}

// Highlight one pixel down-right, then shadow on top.
void DrawEmbossedImage(QPainter& painter, QPoint at, const QImage& image, const QPalette& palette) {
  // The highlight must come first; drawn second, it would cover parts of the shadow image.
  painter.drawImage(at + QPoint(1, 1), Silhouette(image, palette.color(QPalette::Light)));
  painter.drawImage(at, Silhouette(image, palette.color(QPalette::Dark)));
}

// Two passes as for the image, with the same flags in both so that the lines wrap alike and the
// copies stay exactly one pixel apart.
void DrawEmbossedText(QPainter& painter, const QRect& area, int flags, const QString& text, const QPalette& palette) {
  painter.setPen(palette.color(QPalette::Light));
  painter.drawText(area.translated(1, 1), flags, text);
  painter.setPen(palette.color(QPalette::Dark));
  painter.drawText(area, flags, text);
}

}  // namespace

IconButton::IconButton(const QString& text, const QIcon& idleIcon, const QIcon& hoverIcon, QWidget* parent)
    : QPushButton(text, parent), idleIcon_(idleIcon), hoverIcon_(hoverIcon.isNull() ? idleIcon : hoverIcon) {
  setMouseTracking(true);  // hover tracking needs moves without a pressed button
  setAutoDefault(false);
  setCursor(HandCursor());
  // A click leaves the focus here, as on any push button.
  connect(this, &QAbstractButton::clicked, this, [this] { setFocus(Qt::MouseFocusReason); });
}

QColor IconButton::backgroundColor() const { return palette().color(QPalette::Window); }

QColor IconButton::hoverTextColor() const { return HoverTextColor(palette()); }

void IconButton::setHovered(bool on) {
  if (hovered_ == on) return;
  hovered_ = on;
  update();
}

void IconButton::mouseMoveEvent(QMouseEvent* event) {
  QPushButton::mouseMoveEvent(event);
  if ((event->buttons() & Qt::LeftButton) && !hovered_) return;
  const QWidget* under = QApplication::widgetAt(event->globalPosition().toPoint());
  setHovered(under == this && QApplication::activeWindow() != nullptr);
}

// A double click is one more press, so two quick clicks are two clicks.
void IconButton::mouseDoubleClickEvent(QMouseEvent* event) { QPushButton::mousePressEvent(event); }

void IconButton::leaveEvent(QEvent* event) {
  QPushButton::leaveEvent(event);
  setHovered(false);
}

void IconButton::focusOutEvent(QFocusEvent* event) {
  QPushButton::focusOutEvent(event);
  setHovered(false);
}

void IconButton::changeEvent(QEvent* event) {
  QPushButton::changeEvent(event);
  if (event->type() == QEvent::ActivationChange && !isActiveWindow()) setHovered(false);
  if (event->type() == QEvent::EnabledChange && !isEnabled()) setHovered(false);
}

// Returns the rectangle the icon took (empty without an icon).
QRect IconButton::drawIcon(QPainter& painter) const {
  const QIcon& icon = hovered_ || isDown() ? hoverIcon_ : idleIcon_;
  if (icon.isNull()) return {};
  const QRect r = rect();
  QPoint at(text().isEmpty() ? r.left() + (r.width() - kIconSize) / 2 : r.left() + kMargin,
            r.top() + (r.height() - kIconSize) / 2);
  if (isDown()) at += kPressedOffset;
  const QImage image = icon.pixmap(kIconSize, kIconSize).toImage();
  if (isEnabled()) {
    painter.drawImage(at, image);
  } else {
    DrawEmbossedImage(painter, at, image, palette());
  }
  return QRect(at, QSize(kIconSize, kIconSize));
}

void IconButton::drawCaption(QPainter& painter, QRect area) const {
  if (text().isEmpty()) return;
  if (isDown()) area.translate(kPressedOffset);
  const int flags = Qt::AlignCenter | Qt::TextWordWrap | Qt::TextShowMnemonic;
  if (!isEnabled()) {
    DrawEmbossedText(painter, area, flags, text(), palette());
    return;
  }
  painter.setPen(hovered_ || isDown() ? hoverTextColor() : palette().color(QPalette::ButtonText));
  painter.drawText(area, flags, text());
}

// Room for the icon, the caption on one line and the margins between them.
QSize IconButton::sizeHint() const {
  const QSize caption = fontMetrics().size(Qt::TextSingleLine | Qt::TextShowMnemonic, text());
  const int icon = idleIcon_.isNull() ? 0 : kIconSize + kMargin;
  return {kMargin + icon + caption.width() + 3 * kMargin, std::max(kIconSize, caption.height()) + 2 * kMargin};
}

QSize IconButton::minimumSizeHint() const { return sizeHint(); }

void IconButton::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  const QRect r = rect();
  painter.fillRect(r, backgroundColor());
  const QRect icon = drawIcon(painter);
  QRect captionArea = r.adjusted(kMargin, 0, -kMargin, 0);
  if (!icon.isNull()) captionArea.setLeft(icon.right() + 1 + kMargin - (isDown() ? kPressedOffset.x() : 0));
  drawCaption(painter, captionArea);
  // The focus shows only when the keyboard brought it, so that a keyboard
  // user sees where Space will go.
  if (hasFocus() && window()->testAttribute(Qt::WA_KeyboardFocusChange)) {
    painter.setPen(QPen(palette().color(QPalette::WindowText), 1, Qt::DotLine));
    painter.drawRect(r.adjusted(kMargin, kMargin, -kMargin - 1, -kMargin - 1));
  }
}
