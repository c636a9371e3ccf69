// SPDX-License-Identifier: Apache-2.0
// Why a text does not fit a segment mode, in the user's own terms: the first
// character the mode cannot hold, or how much one symbol holds.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>

namespace qr2d::engine {

// A character of the text that the mode cannot hold.
struct ModeMisfit {
  std::size_t position = 0;  // 1 for the first character of the text
  std::string character;     // its bytes as they stand in the text
};

// The first character of text (UTF-8; a byte that is not UTF-8 counts as one
// character) that a segment of coding type 1 (digits), 2 (alphanumeric) or
// 13 (GB 2312 Chinese characters) cannot hold. Nothing for byte mode, which
// holds any byte.
std::optional<ModeMisfit> FirstModeMisfit(std::int32_t codingType, std::span<const std::uint8_t> text);

// "numeric mode cannot hold "a" (character 4 of the text); it holds the
// digits 0-9 only".
std::string ModeMisfitText(std::int32_t codingType, const ModeMisfit& misfit);

// The coding type a text too long for a symbol is measured in: the forced
// mode's, or for the automatic mix (codingType 0) the narrowest single mode
// that holds all of it: digits (1), alphanumeric (2), else bytes (4).
std::int32_t MeasuringCodingType(std::int32_t codingType, std::span<const std::uint8_t> text);

// "the text is 7090 digits; at level L one symbol holds at most 7089 digits in
// numeric mode", the text (UTF-8) counted in the characters of coding type 1,
// 2, 4, 8 (Kanji) or 13 (Chinese); for parts > 1 symbols of structured
// append, "... 3 symbols cannot hold it in byte mode (one holds at most ...)".
std::string CapacityText(std::int32_t codingType, std::int32_t levelIndex, std::span<const std::uint8_t> text,
                         int parts = 1);

// The mode's word for its characters, singular or plural: "digit", "bytes".
std::string ModeUnit(std::int32_t codingType, std::size_t count);

}  // namespace qr2d::engine
