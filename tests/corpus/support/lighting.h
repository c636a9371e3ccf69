// SPDX-License-Identifier: Apache-2.0
// Uneven light over a picture: the factor the scene's colours are multiplied
// by at each pixel.
#pragma once

namespace corpus {

struct Lighting {
  enum class Kind { Even, Gradient, ShadowBand, Spotlight, Vignette };
  Kind kind = Kind::Even;
  double level = 1;       // the factor where the light is full
  double low = 1;         // the factor at its weakest (gradient's far end, shadow, spot's rim, corners)
  double angle = 0;       // radians: the gradient's direction, the band's normal
  double x = 0, y = 0;    // the spot's centre, the band's middle (pixels)
  double reach = 1;       // the spot's radius, the band's half-width (pixels)
  double softness = 1;    // the band's edge width (pixels)
};

// The factor at pixel (x, y) of a width x height picture.
double Illumination(const Lighting& l, double x, double y, int width, int height);

}  // namespace corpus
