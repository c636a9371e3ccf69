// The first pass's three finders as a triple for the grid: where the first
// pass measured a symbol but did not read it, its finders are most often the
// symbol's, and the grid can start from them before it scans the picture for
// finders of its own.
#pragma once

#include <cstdint>

#include "engine/locator/finder_candidates.h"
#include "engine/locator/workspace.h"

// The finders of the first pass last run in ws (on a picture of height rows)
// in the coordinates of a picture of 1 / scale its size, y down; the first
// pass turns them as QrChooseFinderTriples turns its triples (the top-right
// finder clockwise of the bottom-left one). False when that pass stopped
// before it measured a symbol.
bool QrFirstPassFinders(const QrLocatorWorkspace& ws, std::int32_t height, double scale, QrFinderTriple& triple);
