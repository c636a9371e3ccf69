// SPDX-License-Identifier: Apache-2.0
// What rMQR's encoder and decoder agree on about a symbol: its function
// patterns, the data-module map, the order that carries the codeword bits
// and the one data mask.
#pragma once

#include <cstdint>
#include <span>

#include "engine/rmqr_tables.h"

namespace qr2d::engine {

// Every matrix here is height x width bytes, row by row, 1 dark.
constexpr int RmqrModuleCount(int sizeIndex) { return RmqrSizes[sizeIndex].height * RmqrSizes[sizeIndex].width; }
inline constexpr int kRmqrMaxModules = 17 * 139;

// The finder, its separator, the sub-finder, the two corner patterns, the
// timing patterns along the four edges and the alignment patterns with their
// vertical timing patterns; the format information is left to its writer.
void RmqrPlaceFunctionPatterns(int sizeIndex, std::span<std::uint8_t> modules);

// 1 for a data module, 0 for a module of a function pattern or of the format information.
void RmqrBuildDataMap(int sizeIndex, std::span<std::uint8_t> map);

// The one data mask: modules where (row / 2 + column / 3) is even are flipped.
constexpr bool RmqrMaskFlips(int row, int col) { return (row / 2 + col / 3) % 2 == 0; }

// Visits the data modules in the order that carries the codeword bits:
// column pairs from the right edge, alternately upwards (first) and
// downwards, the right-hand module first in each row. The pairs start one
// column in from the right, so the left edge's column is the one left over.
template <typename Visit>
void RmqrForEachDataModule(int height, int width, std::span<const std::uint8_t> map, Visit&& visit) {
  bool upwards = true;
  for (int right = width - 2; right >= 1; right -= 2) {
    for (int step = 0; step < height; ++step) {
      const int row = upwards ? height - 1 - step : step;
      for (int col = right; col >= right - 1; --col)
        if (map[row * width + col] != 0) visit(row, col);
    }
    upwards = !upwards;
  }
}

}  // namespace qr2d::engine
