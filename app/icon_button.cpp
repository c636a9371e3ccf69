/*
 * Paints the whole button itself from a few state flags, while QPushButton still handles presses
 * and clicks. Mouse, focus, activation and enabling events maintain the hover flag and ask for a
 * repaint when it changes. paintEvent refreshes the pressed, focused and disabled flags first,
 * then draws background, edge, icon, caption and focus mark in that order, each over the last. The
 * drawing helpers are const and read those flags, so they rely on paintEvent having set them.
 */
#include "app/icon_button.h"

#include <QApplication>
#include <QMouseEvent>
#include <QPainter>
#include <QPalette>

#include "app/resources.h"
#include "res/dialog_template.h"

namespace {

constexpr int kMargin = 3;  // between edge, icon and text

// The dark parts of an image in one colour: the raw material of the embossed
// (disabled) look.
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

// Highlight one pixel down-right, then shadow on top: the system's disabled style.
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

// A 3-D edge: raised draws light at the top-left and dark at the bottom-right.
void DrawEdgeLines(QPainter& painter, const QRect& r, const QColor& topLeft, const QColor& bottomRight) {
  painter.setPen(topLeft);
  painter.drawLine(r.topLeft(), r.topRight());
  painter.drawLine(r.topLeft(), r.bottomLeft());
  // Drawn second, so the bottom-left and top-right corners, shared by both pairs of lines, take
  // this colour.
  painter.setPen(bottomRight);
  painter.drawLine(r.bottomLeft(), r.bottomRight());
  painter.drawLine(r.topRight(), r.bottomRight());
}

}  // namespace

CIconButton::CIconButton(QWidget* parent) : QPushButton(parent) {
  setMouseTracking(true);  // hover tracking needs moves without a pressed button
  SetDefaultColors(false);
  connect(this, &QAbstractButton::clicked, this, &CIconButton::OnClicked);
}

void CIconButton::PreSubclassWindow() {
  // A property that was not set reads as 0, which means not a default button, so the property has
  // to be in place before this call.
  const uint style = property("templateStyle").toUInt();
  m_bIsDefault = (style & kStyleDefault) != 0;
  m_nTypeStyle = m_bIsDefault ? 1 : 0;
  update();
}

void CIconButton::SetIcons(int hoverIcon, int idleIcon) {
  const int ids[2] = {hoverIcon, idleIcon};
  // Both slots are replaced on each call. An id of 0 or a failed load leaves an empty slot with
  // size 0, and DrawTheIcon uses slot 0 when the idle slot is empty.
  for (int i = 0; i < 2; ++i) {
    IconInfo info;
    if (ids[i] != 0) {
      info.hIcon = LoadIconResource(ids[i]);
      if (!info.hIcon.isNull()) info.dwWidth = info.dwHeight = kIconSize;
    }
    m_csIcons[i] = info;
  }
  update();
}

void CIconButton::SetBorderDrawn(bool on, bool repaint) {
  m_bDrawBorder = on;
  if (repaint) update();
}

int CIconButton::SetHoverCursor(int cursorId, bool repaint) {
  // The old cursor goes first, so after a failed load the button has no cursor of its own rather
  // than the previous one.
  m_hCursor.reset();
  unsetCursor();
  if (cursorId != 0) {
    m_hCursor = LoadCursorResource(cursorId);
    if (!m_hCursor) return BTNST_INVALIDRESOURCE;
    setCursor(*m_hCursor);
  }
  if (repaint) update();
  return BTNST_OK;
}

int CIconButton::SetStateColor(int index, COLORREF color, bool repaint) {
  if (index < 0 || index >= BTNST_MAX_COLORS) return BTNST_INVALIDINDEX;
  m_crColors[index] = color;
  if (repaint) update();
  return BTNST_OK;
}

void CIconButton::SetTooltip(const QString& text, bool activate) {
  m_strTooltip = text;
  m_bTooltipActive = activate;
  setToolTip(activate ? text : QString());
}

// Fills all six state colours from the application palette, replacing what SetStateColor stored.
// It runs at construction and again whenever event() sees a palette or theme change.
void CIconButton::SetDefaultColors(bool repaint) {
  const QPalette palette = QApplication::palette();
  const COLORREF face = RefFromColor(palette.color(QPalette::Button));
  const COLORREF text = RefFromColor(palette.color(QPalette::ButtonText));
  // Even indices are backgrounds and odd ones text, so steps of two fill the pairs 0/1, 2/3 and
  // 4/5.
  for (int i = 0; i < BTNST_MAX_COLORS; i += 2) {
    m_crColors[i] = face;
    m_crColors[i + 1] = text;
  }
  if (repaint) update();
}

void CIconButton::OnClicked() { setFocus(Qt::MouseFocusReason); }

