// SPDX-License-Identifier: Apache-2.0
#include "app/resources.h"

#include <QFile>
#include <QPainter>
#include <QSvgRenderer>

namespace {
// The finger tip in the hand's 32 x 32 picture.
constexpr QPoint kHandHotSpot(11, 2);
}  // namespace

QIcon AppIcon() { return QIcon(QStringLiteral(":/icons/barcode2d.svg")); }

QIcon ButtonIcon(const QString& name) {
  const QString path = QStringLiteral(":/icons/%1.svg").arg(name);
  // Tested first, so that an unknown name gives a null icon rather than one built on a path with
  // nothing behind it.
  return QFile::exists(path) ? QIcon(path) : QIcon();
}

QCursor HandCursor() {
  // The hot spot is counted in a 32 x 32 picture, so it holds only while kIconSize is 32.
  const QPixmap hand = QIcon(QStringLiteral(":/cursors/hand.svg")).pixmap(kIconSize, kIconSize);
  // Without a rendered picture the desktop's own pointing hand serves.
  return hand.isNull() ? QCursor(Qt::PointingHandCursor) : QCursor(hand, kHandHotSpot.x(), kHandHotSpot.y());
}

QPixmap LogoPixmap() {
  QSvgRenderer renderer(QStringLiteral(":/bitmaps/logo.svg"));
  if (!renderer.isValid()) return {};
  QPixmap pixmap(renderer.defaultSize());
  // A new pixmap's pixels are undefined until filled.
  pixmap.fill(Qt::transparent);
  QPainter painter(&pixmap);
  renderer.render(&painter);
  return pixmap;
}
