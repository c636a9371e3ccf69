// SPDX-License-Identifier: Apache-2.0
#include "app/window_placement.h"

#include <QGuiApplication>
#include <QScreen>
#include <QWidget>
#include <algorithm>

bool FitsTheScreens(const QWidget& window) {
  const QRect placed = window.frameGeometry();
  for (const QScreen* screen : QGuiApplication::screens()) {
    const QRect available = screen->availableGeometry();
    if (placed.width() <= available.width() && placed.height() <= available.height() && available.intersects(placed))
      return true;
  }
  return false;
}

void PlaceWithin(QWidget& window, const QRect& available) {
  // The frame is known once the window system has one for the window; until
  // then it counts as nothing.
  const QSize frame = window.frameGeometry().size() - window.size();
  window.resize(window.size().boundedTo(available.size() - frame).expandedTo(window.minimumSizeHint()));
  const QSize whole = window.size() + frame;
  // A window's position is its frame's.
  window.move(available.left() + std::max(0, (available.width() - whole.width()) / 2),
              available.top() + std::max(0, (available.height() - whole.height()) / 2));
}
