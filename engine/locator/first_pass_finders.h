// SPDX-License-Identifier: Apache-2.0
// The first pass's three finders as a triple for the grid: where the first
// pass measured a symbol but did not read it, its finders are most often the
// symbol's, and the grid can start from them before it scans the picture for
// finders of its own.
#pragma once

#include <cstdint>
#include <vector>

#include "engine/locator/finder_candidates.h"
#include "engine/locator/grey_picture.h"
#include "engine/locator/workspace.h"

namespace qr2d::engine {

// The finders of the first pass last run in ws (on a picture of height rows)
// in the coordinates of a picture of 1 / scale its size, y down; the first
// pass turns them as QrChooseFinderTriples turns its triples (the top-right
// finder clockwise of the bottom-left one). False when that pass stopped
// before it measured a symbol.
bool QrFirstPassFinders(const QrLocatorWorkspace& ws, std::int32_t height, double scale, QrFinderTriple& triple);

// Every cluster of the first pass's finder search as a candidate on its
// binary picture (0 or 255, as a grey picture with its threshold between):
// the middle of its dark centre run along the row and then the column, the
// module a third of the two runs' mean, the cluster's crossings as hits.
// The first pass keeps only the three largest; the others are where further
// symbols may be, found without another scan. False when the clustering
// stopped at its limit, so that more of them may exist than are listed.
bool QrFirstPassCandidates(const QrLocatorWorkspace& ws, const QrGreyPicture& binary,
                           std::vector<QrFinderCandidate>& candidates);

}  // namespace qr2d::engine
