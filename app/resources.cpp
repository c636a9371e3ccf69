/*
 * Builds resource paths from a folder and an id and turns the SVG images there into Qt objects.
 */
#include "app/resources.h"

#include <QFile>
#include <QPainter>
#include <QSvgRenderer>

namespace {

// PathOf("icons", 5) gives ":/icons/5.svg".
QString PathOf(const char* folder, int id) { return QStringLiteral(":/%1/%2.svg").arg(folder).arg(id); }

struct CursorSpot {
  int id;
  int x, y;  // hot spot in the 32 x 32 image
};

// The hand's finger tip.
constexpr CursorSpot kCursorSpots[] = {{136, 11, 2}};

}  // namespace

QIcon LoadIconResource(int id) {
  const QString path = PathOf("icons", id);
  // Checked first because a QIcon made from a missing file need not be null.
  if (!QFile::exists(path)) return {};
  return QIcon(path);
}

QPixmap LoadBitmapResource(int id) {
  QSvgRenderer renderer(PathOf("bitmaps", id));
  if (!renderer.isValid()) return {};
  QPixmap pixmap(renderer.defaultSize());
  // A new pixmap has undefined content, which would show wherever the drawing leaves gaps.
  pixmap.fill(Qt::transparent);
  QPainter painter(&pixmap);
  renderer.render(&painter);
  return pixmap;
}

std::optional<QCursor> LoadCursorResource(int id) {
  // An id without a hot spot here yields no cursor, even if an image exists.
  for (const CursorSpot& spot : kCursorSpots) {
    if (spot.id != id) continue;
    const QIcon image(PathOf("cursors", id));
    const QPixmap pixmap = image.pixmap(kIconSize, kIconSize);
    if (pixmap.isNull()) return std::nullopt;
    return QCursor(pixmap, spot.x, spot.y);
  }
  return std::nullopt;
}
