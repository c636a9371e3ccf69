// SPDX-License-Identifier: Apache-2.0
// The character set of byte segments that no ECI names: UTF-8 when the bytes
// are valid UTF-8; else Shift JIS or GB18030, whichever reads the whole run
// and gives more of its language's common characters; else ISO-8859-1.
#pragma once

#include <cstdint>
#include <span>
#include <string>

namespace qr2d::engine {

struct GuessedText {
  std::string text;     // UTF-8
  const char* charset;  // "UTF-8", "Shift_JIS", "GB18030" or "ISO-8859-1"
};

GuessedText GuessByteText(std::span<const std::uint8_t> bytes);

// Strict UTF-8: shortest forms only, no surrogates, nothing above U+10FFFF.
bool IsValidUtf8(std::span<const std::uint8_t> s);

// How Japanese a run reads as Shift JIS, and how Chinese as GB18030: a sum
// over its characters of weights for the common ones of the language (kana,
// JIS level 1 kanji; GB 2312 level 1 hanzi) less weights for the rare ones.
// Valid runs only; the exact weights are in the source.
int ShiftJisScore(std::span<const std::uint8_t> bytes);
int Gb18030Score(std::span<const std::uint8_t> bytes);

}  // namespace qr2d::engine
