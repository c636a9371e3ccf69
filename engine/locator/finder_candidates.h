// Finder patterns straight from the grey picture, as the standard's reference
// decoder describes them: 1:1:3:1:1 runs along rows, confirmed across the
// column and the diagonal through their centre; then the triples of
// candidates that can be the three corners of one symbol.
#pragma once

#include <cstdint>
#include <span>
#include <vector>

#include "engine/locator/grey_picture.h"
#include "engine/result.h"

// A point in the picture in pixel units, y down as displayed.
struct QrPointF {
  double x = 0;
  double y = 0;
};

struct QrFinderCandidate {
  QrPointF centre;
  double module = 0;  // pattern width / 7, in pixels
  int hits = 0;       // rows that confirmed it
};

// Three candidates as the corners of a symbol: top-left (the corner), top-right
// and bottom-left as the symbol is read (a mirrored symbol comes out with the
// last two swapped, which the decoder undoes by reading the transposed matrix).
struct QrFinderTriple {
  QrFinderCandidate topLeft, topRight, bottomLeft;
  double score = 0;  // lower is more square
};

// The narrowest finder pattern the scan takes, in pixels.
inline constexpr int kQrMinFinderWidth = 10;

// At most this many candidates are kept; a picture of noise stops there.
inline constexpr std::size_t kQrMaxFinderCandidates = 256;

// Scans every row; candidates keeps its capacity between calls.
void QrScanFinderCandidates(const QrGreyPicture& picture, std::vector<QrFinderCandidate>& candidates);

// The most square triples of the best-confirmed candidates, best first, at
// most maxTriples of them.
void QrChooseFinderTriples(std::span<const QrFinderCandidate> candidates, std::size_t maxTriples,
                           std::vector<QrFinderTriple>& triples);
