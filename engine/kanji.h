// SPDX-License-Identifier: Apache-2.0
// The Kanji mode's compaction of Shift JIS double-byte characters into 13
// bits (ISO/IEC 18004): the ranges 8140-9FFC and E040-EBBF only.
#pragma once

#include <cstdint>

#include "engine/result.h"

namespace qr2d::engine {

// 13-bit value of a Shift JIS character, or -1 outside the two ranges (or a
// second byte that no Shift JIS character has: 7F, FD-FF, below 40).
int QrKanjiValue(std::uint8_t first, std::uint8_t second);

// The Shift JIS bytes of a 13-bit value; QR_ERR_UNSUPPORTED for a value that
// lands outside the ranges or on a second byte 7F or FD-FF.
QrResult QrKanjiBytes(std::uint32_t value, std::uint8_t& first, std::uint8_t& second);

}  // namespace qr2d::engine
