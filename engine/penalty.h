// SPDX-License-Identifier: Apache-2.0
// The four penalty rules that score a masked symbol for the automatic mask
// choice. Each reads the whole size x size ModuleMatrix (1 dark, 0 light).
#pragma once

#include <cstdint>
#include <span>

namespace qr2d::engine {

// Rule 1: every run of L >= 6 equal modules in a row or column adds L - 2.
int QrPenaltyRuns(int size, std::span<const std::uint8_t> modules);
// Rule 2: rectangles of 2 x 2 blocks of one colour, each H x W rectangle
// adding 3 (H - 1)(W - 1).
int QrPenaltyBlocks(int size, std::span<const std::uint8_t> modules);
// Rule 3: 40 when rows and columns together hold 19 or more 1:1:3:1:1 run
// sequences ending in the colour of the line's first module, else 0.
int QrPenaltyFinderLike(int size, std::span<const std::uint8_t> modules);
// Rule 4: 10 for every full 5 % by which the dark share departs from one half.
int QrPenaltyBalance(int size, std::span<const std::uint8_t> modules);

// The sum of the four rules; negative (QR_ERR_MEMORY) when rule 2's marks
// cannot be allocated.
int QrPenaltyTotal(int size, std::span<const std::uint8_t> modules);

}  // namespace qr2d::engine
