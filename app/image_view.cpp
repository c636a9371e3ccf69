/*
 * Shows a window onto a bitmap at its original scale, moved by two scroll bars. A bar's action
 * passes through Scroll, which returns the new position; the handler stores it and repaints, and
 * paintEvent copies the part of the bitmap starting there. Ranges come from outside through
 * SetScrollRange, while OnSize decides from them which bars are visible.
 */
#include "app/image_view.h"

#include <QPainter>
#include <QResizeEvent>
#include <algorithm>

#include "app/colorref.h"

namespace {
constexpr COLORREF kViewBackground = 0xC0C0C0;
constexpr int kHorzBarId = 100;
constexpr int kVertBarId = 101;
}  // namespace

CImageView::CImageView(QWidget* parent)
    : QFrame(parent), m_HScroll(Qt::Horizontal, kHorzBarId, this), m_VScroll(Qt::Vertical, kVertBarId, this) {
  setFrameStyle(QFrame::StyledPanel | QFrame::Sunken);
  const ScrollInfo initial{0, 200, 20, 0};
  // Provisional places; OnSize moves both bars once the size is known.
  m_HScroll.setGeometry(0, 0, 100, kBarWidth);
  m_VScroll.setGeometry(0, 0, kBarWidth, 100);
  m_HScroll.SetScrollInfo(initial, false);
  m_VScroll.SetScrollInfo(initial, false);
  connect(&m_HScroll, &QAbstractSlider::actionTriggered, this, &CImageView::OnHScroll);
  connect(&m_VScroll, &QAbstractSlider::actionTriggered, this, &CImageView::OnVScroll);
}

// Scroll positions and ranges stay as they are.
void CImageView::SetBitmap(const QPixmap& bitmap) {
  m_hBitmap = bitmap;
  update();
}

// Any value other than SB_HORZ selects the vertical bar. Visibility is not reconsidered here, only
// in OnSize.
void CImageView::SetScrollRange(int bar, const ScrollInfo& info, bool redraw) {
  (bar == SB_HORZ ? m_HScroll : m_VScroll).SetScrollInfo(info, redraw);
}

void CImageView::resizeEvent(QResizeEvent* event) {
  QFrame::resizeEvent(event);
  const QSize client = contentsRect().size();
  OnSize(client.width(), client.height());
}

void CImageView::OnSize(int cx, int cy) {
  if (cx <= 0 || cy <= 0) return;
  // A maximum equal to the width already counts as too large: with cx = 640, 640 shows the bar and
  // 639 hides it.
  const bool wantH = m_HScroll.GetRangeMax() >= cx;
  const bool wantV = m_VScroll.GetRangeMax() >= cy;
  // isVisibleTo answers even while the window itself is hidden; isVisible would be false then, and
  // an unwanted bar would not get hidden.
  if (wantH != m_HScroll.isVisibleTo(this)) m_HScroll.setVisible(wantH);
  if (wantV != m_VScroll.isVisibleTo(this)) m_VScroll.setVisible(wantV);
  const QPoint origin = contentsRect().topLeft();
  // Each bar stops short of the corner where they meet: in 400 x 300 the horizontal one is 383
  // wide at y = 283.
  m_HScroll.setGeometry(origin.x(), origin.y() + cy - kBarWidth, cx - kBarWidth, kBarWidth);
  m_VScroll.setGeometry(origin.x() + cx - kBarWidth, origin.y(), kBarWidth, cy - kBarWidth);
}

// One pixel per arrow click, the thumb where it is dragged; page clicks and
// the rest leave the position. Never below 0 nor past the limit.
int CImageView::Scroll(CViewScrollBar& bar, int action, int position) {
  switch (action) {
    case QAbstractSlider::SliderSingleStepSub:
      position = std::max(position - 1, 0);
      break;
    case QAbstractSlider::SliderSingleStepAdd:
      position = std::min(position + 1, bar.GetScrollLimit());
      break;
    case QAbstractSlider::SliderMove:
      position = std::clamp(bar.sliderPosition(), 0, bar.GetScrollLimit());
      break;
    default:
      break;
  }
  // Qt has already moved the slider for this action but not yet its value, so setting it here
  // overrides the move; this is what cancels page clicks.
  bar.setSliderPosition(position);
  return position;
}

void CImageView::OnHScroll(int action) {
  m_nHPos = Scroll(m_HScroll, action, m_nHPos);
  update();
}

void CImageView::OnVScroll(int action) {
  m_nVPos = Scroll(m_VScroll, action, m_nVPos);
  update();
}

void CImageView::paintEvent(QPaintEvent* event) {
  if (m_hBitmap.isNull()) {
    QFrame::paintEvent(event);
    return;
  }
  QPainter painter(this);
  const QRect client = contentsRect();
  painter.fillRect(client, ColorFromRef(kViewBackground));
  // The bars' strips are left out even when the bars are hidden. Source and target have the same
  // size, so nothing is scaled.
  const QRect target(client.topLeft(), QSize(client.width() - kBarWidth, client.height() - kBarWidth));
  painter.drawPixmap(target, m_hBitmap, QRect(QPoint(m_nHPos, m_nVPos), target.size()));
  // Ended first because the base class opens its own painter on this widget.
  painter.end();
  QFrame::paintEvent(event);  // the frame over it
}
