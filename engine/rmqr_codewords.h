// SPDX-License-Identifier: Apache-2.0
// rMQR's codewords between the data bit stream and the symbol: the data
// shared out over the error correction blocks, the blocks interleaved, and
// back again with every block corrected.
#pragma once

#include <cstdint>
#include <span>

#include "engine/result.h"
#include "engine/rmqr_tables.h"

namespace qr2d::engine {

// The blocks of a size at a level: the first shortBlocks hold shortData data
// codewords, the rest one more; all have ecPerBlock error correction codewords.
struct RmqrBlockShape {
  int blocks = 0;
  int ecPerBlock = 0;
  int shortBlocks = 0;
  int shortData = 0;
  int dataCodewords = 0;
  int totalCodewords = 0;
};
RmqrBlockShape RmqrBlockShapeOf(int sizeIndex, int level);

// The interleaving rule: where data codeword j and error correction codeword
// j of block b stand in the placed sequence (data column by column over the
// blocks, the long blocks' last one after the others, then the error
// correction codewords the same way).
int RmqrDataCodewordPosition(const RmqrBlockShape& shape, int block, int j);
int RmqrEcCodewordPosition(const RmqrBlockShape& shape, int block, int j);

// The D data codewords (their count: RmqrDataCodewords) -> the placed
// sequence of all codewords, error correction added. QR_ERR_UNDEFINED for
// spans of other lengths.
QrResult RmqrInterleave(int sizeIndex, int level, std::span<const std::uint8_t> data,
                        std::span<std::uint8_t> sequence);

// The placed sequence as read -> the corrected data codewords, block after
// block. Each block is corrected and then confirmed by encoding its data
// again (which also checks the syndrome an odd count of error correction
// codewords leaves unused). corrected receives the codewords changed.
// QR_ERR_CODED_DATA when a block is beyond correction.
QrResult RmqrCorrectCodewords(int sizeIndex, int level, std::span<const std::uint8_t> sequence,
                              std::span<std::uint8_t> data, int& corrected);

}  // namespace qr2d::engine
