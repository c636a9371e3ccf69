// Icons, bitmaps and cursors compiled in from res/, looked up by resource id.
#pragma once

#include <QCursor>
#include <QIcon>
#include <QPixmap>
#include <optional>

inline constexpr int kIconSize = 32;

// Null icon / pixmap / nullopt when there is no such resource.
QIcon LoadIconResource(int id);
QPixmap LoadBitmapResource(int id);
std::optional<QCursor> LoadCursorResource(int id);
