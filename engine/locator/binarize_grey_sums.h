// SPDX-License-Identifier: Apache-2.0
// Sums over grey levels for the threshold iteration: how many levels lie at
// or below a threshold and what they add up to, by vector compares instead
// of a histogram; and the histogram itself for long iterations.
#pragma once

#include <array>
#include <cstdint>
#include <span>

#include "engine/locator/binarize_paths.h"

namespace qr2d::engine {

struct QrGreySums {
  std::int64_t count = 0;     // levels
  std::int64_t sum = 0;       // of all levels
  std::int64_t countBelow = 0;  // levels at or below the threshold
  std::int64_t sumBelow = 0;
};

// Adds the levels of grey to sums, threshold 0 .. 255.
void QrAddGreySums(QrSimdPath path, std::span<const std::uint8_t> grey, int threshold, QrGreySums& sums);
// The same for the levels at or below the threshold only: count and sum stay.
void QrAddGreySumsBelow(QrSimdPath path, std::span<const std::uint8_t> grey, int threshold, QrGreySums& sums);

// The count of each level.
void QrGreyHistogram(std::span<const std::uint8_t> grey, std::array<std::int64_t, 256>& histogram);

}  // namespace qr2d::engine
