// SPDX-License-Identifier: Apache-2.0
// A threshold that follows the light across the picture: each block of
// 8 x 8 pixels is judged against the darkest and lightest levels of the 3 x 3
// blocks around it, so shadows, glare and gradients keep their symbol's
// modules apart; where a neighbourhood is flat the global threshold decides.
#pragma once

#include <cstdint>
#include <vector>

#include "engine/locator/grey_picture.h"
#include "engine/result.h"

namespace qr2d::engine {

// Work storage of the block statistics, kept between calls.
struct QrLocalThresholdStorage {
  std::vector<std::uint8_t> low, high;  // darkest and lightest level of each block
  std::vector<std::uint8_t> thresholds;  // of one row of blocks
  std::vector<std::uint8_t> columnLow, columnHigh;  // of each column within one row of blocks
  std::vector<std::uint8_t> rowThresholds;          // each pixel's of one row
};

// Whose levels judge a block: its 3 x 3 neighbourhood's, or its own where
// it holds both colours (sharper by the edge of a shadow, noisier in blur).
enum class QrThresholdReach { kNeighbourhood, kOwnBlockFirst };

// Writes into binary (its size and levels) the picture as 0 (dark) and 255
// (light) by the local threshold, with threshold 128. QR_ERR_MEMORY when the
// buffers cannot be had.
QrResult QrLocalThreshold(const QrGreyPicture& grey, QrThresholdReach reach, QrLocalThresholdStorage& storage,
                          QrGreyPicture& binary);

}  // namespace qr2d::engine
