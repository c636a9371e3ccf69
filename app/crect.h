// A rectangle held as its four edges (right and bottom exclusive), the way the
// dialog's layout arithmetic is written.
#pragma once

#include <QRect>

struct CRect {
  int left = 0, top = 0, right = 0, bottom = 0;

  int Width() const { return right - left; }
  int Height() const { return bottom - top; }
  QRect ToQRect() const { return QRect(left, top, Width(), Height()); }
  static CRect FromQRect(const QRect& r) { return {r.left(), r.top(), r.left() + r.width(), r.top() + r.height()}; }
  friend bool operator==(const CRect&, const CRect&) = default;
};
