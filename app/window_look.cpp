// SPDX-License-Identifier: Apache-2.0
#include "app/window_look.h"

namespace {
// Derives the program's colours from the palettes it is given. IsDarkPalette() decides for both
// the window and the hover caption, so the two change over together.
const QColor kLightGrey(0xDD, 0xDD, 0xDD);
const QColor kDarkBlue(0x00, 0x00, 0x8D);
}  // namespace

bool IsDarkPalette(const QPalette& palette) {
  // The two colours are compared with each other, not with a fixed level; equal lightness counts
  // as light.
  return palette.color(QPalette::Window).lightness() < palette.color(QPalette::WindowText).lightness();
}

QPalette WindowPalette(const QPalette& desktop) {
  if (IsDarkPalette(desktop)) return desktop;
  QPalette light = desktop;
  // Each group has its own colour; leaving one out would change the window's shade with its state,
  // such as on losing the focus.
  for (const QPalette::ColorGroup group : {QPalette::Active, QPalette::Inactive, QPalette::Disabled}) {
    light.setColor(group, QPalette::Window, kLightGrey);
  }
  return light;
}

QPalette TextBoxPalette(const QPalette& box, const QPalette& window, bool readOnly) {
  QPalette own = box;
  const QColor background = window.color(QPalette::Window);
  own.setColor(QPalette::Disabled, QPalette::Base, background);
  if (readOnly) {
    own.setColor(QPalette::Active, QPalette::Base, background);
    own.setColor(QPalette::Inactive, QPalette::Base, background);
  }
  return own;
}

QColor HoverTextColor(const QPalette& palette) {
  return IsDarkPalette(palette) ? palette.color(QPalette::Link).lighter(130) : kDarkBlue;
}
