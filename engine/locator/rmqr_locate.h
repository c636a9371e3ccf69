// SPDX-License-Identifier: Apache-2.0
// An rMQR symbol read from its one finder pattern. The finder's own square
// sets a first map; the format information beside it (its BCH check) and
// the timing pattern that starts beyond its separator tell which corner is
// the symbol's and whether it is mirrored, and give the size; the dark runs
// of the two long edges (timing, alignment patterns, corner pattern and
// sub-finder) are then found one after another along the symbol, each
// refitting the homography that predicts the next. Every step rejects
// cheaply, since a lone finder is common in print and texture.
#pragma once

#include <cstdint>
#include <vector>

#include "engine/locator/finder_candidates.h"
#include "engine/locator/grey_picture.h"
#include "engine/locator/homography.h"
#include "engine/locator/symbol_corners.h"
#include "engine/result.h"
#include "engine/rmqr_decoder.h"

namespace qr2d::engine {

struct QrRmqrLocated {
  RmqrDecoded decoded;
  // Top-left (the finder's outer corner), top-right, bottom-right,
  // bottom-left of the symbol as read, in picture pixels.
  QrSymbolCorners corners{};
  bool mirrored = false;  // its modules run the other way round (read from the back)
};

// Work storage, kept between calls so that a reader allocates nothing once grown.
struct QrRmqrLocateStorage {
  std::vector<QrGridPair> pairs;
  std::vector<std::uint8_t> matrix;
};

// The rMQR symbol whose finder the candidate is, read and corrected: QR_OK
// with located filled; QR_ERR_FORMAT_INFO where no turn of the finder has
// format information and timing beside it (the common case of a finder that
// belongs to no rMQR); the decoder's code where the grid was laid but did
// not decode.
QrResult QrReadRmqrFromFinder(const QrGreyPicture& picture, const QrFinderCandidate& finder,
                              QrRmqrLocateStorage& storage, QrRmqrLocated& located);

}  // namespace qr2d::engine
