// SPDX-License-Identifier: Apache-2.0
// rMQR's format information: the level and the size index in BCH(18,6),
// one copy beside the finder and one beside the sub-finder, each under its
// own mask.
#pragma once

#include <cstdint>
#include <span>

#include "engine/bch.h"
#include "engine/result.h"
#include "engine/rmqr_tables.h"

namespace qr2d::engine {

inline constexpr int kRmqrFinderSide = 0;
inline constexpr int kRmqrSubFinderSide = 1;

struct RmqrFormat {
  std::int32_t level = 0;      // kRmqrLevelM or kRmqrLevelH
  std::int32_t sizeIndex = 0;  // 0..31
};

// The masked 18-bit word of one side: bit 17 the level, bits 16..12 the size
// index, then the twelve check bits.
constexpr std::uint32_t RmqrFormatWord(const RmqrFormat& format, int side) {
  const std::uint32_t data = (static_cast<std::uint32_t>(format.level) << 5) | static_cast<std::uint32_t>(format.sizeIndex);
  return Bch18Codeword(data) ^ (side == kRmqrFinderSide ? kRmqrFormatMaskFinder : kRmqrFormatMaskSubFinder);
}

// Where bit `bit` (0 the least significant) of a side's word sits in a
// height x width symbol: the first fifteen fill three columns of five
// downwards, from the left; the last three a short column (finder side) or
// row (sub-finder side) next to them.
QrModulePos RmqrFormatPosition(int side, int height, int width, int bit);

// Writes both copies into a symbol of format.sizeIndex.
void RmqrPlaceFormatInfo(const RmqrFormat& format, std::span<std::uint8_t> modules);

// The format nearest to a side's word, at most 3 bits away: returns the
// distance, or QR_ERR_FORMAT_INFO.
QrResult RmqrDecodeFormatWord(std::uint32_t word, int side, RmqrFormat& format);

// Reads both copies of a height x width matrix. Copies that name another
// size than the matrix has are set aside; of two readable ones that
// disagree the nearer is taken, a tie is QR_ERR_TOO_MANY_ERRORS, as is no
// readable copy; a matrix of a size rMQR lacks is QR_ERR_MATRIX_SIZE.
QrResult RmqrReadFormatInfo(std::span<const std::uint8_t> matrix, int height, int width, RmqrFormat& format);

}  // namespace qr2d::engine
