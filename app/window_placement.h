// SPDX-License-Identifier: Apache-2.0
// Where the main window goes on the screens: within the room they leave
// free, title bar included.
#pragma once

class QRect;
class QWidget;

// Whether the window as placed lies on one of the screens and fits it.
bool FitsTheScreens(const QWidget& window);

// The window, frame included, no larger than available and centred in it;
// one that cannot shrink so far keeps its title bar at available's top.
void PlaceWithin(QWidget& window, const QRect& available);
