// SPDX-License-Identifier: Apache-2.0
// rMQR's data bit stream parser: corrected data codewords -> the segment
// stream of engine/parser.h (QR Code's mode numbers, the same layout per
// segment), so that whatever reads QR Code's segments reads rMQR's.
#pragma once

#include <cstdint>
#include <span>

#include "engine/result.h"

namespace qr2d::engine {

// The largest segment stream (with its final zero byte) D data codewords can
// give: an empty Kanji segment in the smallest size writes 3 bytes for its
// 5 bits (3-bit mode, 2-bit count), the densest case.
constexpr std::int32_t RmqrMaxStreamLength(int dataCodewords) {
  if (dataCodewords <= 0) return 1;
  return (3 * 8 * dataCodewords) / 5 + 1;
}

// Parses the data codewords of a size at a level: 3-bit mode indicators,
// the size's count widths, ECI designators and the FNC1 modes. Returns the
// bytes written before the terminating zero byte or a negative code, as
// QrParseData does: the stream ends at the 000 terminator or, where fewer
// than its 3 bits remain, at remaining bits that are all zero. Never writes
// beyond out (QR_ERR_MEMORY).
QrResult RmqrParseData(int sizeIndex, int level, std::span<const std::uint8_t> data, std::span<std::uint8_t> out);

}  // namespace qr2d::engine
