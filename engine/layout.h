// SPDX-License-Identifier: Apache-2.0
// What decoder and encoder agree on about a symbol: the data-module map, the
// eight data masks, the interleaving of blocks and the order of data modules.
#pragma once

#include <array>
#include <cstdint>
#include <span>

#include "engine/mask_condition.h"
#include "engine/tables.h"

namespace qr2d::engine {

// Fills the size x size map for info.version: 1 data module, 0 function module.
void QrBuildDataMap(const QrSymbolInfo& info, std::span<std::uint8_t> map);

// The eight data masks, indexed by mask reference: every mask's pattern
// repeats after 12 rows and after 12 columns (its conditions take rows and
// columns modulo 2, 3, 4 or 6), so one 12 x 12 tile of flips holds each.
inline constexpr int kQrMaskPeriod = 12;
using QrMaskTile = std::array<std::array<std::uint8_t, kQrMaskPeriod>, kQrMaskPeriod>;

constexpr std::array<QrMaskTile, 8> QrBuildMaskTiles() {
  std::array<QrMaskTile, 8> tiles{};
  for (int mask = 0; mask < 8; ++mask)
    for (int i = 0; i < kQrMaskPeriod; ++i)
      for (int j = 0; j < kQrMaskPeriod; ++j) tiles[mask][i][j] = QrMaskFlips(mask, i, j) ? 1 : 0;
  return tiles;
}
inline constexpr std::array<QrMaskTile, 8> QrMaskTiles = QrBuildMaskTiles();

// The module with bit 0 flipped where the mask's condition holds at (row,
// col), both 0 or more; mask must be 0..7 (callers reject other values first).
inline std::uint8_t QrMaskModule(int mask, int row, int col, std::uint8_t module) {
  return static_cast<std::uint8_t>(module ^ QrMaskTiles[mask][row % kQrMaskPeriod][col % kQrMaskPeriod]);
}

// Visits the data modules in the order that carries the codeword bits:
// column pairs from the right (skipping the timing column 6), alternately
// upwards and downwards, right-hand module first in each row.
template <typename Visit>
void QrForEachDataModule(int size, std::span<const std::uint8_t> map, Visit&& visit) {
  bool upwards = true;
  for (int right = size - 1; right >= 1; right -= 2) {
    if (right == 6) right = 5;
    for (int step = 0; step < size; ++step) {
      const int row = upwards ? size - 1 - step : step;
      for (int col = right; col >= right - 1; --col)
        if (map[row * size + col] != 0) visit(row, col);
    }
    upwards = !upwards;
  }
}

// Reads totalCodewords bytes of an unmasked matrix along the module order.
void QrReadCodewords(const QrSymbolInfo& info, std::span<const std::uint8_t> matrix,
                     std::span<const std::uint8_t> map, std::span<std::uint8_t> codewords);

// The interleaving rule: the position in the placed codeword sequence of data
// codeword j of block b, and of error correction codeword j of block b.
int QrDataCodewordPosition(const QrLevelLayout& layout, int block, int j);
int QrEcCodewordPosition(const QrLevelLayout& layout, int block, int j);

}  // namespace qr2d::engine