void CIconButton::CancelHover() {
  // Several events may end the same hover; only the first one costs a repaint.
  if (!m_bMouseOnButton) return;
  m_bMouseOnButton = false;
  update();
}

void CIconButton::mouseMoveEvent(QMouseEvent* event) {
  QPushButton::mouseMoveEvent(event);
  if (!m_bIsFlat) return;
  // A press dragged off the button ends the hover. Dragging back with the button still held does
  // not restart it; a move after the release does.
  if ((event->buttons() & Qt::LeftButton) && !m_bMouseOnButton) return;
  // During a press Qt keeps sending moves here even when the pointer is elsewhere, so the widget
  // under the pointer has to be looked up. Without an active window of this application there is
  // no hover either.
  const QWidget* under = QApplication::widgetAt(event->globalPosition().toPoint());
  if (under == this && QApplication::activeWindow() != nullptr) {
    if (!m_bMouseOnButton) {
      m_bMouseOnButton = true;
      update();  // the leave event ends it again
    }
  } else {
    CancelHover();
  }
}

// A double click is one more press, so two quick clicks are two clicks.
void CIconButton::mouseDoubleClickEvent(QMouseEvent* event) { QPushButton::mousePressEvent(event); }

void CIconButton::leaveEvent(QEvent* event) {
  QPushButton::leaveEvent(event);
  CancelHover();
}

void CIconButton::focusOutEvent(QFocusEvent* event) {
  QPushButton::focusOutEvent(event);
  CancelHover();
}

void CIconButton::changeEvent(QEvent* event) {
  QPushButton::changeEvent(event);
  // Losing the window's activation ends the hover even if the pointer stays where it is.
  if (event->type() == QEvent::ActivationChange && !isActiveWindow()) CancelHover();
  // Qt itself moves the focus on when a focused widget is disabled.
  if (event->type() == QEvent::EnabledChange && !isEnabled()) CancelHover();
}

bool CIconButton::event(QEvent* event) {
  if (event->type() == QEvent::ApplicationPaletteChange || event->type() == QEvent::ThemeChange) {
    SetDefaultColors(true);
  }
  return QPushButton::event(event);
}

void CIconButton::DrawBackground(QPainter& painter, const QRect& rect) const {
  QRect area = rect;
  if (!m_bIsFlat && (m_bIsFocused || m_bIsDefault)) {
    painter.setPen(Qt::black);
    painter.setBrush(Qt::NoBrush);
    // A one-pixel outline reaches one pixel beyond the rectangle's size, hence the -1. The area
    // then shrinks on all sides so that the fill below leaves the frame visible.
    painter.drawRect(area.adjusted(0, 0, -1, -1));
    area.adjust(1, 1, -1, -1);
  }
  COLORREF color = m_crColors[BTNST_COLOR_BK_OUT];
  // Hover and press win over focus, the same precedence DrawTheText uses, so background and text
  // colours stay a matching pair.
  if (m_bMouseOnButton || m_bIsPressed) {
    color = m_crColors[BTNST_COLOR_BK_IN];
  } else if (m_bIsFocused) {
    color = m_crColors[BTNST_COLOR_BK_FOCUS];
  }
  painter.fillRect(area, ColorFromRef(color));
}

void CIconButton::DrawEdge(QPainter& painter, const QRect& rect) const {
  const QPalette p = palette();
  const QRect outer = rect.adjusted(0, 0, -1, -1);
  const QRect inner = outer.adjusted(1, 1, -1, -1);
  // Pressed swaps light and dark so the button looks sunken. A flat button has a single line, and
  // only while pressed or hovered with its border switched on; a raised one always has two.
  if (m_bIsPressed) {
    if (!m_bIsFlat) {
      DrawEdgeLines(painter, outer, p.color(QPalette::Dark), p.color(QPalette::Light));
      DrawEdgeLines(painter, inner, p.color(QPalette::Shadow), p.color(QPalette::Midlight));
    } else if (m_bDrawBorder) {
      DrawEdgeLines(painter, outer, p.color(QPalette::Dark), p.color(QPalette::Light));
    }
    return;
  }
  if (!m_bIsFlat) {
    DrawEdgeLines(painter, outer, p.color(QPalette::Light), p.color(QPalette::Shadow));
    DrawEdgeLines(painter, inner, p.color(QPalette::Midlight), p.color(QPalette::Dark));
  } else if (m_bDrawBorder && m_bMouseOnButton) {
    DrawEdgeLines(painter, outer, p.color(QPalette::Light), p.color(QPalette::Dark));
  }
}

