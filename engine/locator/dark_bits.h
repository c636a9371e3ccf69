// SPDX-License-Identifier: Apache-2.0
// Bit masks of the dark grey levels of a row, 64 pixels at a time: the runs
// of the finder scan come from their colour changes.
#pragma once

#include <cstdint>

namespace qr2d::engine {

// Bit i set where row[i] < threshold, for the n <= 64 levels from row on.
std::uint64_t QrDarkBits(const std::uint8_t* row, int n, int threshold);
// The same one level at a time, whatever the processor.
std::uint64_t QrDarkBitsPortable(const std::uint8_t* row, int n, int threshold);
// A whole row of w >= 1 levels: bit x % 64 of words[x / 64] as QrDarkBits
// gives it, 32 levels a step where the processor has AVX2.
void QrDarkRowBits(const std::uint8_t* row, int w, int threshold, std::uint64_t* words);

}  // namespace qr2d::engine
