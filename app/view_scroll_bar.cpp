/*
 * Keeps the view's range, page and position and sets the slider to match.
 */
#include "app/view_scroll_bar.h"

#include <algorithm>

CViewScrollBar::CViewScrollBar(Qt::Orientation orientation, int id, QWidget* parent)
    : QScrollBar(orientation, parent), m_nID(id) {
  setSingleStep(1);
}

int CViewScrollBar::GetScrollLimit() const {
  // With nMin 0, nMax 99 and nPage 10 the limit is 90.
  return std::max(m_info.nMin, m_info.nMax - std::max(m_info.nPage - 1, 0));
}

void CViewScrollBar::SetScrollInfo(const ScrollInfo& info, bool redraw) {
  m_info = info;
  m_info.nPos = std::clamp(info.nPos, info.nMin, GetScrollLimit());
  // A position set from code must not come back as valueChanged.
  const bool blocked = blockSignals(true);
  setRange(m_info.nMin, GetScrollLimit());
  setPageStep(std::max(m_info.nPage, 1));
  setValue(m_info.nPos);
  blockSignals(blocked);
  if (redraw) update();
}
