// The outline of one finder pattern found alone: the three squares of its
// rings (dark centre, light ring, dark ring) as quadrilaterals in the
// picture, measured by rays from its centre. Where a symbol has a single
// finder (Micro QR), its corners and the perspective near it come from
// here, before the symbol's orientation or size is known.
#pragma once

#include <array>

#include "engine/locator/finder_candidates.h"
#include "engine/locator/grey_picture.h"

namespace qr2d::engine {

// Corners of a quadrilateral, clockwise as displayed (y down).
using QrQuad = std::array<QrPointF, 4>;

struct QrFinderOutline {
  // Outer edges of the centre (3 modules wide), of the light ring (5) and
  // of the dark ring (7), each quad's corner k on the same diagonal from
  // the centre.
  std::array<QrQuad, 3> rings{};
  double module = 0;  // mean module along the dark ring's sides, in pixels
};

// Measures the finder at the candidate. False where it is no finder: a
// ray that does not cross the three rings within reach, rings out of the
// 3 : 5 : 7 proportion, or an outline that is no convex quadrilateral.
bool QrMeasureFinderOutline(const QrGreyPicture& picture, const QrFinderCandidate& candidate,
                            QrFinderOutline& outline);

}  // namespace qr2d::engine
