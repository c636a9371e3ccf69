// SPDX-License-Identifier: Apache-2.0
#include "support/placing.h"

#include <algorithm>

namespace corpus {

// Draws the look a scene starts with, which callers may overwrite in part, and places a warp at
// random inside a box, shrinking it when needed.
Scene BaseScene(Draw& d) {
  Scene s;
  const double paper = d.Real(228, 250);
  s.paper = {paper - d.Real(0, 8), paper - d.Real(0, 4), paper};
  const double ink = d.Real(15, 50);
  s.ink = {ink, ink, ink};
  const double bg = d.Real(40, 170);
  s.background = {bg * d.Real(0.8, 1.1), bg * d.Real(0.85, 1.05), bg * d.Real(0.9, 1.15)};
  s.light.level = d.Real(0.92, 1.04);
  s.blur = d.Real(0.3, 0.7);
  s.noise = d.Real(1.5, 3);
  s.seed = d.Seed();
  return s;
}

Warp FitInto(Draw& d, Warp w, double quiet, double x0, double y0, double x1, double y1) {
  auto b = Bounds(w, quiet);
  // A 500 px wide warp in a 402 px box gives 400 / 500 = 0.8.
  const double k = std::min((x1 - x0 - 2) / (b[2] - b[0]), (y1 - y0 - 2) / (b[3] - b[1]));
  if (k < 1) {
    w = Scaled(w, k, 0, 0);
    b = Bounds(w, quiet);
  }
  // max keeps the range from turning over when rounding leaves no slack after a shrink.
  const double dx = d.Real(x0 + 1 - b[0], std::max(x0 + 1 - b[0], x1 - 1 - b[2]));
  const double dy = d.Real(y0 + 1 - b[1], std::max(y0 + 1 - b[1], y1 - 1 - b[3]));
  return Moved(w, dx, dy);
}

}  // namespace corpus
