// SPDX-License-Identifier: Apache-2.0
// Finder patterns straight from the grey picture, as the standard's reference
// decoder describes them: 1:1:3:1:1 runs along rows, confirmed across the
// column and the diagonal through their centre; then the triples of
// candidates that can be the three corners of one symbol.
#pragma once

#include <array>
#include <cstdint>
#include <span>
#include <vector>

#include "engine/locator/geometry.h"
#include "engine/locator/grey_picture.h"
#include "engine/result.h"

namespace qr2d::engine {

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
  // The three's places in the candidate list they were chosen from (corner,
  // then the other two in any order); -1 where there is none.
  std::array<int, 3> source{-1, -1, -1};
};

// Finder widths the scan takes, in pixels: from two pixels a module in any
// picture (every third row scanned); from one pixel a module (every row)
// only where the picture is not mostly noise, since such small patterns of
// noise are legion.
inline constexpr int kQrCommonFinderWidth = 14;
inline constexpr int kQrSmallestFinderWidth = 7;

// At most this many candidates are kept, and one more for every so many
// pixels: a picture of noise stops there, a sheet of labels holds thousands.
inline constexpr std::size_t kQrMaxFinderCandidates = 256;
inline constexpr std::int64_t kQrPixelsPerFinderCandidate = 512;

// A 1:1:3:1:1 match along one scanned row: the middle of its centre run and
// its width in pixels.
struct QrRowMatch {
  double centre = 0;
  int width = 0;
  bool confirmed = false;  // handed to the cross-checks already
};

// The matches of the last two scanned rows: work storage of the scan, kept
// so that a scan allocates nothing once grown.
struct QrFinderScanStorage {
  std::vector<QrRowMatch> previous, current;
  // The same with light and dark swapped (down to the smallest width), which
  // the scan does not confirm.
  std::vector<QrRowMatch> previousInverse, inverse;
  std::vector<std::uint64_t> dark;  // a scanned row's dark bits
  std::int64_t runs = 0, pixels = 0;  // of the rows scanned
  // Light-centred matches lined up in two scanned rows, as a finder's centre
  // would be: what a scan of the negative would start from.
  std::int64_t inverseLinedUp = 0;
};

// Scans the rows for finders at least minWidth pixels wide; candidates and
// storage keep their capacity between calls.
void QrScanFinderCandidates(const QrGreyPicture& picture, int minWidth, QrFinderScanStorage& storage,
                            std::vector<QrFinderCandidate>& candidates);

// Pixels per run of one colour along the rows the last scan saw: about 2 in
// noise, far more in a picture of things.
double QrMeanRunLength(const QrFinderScanStorage& storage);

// The same along a few rows spread over the picture, before any scan.
double QrSampledMeanRunLength(const QrGreyPicture& picture);

// The most square triples of the best-confirmed candidates, best first, at
// most maxTriples of them.
void QrChooseFinderTriples(std::span<const QrFinderCandidate> candidates, std::size_t maxTriples,
                           std::vector<QrFinderTriple>& triples);

// Where a picture holds many symbols: the triples whose corner is a
// confirmed candidate not yet explained and whose other two are among its
// nearest such neighbours, best first (every one of them). A symbol's
// finders lie closer to each other than to most finders of other symbols.
// explained: one flag a candidate, nonzero for one a read symbol holds.
// order: scratch, kept between calls.
void QrChooseNearbyTriples(std::span<const QrFinderCandidate> candidates, std::span<const std::uint8_t> explained,
                           std::vector<int>& order, std::vector<QrFinderTriple>& triples);

}  // namespace qr2d::engine
