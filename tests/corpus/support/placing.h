// SPDX-License-Identifier: Apache-2.0
// What every generated scene starts from: a page under even light through a
// lens a little soft, and a symbol's warp placed where it fits in a box.
#pragma once

#include "support/draw.h"
#include "support/scene.h"
#include "support/warp.h"

namespace corpus {

// White-ish, slightly warm paper, dark ink, a background of some colour,
// even light, a lens a little soft, a little sensor noise.
Scene BaseScene(Draw& d);

// The warp, built about (0, 0), shrunk when its quiet zone (quiet modules)
// does not fit the box and moved to a drawn place where it does.
Warp FitInto(Draw& d, Warp w, double quiet, double x0, double y0, double x1, double y1);

}  // namespace corpus
