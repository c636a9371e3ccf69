// SPDX-License-Identifier: Apache-2.0
// A text as the mixed encoder takes it: its bytes for byte mode and, for each
// character, the 13-bit Kanji (Shift JIS) and Chinese (GB 2312) values it has.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <vector>

#include "engine/segmentation.h"

namespace qr2d::engine {

struct PreparedText {
  std::vector<std::uint8_t> bytes;
  std::vector<QrInputUnit> units;
  QrTextInput Input() const { return {bytes, units}; }
};

// UTF-8 input, character by character: bytes in charset (an iconv name; nullptr
// keeps UTF-8), with their Kanji values (Japanese rows of Shift JIS only) and
// Chinese values when doubleByte. Input
// that is not UTF-8 is taken as bytes, one unit each (refused when a charset
// is asked for). Empty when a character has no form in charset.
std::optional<PreparedText> PrepareText(std::span<const std::uint8_t> utf8, const char* charset, bool doubleByte);

}  // namespace qr2d::engine
