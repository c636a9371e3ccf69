// Dialog units to pixels, computed from the dialog font as the Windows dialog
// manager does: a horizontal unit is a quarter of the average character
// width, a vertical unit an eighth of the character height.
//
// The character height is taken as the font's em in pixels. For the
// templates' face, 9-point 宋体, that is what Windows measures (12 pixels at
// 96 dpi: its ascent and descent add up to the em); stand-in faces often
// carry a taller descent, which would stretch the templates out of shape.
#pragma once

#include <QFont>
#include <QRect>

#include "res/dialog_template.h"

struct DialogBaseUnits {
  int cx;  // average character width in pixels
  int cy;  // character height (em) in pixels
};

// The template's font; a face that is not installed falls back to an
// installed font for the same script, then to the application font.
QFont ResolveDialogFont(const char* face, int pointSize);

DialogBaseUnits GetDialogBaseUnits(const QFont& font);

// a * b / c rounded to the nearest integer, halves away from zero.
int MulDiv(int a, int b, int c);

QRect MapDialogRect(const DluRect& rect, DialogBaseUnits units);
QSize MapDialogSize(int cx, int cy, DialogBaseUnits units);
