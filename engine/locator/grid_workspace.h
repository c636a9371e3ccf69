// SPDX-License-Identifier: Apache-2.0
// Work buffers of the reading attempts that lay a grid straight over the
// picture; kept by the caller beside the first pass's, reused between calls.
#pragma once

#include <cstdint>
#include <vector>

#include "engine/locator/finder_candidates.h"
#include "engine/locator/grey_picture.h"
#include "engine/locator/homography.h"
#include "engine/locator/local_threshold.h"
#include "engine/locator/rmqr_locate.h"
#include "engine/locator/symbol_grid.h"

namespace qr2d::engine {

// Where the attempts of the smaller kinds started from a candidate on the
// picture the grid is laid over, at its threshold.
struct QrSmallSymbolTry {
  QrPointF centre;
  int threshold = 0;
};

struct QrGridWorkspace {
  QrGreyPicture picture;  // the grey levels with the global threshold
  QrGreyPicture half;     // the same at half the size, for a large picture
  QrGreyPicture local;    // the same by the local threshold, 0 or 255; then its negative, for light ink on dark ground
  QrLocalThresholdStorage localStorage;
  QrFinderScanStorage scan;
  std::vector<QrFinderCandidate> candidates;
  std::vector<std::uint8_t> explained;  // per candidate: a read symbol holds it
  std::vector<int> order;               // scratch of the triple choice
  std::vector<QrFinderTriple> triples;
  std::vector<QrGridGuess> failedGrids;  // of the picture the grid is laid over
  std::vector<QrSmallSymbolTry> smallTried;  // the same for the smaller kinds' attempts
  std::vector<QrGridPair> pairs;
  std::vector<std::uint8_t> matrix;  // one sampled ModuleMatrix
  std::vector<std::uint8_t> transposed;
  std::vector<std::uint8_t> output;  // each symbol's output while every symbol is read
  std::vector<std::uint8_t> rows;    // two rows of grey levels, for the picture at half size
  QrRmqrLocateStorage rmqr;          // rMQR symbols read from lone finders
  std::vector<std::uint8_t> qrLike;  // per candidate: a finder of a QR triple still unread
};

}  // namespace qr2d::engine
