// SPDX-License-Identifier: Apache-2.0
// The rMQR decoder: a module matrix (height x width, row by row, 1 dark) ->
// the format information, the corrected data codewords and the segment
// stream. Error correction confirms every result.
#pragma once

#include <cstdint>
#include <span>
#include <vector>

#include "engine/result.h"
#include "engine/rmqr_format.h"

namespace qr2d::engine {

struct RmqrDecoded {
  RmqrFormat format;
  std::int32_t correctedCount = 0;    // codewords error correction changed
  std::vector<std::uint8_t> data;     // the data codewords, block after block
  std::vector<std::uint8_t> stream;   // the segment stream (engine/parser.h) and its zero byte
};

// Format information, unmasking, the codewords along the module order and
// their correction. On success result.format, correctedCount and data are
// set. QR_ERR_MATRIX_SIZE for a size rMQR lacks; the format reader's and the
// error correction's codes otherwise.
QrResult RmqrDecodeCodewords(std::span<const std::uint8_t> matrix, int height, int width, RmqrDecoded& result);

// RmqrDecodeCodewords, then the parser: result.stream holds the segments
// (QR_OK) or nothing; QR_ERR_NO_DATA for a stream that holds no segment, the
// parser's code for one it refuses.
QrResult RmqrDecodeMatrix(std::span<const std::uint8_t> matrix, int height, int width, RmqrDecoded& result);

}  // namespace qr2d::engine
