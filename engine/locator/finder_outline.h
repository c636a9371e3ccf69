// SPDX-License-Identifier: Apache-2.0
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

// Rays from the centre at the fine detail, a full turn; the coarse casts
// every other one.
inline constexpr int kQrOutlineRays = 32;

struct QrFinderOutline {
  // Outer edges of the centre (3 modules wide), of the light ring (5) and
  // of the dark ring (7), each quad's corner k on the same diagonal from
  // the centre.
  std::array<QrQuad, 3> rings{};
  double module = 0;  // mean module along the dark ring's sides, in pixels
  // The rays cast so far: where each left the three rings, whether it
  // crossed them, whether it was cast.
  std::array<std::array<double, 3>, kQrOutlineRays> reach{};
  std::array<bool, kQrOutlineRays> crossed{}, cast{};
};

// Measures the finder at the candidate from 16 rays: a quick look, enough to
// tell whether a symbol's other patterns are where the finder puts them.
// False where it is no finder: rays that do not cross the three rings
// within reach, rings out of the 3 : 5 : 7 proportion, or an outline that is
// no convex quadrilateral.
bool QrMeasureFinderOutline(const QrGreyPicture& picture, const QrFinderCandidate& candidate,
                            QrFinderOutline& outline);

// The same again from 32 rays, the 16 cast already kept: the outline a grid
// is laid from. False (outline as it was) where that fails.
bool QrRefineFinderOutline(const QrGreyPicture& picture, const QrFinderCandidate& candidate,
                           QrFinderOutline& outline);

}  // namespace qr2d::engine
