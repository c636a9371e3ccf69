// SPDX-License-Identifier: Apache-2.0
#include "support/lighting.h"

#include <algorithm>
#include <cmath>

namespace corpus {

double Illumination(const Lighting& l, double x, double y, int width, int height) {
  if (l.kind == Lighting::Kind::Even) return l.level;
  const double ca = std::cos(l.angle), sa = std::sin(l.angle);
  switch (l.kind) {
    case Lighting::Kind::Even: return l.level;
    case Lighting::Kind::Gradient: {
      // From full at one side of the picture to low at the other, along angle.
      const double reach = std::abs(ca) * width + std::abs(sa) * height;
      const double t = ((x - width / 2.0) * ca + (y - height / 2.0) * sa) / reach + 0.5;
      return l.level + (l.low - l.level) * std::clamp(t, 0.0, 1.0);
    }
    case Lighting::Kind::ShadowBand: {
      // An object's shadow: a straight band with soft edges.
      const double d = std::abs((x - l.x) * ca + (y - l.y) * sa) - l.reach;
      const double inside = std::clamp(0.5 - d / l.softness, 0.0, 1.0);
      return l.level + (l.low - l.level) * inside;
    }
    case Lighting::Kind::Spotlight: {
      const double r = std::hypot(x - l.x, y - l.y) / l.reach;
      return l.low + (l.level - l.low) * std::exp(-r * r);
    }
    case Lighting::Kind::Vignette: {
      // A lens's fall-off, cos^4 of the angle off axis, low in the corners.
      const double r = std::hypot(x - width / 2.0, y - height / 2.0) / std::hypot(width / 2.0, height / 2.0);
      const double k = std::sqrt(1.0 / std::pow(l.low / l.level, 0.5) - 1.0);  // cos^4 = low/level at r = 1
      const double c2 = 1.0 / (1.0 + k * k * r * r);
      return l.level * c2 * c2;
    }
  }
  return l.level;
}

}  // namespace corpus
