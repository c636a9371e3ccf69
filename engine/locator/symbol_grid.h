// SPDX-License-Identifier: Apache-2.0
// The module grid of a symbol laid straight over the picture: module sizes
// measured along the symbol's own axes, the version from the finder distance,
// the timing patterns and the version information, alignment patterns found
// through the grid, and the modules sampled at their centres. No canvas: a
// symbol of any module size, position or turn is sampled where it is.
#pragma once

#include <array>
#include <cstdint>
#include <span>
#include <vector>

#include "engine/locator/finder_candidates.h"
#include "engine/locator/grey_picture.h"
#include "engine/locator/homography.h"

namespace qr2d::engine {

// What the three finders say about the symbol before a version is chosen.
struct QrGridGuess {
  QrFinderTriple finders;
  // Module size in pixels at each finder (top-left, top-right, bottom-left),
  // along the top edge (u) and along the left edge (v) of the symbol.
  std::array<double, 3> moduleU{}, moduleV{};
  // Where each finder's outer edge crosses the lines through its centre along
  // u, against u, along v and against v (picture coordinates).
  std::array<std::array<QrPointF, 4>, 3> edges{};
  int estimate = 0;         // version from the finder distances, rounded (0 when impossible)
  int fromTiming = 0;       // version from counting the timing modules (0 when they do not count up)
  int fromVersionInfo = 0;  // version information read beside the finders (0 when unread)
};

// False when a finder cannot be measured along the symbol's axes.
bool QrGuessGrid(const QrGreyPicture& picture, const QrFinderTriple& finders, QrGridGuess& guess);

// Versions worth trying, most likely first: the version information, the
// timing count, the estimate and its neighbours within two; no repeats. A
// timing count equal to the estimate comes before the version information.
// Returns how many of versions are filled.
std::size_t QrCandidateVersions(const QrGridGuess& guess, std::array<int, 8>& versions);

// The map from module coordinates to the picture for a version: affine through
// the finder centres, then projective through the alignment patterns found
// near where it puts them. alignmentFound counts them.
QrHomography QrFitSymbolGrid(const QrGreyPicture& picture, const QrGridGuess& guess, int version,
                             std::vector<QrGridPair>& pairs, int& alignmentFound);

// The map that puts the three finder centres where map puts them and the
// point where a fourth finder's centre would be (3.5 modules in from the far
// corner) offset modules away from where map puts it: the perspective that
// three finders cannot tell. False when the four points are degenerate.
bool QrMoveFarCorner(const QrHomography& map, int size, QrPointF offset, QrHomography& moved);

// Whether the format information through map is worth a full sampling, read
// as it is or mirrored: a copy within one bit of a codeword, or both copies
// decoding to the same one. A grid laid over noise passes seldom; a symbol's
// grid fails only where its format information would not read anyway.
bool QrGridFormatReadable(const QrGreyPicture& picture, const QrHomography& map, int size);

// The same sampling with each block of 5 x 5 modules shifted by up to 0.4
// of a module to where its samples stand clearest from the threshold in
// grey: module centres are where blur leaves the most contrast, so a grid
// that a curved or tilted symbol bends off its modules comes back onto
// them. contrast supplies the levels and threshold that judge the shift
// (the grey picture, where picture is a binary one).
void QrSampleGridShifted(const QrGreyPicture& picture, const QrGreyPicture& contrast, const QrHomography& map,
                         int size, std::span<std::uint8_t> matrix);

// The same sampling with a map of its own for each cell between four
// neighbouring alignment patterns (versions 7 and up): a symbol whose paper
// is not flat follows no single map. pairs: those of QrFitSymbolGrid, whose
// alignment centres are the cells' corners; where one was not found, map
// places it.
void QrSampleGridByCells(const QrGreyPicture& picture, const QrHomography& map, int version,
                         std::span<const QrGridPair> pairs, std::span<std::uint8_t> matrix);

// size x size modules (row 0 on top, 1 dark) sampled at the mapped centres;
// centres outside the picture are light. centres, when given, receives the
// size * size sample positions row by row.
void QrSampleGrid(const QrGreyPicture& picture, const QrHomography& map, int size, std::span<std::uint8_t> matrix,
                  std::vector<QrPointF>* centres = nullptr);

}  // namespace qr2d::engine
