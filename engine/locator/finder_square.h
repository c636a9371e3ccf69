// SPDX-License-Identifier: Apache-2.0
// The outer square of a lone finder pattern, measured from its candidate:
// where a symbol has one finder only (rMQR, Micro QR), no triple tells the
// symbol's axes, and the finder's own edges must.
#pragma once

#include <array>

#include "engine/locator/finder_candidates.h"
#include "engine/locator/grey_picture.h"

namespace qr2d::engine {

// The four outer corners of the 7 x 7 pattern in the picture, each between
// two neighbouring sides, in the order of increasing angle about the centre
// (clockwise as displayed). Which of them is the symbol's top-left the
// finder alone cannot tell.
using QrFinderSquare = std::array<QrPointF, 4>;

// Casts rays from the candidate's centre to the pattern's outer edge (dark
// centre, light ring, dark ring, light beyond), sorts the edge points to the
// four sides by the pattern's turn and fits a line to each side; the corners
// are where neighbouring lines meet. False when too few rays see the rings
// or the corners do not make a plausible square.
bool QrMeasureFinderSquare(const QrGreyPicture& picture, const QrFinderCandidate& finder, QrFinderSquare& square);

}  // namespace qr2d::engine
