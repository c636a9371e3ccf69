// SPDX-License-Identifier: Apache-2.0
// How much one symbol holds: the most characters of a single segment of a
// coding type at a level, for messages that say how much would have fitted.
#pragma once

#include <cstddef>
#include <cstdint>

namespace qr2d::engine {

// Characters (digits, alphanumeric characters, bytes, Shift JIS kanji or
// GB 2312 characters) of coding type 1, 2, 4, 8 or 13 that the largest symbol holds at level index
// levelIndex (0 L, 1 M, 2 Q, 3 H); 0 for any other type or level.
std::size_t QrModeCapacity(std::int32_t codingType, std::int32_t levelIndex);

}  // namespace qr2d::engine
