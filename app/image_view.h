// The scrolling window in which the dialog shows a still picture larger than
// the picture area: one bitmap and two scroll bars of its own.
#pragma once

#include <QFrame>
#include <QPixmap>

#include "app/view_scroll_bar.h"

class CImageView : public QFrame {
  Q_OBJECT
 public:
  static constexpr int kBarWidth = 17;
  static constexpr int SB_HORZ = 0;
  static constexpr int SB_VERT = 1;

  explicit CImageView(QWidget* parent = nullptr);

  // Replaces (and releases) the bitmap shown; repaints.
  void SetBitmap(const QPixmap& bitmap);
  void SetScrollRange(int bar, const ScrollInfo& info, bool redraw);

  void OnSize(int cx, int cy);
  void OnHScroll(int action);
  void OnVScroll(int action);

  int GetHPos() const { return m_nHPos; }
  int GetVPos() const { return m_nVPos; }
  CViewScrollBar& HorizontalBar() { return m_HScroll; }
  CViewScrollBar& VerticalBar() { return m_VScroll; }

 protected:
  void paintEvent(QPaintEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;

 private:
  static int Scroll(CViewScrollBar& bar, int action, int position);

  CViewScrollBar m_HScroll;
  CViewScrollBar m_VScroll;
  QPixmap m_hBitmap;
  int m_nHPos = 0;
  int m_nVPos = 0;
};
