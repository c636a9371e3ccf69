// SPDX-License-Identifier: Apache-2.0
#include "text/text_units.h"

#include <optional>
#include <string>

#include "engine/kanji.h"
#include "engine/segments.h"
#include "text/byte_text_guess.h"
#include "text/charset.h"

namespace qr2d::engine {

namespace {

// Bytes of the UTF-8 character that begins with b.
std::size_t Utf8Length(std::uint8_t b) { return b < 0x80 ? 1 : b < 0xE0 ? 2 : b < 0xF0 ? 3 : 4; }

// The conversions a text's characters go through, opened once a text.
struct Converters {
  CharsetConverter toShiftJis{"UTF-8", "SHIFT_JIS"};
  CharsetConverter toGb2312{"UTF-8", "GB2312"};
  CharsetConverter fromCp932{"CP932", "UTF-8"};
};

// The 13-bit value of a character in a double-byte set, or -1. The Kanji
// form must read back to the same character through CP932 too, as readers
// differ on the few characters where Shift JIS and CP932 part.
std::int16_t DoubleByteValue(Converters& converters, std::span<const std::uint8_t> character, bool kanji) {
  const auto encoded = (kanji ? converters.toShiftJis : converters.toGb2312).Convert(character);
  if (!encoded || encoded->size() != 2) return -1;
  const auto first = static_cast<std::uint8_t>((*encoded)[0]);
  const auto second = static_cast<std::uint8_t>((*encoded)[1]);
  if (!kanji) return static_cast<std::int16_t>(QrHanziValue(first, second));
  // Only the rows of Japanese text: symbols, full-width letters, kana and the
  // kanji. Readers disagree on the Greek, Cyrillic and box-drawing rows.
  const bool japaneseRow = first == 0x81 || first == 0x82 || (first == 0x83 && second <= 0x96) ||
                           (first >= 0x88 && first <= 0x9F) || (first >= 0xE0 && first <= 0xEA);
  if (!japaneseRow) return -1;
  const auto back =
      converters.fromCp932.Convert(std::span(reinterpret_cast<const std::uint8_t*>(encoded->data()), encoded->size()));
  if (!back || *back != std::string(character.begin(), character.end())) return -1;
  return static_cast<std::int16_t>(QrKanjiValue(first, second));
}

}  // namespace

std::optional<PreparedText> PrepareText(std::span<const std::uint8_t> utf8, const char* charset, bool doubleByte) {
  PreparedText text;
  if (!IsValidUtf8(utf8)) {
    if (charset != nullptr) return std::nullopt;
    text.bytes.assign(utf8.begin(), utf8.end());
    text.units.resize(utf8.size());
    return text;
  }
  std::optional<Converters> converters;
  if (doubleByte) converters.emplace();
  std::optional<CharsetConverter> toCharset;
  if (charset != nullptr) toCharset.emplace("UTF-8", charset);
  for (std::size_t i = 0; i < utf8.size();) {
    const std::span<const std::uint8_t> character = utf8.subspan(i, Utf8Length(utf8[i]));
    i += character.size();
    QrInputUnit unit;
    if (charset == nullptr) {
      text.bytes.insert(text.bytes.end(), character.begin(), character.end());
      unit.length = static_cast<std::uint8_t>(character.size());
    } else {
      const auto converted = toCharset->Convert(character);
      if (!converted || converted->empty() || converted->size() > 255) return std::nullopt;
      text.bytes.insert(text.bytes.end(), converted->begin(), converted->end());
      unit.length = static_cast<std::uint8_t>(converted->size());
    }
    if (doubleByte && character.size() > 1) {
      unit.kanji = DoubleByteValue(*converters, character, true);
      unit.hanzi = DoubleByteValue(*converters, character, false);
    }
    text.units.push_back(unit);
  }
  return text;
}

}  // namespace qr2d::engine
