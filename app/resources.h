// SPDX-License-Identifier: Apache-2.0
// The pictures compiled in from res/: the program's icon, the buttons'
// icons, the hand cursor and the About box's logo.
#pragma once

#include <QCursor>
#include <QIcon>
#include <QPixmap>
#include <QString>

inline constexpr int kIconSize = 32;

QIcon AppIcon();
// A button's icon by its name in res/icons ("start", "start-hover", ...);
// a null icon when there is none of that name.
QIcon ButtonIcon(const QString& name);
// The pointing hand, its hot spot at the finger tip.
QCursor HandCursor();
QPixmap LogoPixmap();
