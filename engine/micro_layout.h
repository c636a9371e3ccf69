// SPDX-License-Identifier: Apache-2.0
// What Micro QR's encoder and decoder agree on about a symbol: the function
// patterns, the data modules and their order, the four data masks and
// their evaluation, and the format information's place and code.
#pragma once

#include <array>
#include <cstdint>
#include <span>

#include "engine/bch.h"
#include "engine/mask_condition.h"
#include "engine/micro_tables.h"
#include "engine/result.h"

namespace qr2d::engine {

// The finder with its separator and the format information fill the 9 x 9
// corner at the top left; the timing patterns run along row 0 and column 0.
// Every other module carries data.
constexpr bool MicroIsFunctionModule(int row, int col) { return row == 0 || col == 0 || (row <= 8 && col <= 8); }

// Draws the finder, its separator and both timing patterns into a light
// size x size matrix (1 dark).
void MicroPlaceFunctionPatterns(int size, std::span<std::uint8_t> modules);

// Visits the data modules in the order that carries the codeword bits:
// column pairs from the right edge, alternately upwards and downwards,
// right-hand module first in each row. Unlike QR Code no column is skipped:
// the vertical timing pattern is the left edge.
template <typename Visit>
void MicroForEachDataModule(int size, Visit&& visit) {
  bool upwards = true;
  for (int right = size - 1; right >= 1; right -= 2) {
    for (int step = 0; step < size; ++step) {
      const int row = upwards ? size - 1 - step : step;
      for (int col = right; col >= right - 1; --col)
        if (!MicroIsFunctionModule(row, col)) visit(row, col);
    }
    upwards = !upwards;
  }
}

// Bits of codeword i of a symbol's sequence (data, then check codewords):
// 4 for the last data codeword of M1 and M3, else 8. A 4-bit codeword is
// held in the high half of its byte, the low half zero.
int MicroCodewordBits(const MicroSymbolEntry& entry, int i);

// Writes the sequence's bits (entry.totalCodewords codewords) into the data
// modules, and reads them back from an unmasked matrix.
void MicroPlaceCodewords(const MicroSymbolEntry& entry, std::span<std::uint8_t> modules,
                         std::span<const std::uint8_t> sequence);
void MicroReadCodewords(const MicroSymbolEntry& entry, std::span<const std::uint8_t> modules,
                        std::span<std::uint8_t> sequence);

// Whether data mask 0..3 inverts the module at (row, col).
constexpr bool MicroMaskFlips(int mask, int row, int col) { return QrMaskFlips(kMicroMaskToQr[mask], row, col); }
// Inverts the data modules where the mask says so (its own inverse).
void MicroApplyMask(int size, int mask, std::span<std::uint8_t> modules);

// The score of a mask from the dark modules of the right column (right)
// and of the bottom row (bottom), timing modules left out: the smaller sum
// times 16 plus the larger; the highest score wins.
constexpr int MicroEdgeScore(int right, int bottom) {
  return right <= bottom ? right * 16 + bottom : bottom * 16 + right;
}

// The evaluation of a masked symbol: SUM1 and SUM2, the dark modules of the
// right and the bottom edge (the timing modules left out), score
// 16 x min + max; the mask of the highest score is chosen, so that both
// edges, which a reader takes for the symbol's border, are well covered.
int MicroMaskScore(int size, std::span<const std::uint8_t> modules);

// The 15 format information modules, bit 14 first: row 8 from column 1 to 8,
// then column 8 from row 7 up to row 1.
std::array<QrModulePos, 15> MicroFormatPositions();

// The masked 15-bit format information of a symbol number and mask:
// BCH(15,5) as for QR Code, then Micro QR's own mask.
std::uint16_t MicroFormatWord(int symbolNumber, int mask);
void MicroPlaceFormatInfo(int size, int symbolNumber, int mask, std::span<std::uint8_t> modules);

// Reads the single format information copy (non-zero = dark): the nearest
// codeword within 3 bits gives symbol number and mask; returns the distance,
// or QR_ERR_FORMAT_INFO when none is that near.
QrResult MicroReadFormatInfo(int size, std::span<const std::uint8_t> modules, int& symbolNumber, int& mask);

}  // namespace qr2d::engine
