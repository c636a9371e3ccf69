// SPDX-License-Identifier: Apache-2.0
#include "text/mode_fit.h"

#include <cstdio>

#include "engine/mode_capacity.h"
#include "engine/segments.h"
#include "text/charset.h"

namespace qr2d::engine {

namespace {

// Length of the UTF-8 sequence starting at text[at]; 1 for a byte that does
// not start a whole, valid one.
std::size_t SequenceLength(std::span<const std::uint8_t> text, std::size_t at) {
  // The caller passes an at inside the text. The result is at least 1, so a loop that steps by it
  // moves on.
  const std::uint8_t lead = text[at];
  // The high bits of the lead byte give the length: 0xE4 >> 4 is 0xE, so three bytes. A
  // continuation byte (0x80-0xBF) or a lead of 0xF8 and above matches no pattern and counts as
  // one.
  const std::size_t n = lead < 0x80 ? 1 : (lead >> 5) == 0x6 ? 2 : (lead >> 4) == 0xE ? 3 : (lead >> 3) == 0x1E ? 4 : 1;
  // A sequence cut off by the end of the text counts as a single byte, which also keeps the reads
  // below and the caller's subspan inside the text.
  if (at + n > text.size()) return 1;
  for (std::size_t k = 1; k < n; ++k)
    if ((text[at + k] & 0xC0) != 0x80) return 1;
  return n;
}

// Coding types other than 1, 2 and 13 refuse nothing here, so FirstModeMisfit finds no misfit for
// them.
bool ModeHolds(std::int32_t codingType, std::span<const std::uint8_t> character) {
  switch (codingType) {
    case 1: return character.size() == 1 && character[0] >= '0' && character[0] <= '9';
    case 2: return character.size() == 1 && QrAlphanumericValue(character[0]) >= 0;
    case 13: {
      const auto gb = ConvertCharset("UTF-8", "GB2312", character);
      // The size is tested before the two bytes are read. A character that converts to a single
      // byte fails here, and a two-byte one must also have a Hanzi value.
      return gb && gb->size() == 2 &&
             QrHanziValue(static_cast<std::uint8_t>((*gb)[0]), static_cast<std::uint8_t>((*gb)[1])) >= 0;
    }
    default: return true;
  }
}

const char* ModeName(std::int32_t codingType) {
  switch (codingType) {
    case 1: return "numeric";
    case 2: return "alphanumeric";
    case 8: return "kanji";
    case 13: return "chinese";
    default: return "byte";
  }
}

const char* ModeRepertoire(std::int32_t codingType) {
  switch (codingType) {
    case 1: return "the digits 0-9 only";
    case 2: return "0-9, A-Z (capitals), space and $%*+-./: only";
    case 13: return "GB 2312 Chinese characters and symbols (rows A1-AA, B0-FA) only";
    default: return "any byte";
  }
}

// The character as the user would recognise it: itself when printable,
// otherwise its code (U+0009) or, for a stray byte, that byte (0xFF).
std::string Shown(const std::string& character) {
  // The longest text written here, "byte 0x80", takes 10 chars with its terminator.
  char code[16];
  // As a plain char, a byte from 0x80 up could be negative and would fail the range tests below.
  const auto c = static_cast<unsigned char>(character[0]);
  if (character.size() == 1 && (c < 0x20 || c == 0x7F)) {
    std::snprintf(code, sizeof code, "U+%04X", c);
    return code;
  }
  // SequenceLength gives a whole UTF-8 character beyond ASCII two to four bytes, so a lone byte
  // this high is a stray one. Quoting it would put invalid UTF-8 into the message.
  if (character.size() == 1 && c >= 0x80) {
    std::snprintf(code, sizeof code, "byte 0x%02X", c);
    return code;
  }
  return "\"" + character + "\"";
}

}  // namespace

std::optional<ModeMisfit> FirstModeMisfit(std::int32_t codingType, std::span<const std::uint8_t> text) {
  std::size_t position = 1;
  // at counts bytes and position counts characters: after one three-byte Chinese character, the
  // next character has at 3 and position 2.
  for (std::size_t at = 0; at < text.size(); ++position) {
    const std::size_t n = SequenceLength(text, at);
    const auto character = text.subspan(at, n);
    if (!ModeHolds(codingType, character)) return ModeMisfit{position, std::string(character.begin(), character.end())};
    at += n;
  }
  return std::nullopt;
}

std::string ModeMisfitText(std::int32_t codingType, const ModeMisfit& misfit) {
  return std::string(ModeName(codingType)) + " mode cannot hold " + Shown(misfit.character) + " (character " +
         std::to_string(misfit.position) + " of the text); it holds " + ModeRepertoire(codingType);
}

std::string ModeUnit(std::int32_t codingType, std::size_t count) {
  // Only digits and bytes have a word of their own; other types count characters. Zero takes the
  // plural: "0 digits".
  const char* unit = codingType == 1 ? "digit" : codingType == 4 ? "byte" : "character";
  return std::string(unit) + (count == 1 ? "" : "s");
}

std::int32_t MeasuringCodingType(std::int32_t codingType, std::span<const std::uint8_t> text) {
  if (codingType != 0) return codingType;
  // Digits are tried first because they are alphanumeric too. "2024" gives 1, "AB12" fails at the
  // A and gives 2, "ab" fails both and gives 4. An empty text has no misfit and gives 1.
  for (const std::int32_t narrow : {1, 2})
    if (!FirstModeMisfit(narrow, text)) return narrow;
  return 4;
}

std::string CapacityText(std::int32_t codingType, std::int32_t levelIndex, std::span<const std::uint8_t> text,
                         int parts) {
  static constexpr char kLevels[] = "LMQH";
  // For digits and alphanumeric characters the byte length is also the character count, as each is
  // one byte in UTF-8.
  std::size_t count = text.size();
  // Chinese and Kanji characters are two bytes each in their character sets.
  if (codingType == 13 || codingType == 8)
    if (const auto doubleBytes = ConvertCharset("UTF-8", codingType == 13 ? "GB2312" : "SHIFT_JIS", text))
      count = doubleBytes->size() / 2;
  const std::size_t most = QrModeCapacity(codingType, levelIndex);
  // An index outside 0..3 is shown as "?" and never reaches the array.
  const char level = levelIndex >= 0 && levelIndex < 4 ? kLevels[levelIndex] : '?';
  const std::string start = "the text is " + std::to_string(count) + " " + ModeUnit(codingType, count) +
                            "; at level " + level + " ";
  const std::string mode = std::string(" in ") + ModeName(codingType) + " mode";
  const std::string atMost = std::to_string(most) + " " + ModeUnit(codingType, most);
  // The plain sentence needs one symbol and a known limit. With several symbols, or a limit of 0,
  // the text below says that they cannot hold it, and the bracket with the limit of one symbol
  // appears only when that limit is above 0.
  if (parts < 2 && most > 0) return start + "one symbol holds at most " + atMost + mode;
  const std::string symbols = parts < 2 ? std::string("one symbol") : std::to_string(parts) + " symbols";
  return start + symbols + " cannot hold it" + mode + (most > 0 ? " (one holds at most " + atMost + ")" : "");
}

}  // namespace qr2d::engine
