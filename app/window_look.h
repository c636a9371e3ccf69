// SPDX-License-Identifier: Apache-2.0
// The window's colours. On a light desktop the program wears its own light
// grey, as it always has; on a dark one it takes the desktop's palette.
#pragma once

#include <QColor>
#include <QPalette>

// Whether a palette is a dark theme's: light text on a dark window.
bool IsDarkPalette(const QPalette& palette);

// The window's palette for the desktop's.
QPalette WindowPalette(const QPalette& desktop);

// A read-only text box wears the window's colour, so that it does not look
// like a place to type in; so does any text box while it is disabled.
QPalette TextBoxPalette(const QPalette& box, const QPalette& window, bool readOnly);

// The caption colour of an icon button under the pointer.
QColor HoverTextColor(const QPalette& palette);