// Returns the rectangle the icon took (empty without an icon).
QRect CIconButton::DrawTheIcon(QPainter& painter, const QRect& rect) const {
  // The idle icon needs all three: not pressed, no hover and a filled slot 1. Otherwise slot 0 is
  // drawn.
  const bool idle = !m_bIsPressed && !m_bMouseOnButton && !m_csIcons[1].hIcon.isNull();
  const IconInfo& icon = idle ? m_csIcons[1] : m_csIcons[0];
  if (icon.hIcon.isNull()) return {};
  QPoint at;
  // Centred vertically: a height of 40 leaves (40 - 32) / 2 = 4 pixels above the icon.
  // Horizontally it is centred only when there is no caption.
  at.setY(rect.top() + (rect.height() - icon.dwHeight) / 2);
  if (text().isEmpty()) {
    at.setX(rect.left() + (rect.width() - icon.dwWidth) / 2);
  } else {
    at.setX(rect.left() + kMargin);
  }
  if (m_bIsPressed) at += m_ptPressedOffset;
  const QImage image = icon.hIcon.pixmap(icon.dwWidth, icon.dwHeight).toImage();
  if (m_bIsDisabled) {
    DrawEmbossedImage(painter, at, image, palette());
  } else {
    painter.drawImage(at, image);
  }
  // Includes the pressed offset, which paintEvent takes out again when it places the caption.
  return QRect(at, QSize(icon.dwWidth, icon.dwHeight));
}

void CIconButton::DrawTheText(QPainter& painter, const QRect& textArea) const {
  if (text().isEmpty()) return;
  QRect area = textArea;
  if (m_bIsPressed) area.translate(m_ptPressedOffset);
  const int flags = Qt::AlignCenter | Qt::TextWordWrap;
  // The embossed look ignores the state colours, so a disabled button shows no hover or focus
  // colour in its text.
  if (m_bIsDisabled) {
    DrawEmbossedText(painter, area, flags, text(), palette());
    return;
  }
  COLORREF color = m_crColors[BTNST_COLOR_FG_OUT];
  if (m_bMouseOnButton || m_bIsPressed) {
    color = m_crColors[BTNST_COLOR_FG_IN];
  } else if (m_bIsFocused) {
    color = m_crColors[BTNST_COLOR_FG_FOCUS];
  }
  painter.setPen(ColorFromRef(color));
  painter.drawText(area, flags, text());
}

// Room for the icon, the caption on one line and the margins between them.
QSize CIconButton::sizeHint() const {
  const QSize text = fontMetrics().size(Qt::TextSingleLine, this->text());
  // One icon in either slot reserves the room, so the hint does not change with hover. A caption
  // 50 wide and 16 high gives 3 + 35 + 50 + 9 = 97 by 32 + 6 = 38, and 62 by 38 without an icon.
  const int icon = m_csIcons[1].hIcon.isNull() && m_csIcons[0].hIcon.isNull() ? 0 : kIconSize + kMargin;
  return {kMargin + icon + text.width() + 3 * kMargin, std::max(kIconSize, text.height()) + 2 * kMargin};
}

// Equal to the preferred size, so a layout does not squeeze the caption.
QSize CIconButton::minimumSizeHint() const { return sizeHint(); }

void CIconButton::paintEvent(QPaintEvent*) {
  // Read once per paint so that all the drawing steps agree on the state.
  m_bIsPressed = isDown();
  m_bIsFocused = hasFocus();
  m_bIsDisabled = !isEnabled();
  QPainter painter(this);
  const QRect r = rect();
  DrawBackground(painter, r);
  DrawEdge(painter, r);
  const QRect icon = DrawTheIcon(painter, r);
  QRect textArea = r.adjusted(kMargin, 0, -kMargin, 0);
  // Taking the offset out keeps the caption from shifting twice, since DrawTheText adds it as
  // well. An icon at x = 3 ends at 34 and the text starts at 38; pressed, it ends at 35 and 35 + 1
  // + 3 - 1 is 38 again.
  if (!icon.isNull()) textArea.setLeft(icon.right() + 1 + kMargin - (m_bIsPressed ? m_ptPressedOffset.x() : 0));
  DrawTheText(painter, textArea);
  // A flat button shows its focus only when the keyboard brought it there,
  // so that a keyboard user sees where Space will go.
  const bool keyboardFocus = m_bIsFocused && window()->testAttribute(Qt::WA_KeyboardFocusChange);
  if ((!m_bIsFlat && m_bIsFocused) || keyboardFocus) {
    painter.setPen(QPen(palette().color(QPalette::WindowText), 1, Qt::DotLine));
    // The extra -1 allows for the outline's own pixel: at a width of 100 it covers 3 to 96,
    // leaving three pixels on either side.
    painter.drawRect(r.adjusted(kMargin, kMargin, -kMargin - 1, -kMargin - 1));
  }
}
