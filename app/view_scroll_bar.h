// A scroll bar of the picture view. It keeps the scroll information the way
// the view sets it (range, page, position) and answers the scroll limit.
#pragma once

#include <QScrollBar>

struct ScrollInfo {
  int nMin = 0;
  int nMax = 0;
  int nPage = 0;
  int nPos = 0;
};

class CViewScrollBar : public QScrollBar {
  Q_OBJECT
 public:
  CViewScrollBar(Qt::Orientation orientation, int id, QWidget* parent);

  int GetDlgCtrlID() const { return m_nID; }
  void SetScrollInfo(const ScrollInfo& info, bool redraw);
  const ScrollInfo& GetScrollInfo() const { return m_info; }
  // The largest position: the range maximum less the page, plus one.
  int GetScrollLimit() const;
  // Maximum of the range, as the view compares it with its size.
  int GetRangeMax() const { return m_info.nMax; }

 private:
  int m_nID;
  ScrollInfo m_info;
};
