// SPDX-License-Identifier: Apache-2.0
#include "text/one_segment.h"

#include <algorithm>

#include "engine/kanji.h"
#include "engine/segments.h"
#include "engine/tables.h"
#include "text/charset.h"

namespace qr2d::engine {

namespace {

bool AllDigits(std::span<const std::uint8_t> text) {
  // all_of is true for an empty range, so an empty text counts as digits, and Auto gives it
  // numeric mode.
  return std::all_of(text.begin(), text.end(), [](std::uint8_t c) { return c >= '0' && c <= '9'; });
}

bool AllAlphanumeric(std::span<const std::uint8_t> text) {
  return std::all_of(text.begin(), text.end(), [](std::uint8_t c) { return QrAlphanumericValue(c) >= 0; });
}

// The text's Shift JIS form when every character is a Kanji-mode one.
std::optional<std::string> KanjiBytes(std::span<const std::uint8_t> text) {
  std::optional<std::string> sjis = ConvertCharset("UTF-8", "SHIFT_JIS", text);
  // The even length keeps the pairwise reads below in bounds. Two one-byte characters also make an
  // even length, so each pair still has to prove itself a Kanji value.
  if (!sjis || sjis->empty() || sjis->size() % 2 != 0) return std::nullopt;
  for (std::size_t i = 0; i < sjis->size(); i += 2)
    if (QrKanjiValue(static_cast<std::uint8_t>((*sjis)[i]), static_cast<std::uint8_t>((*sjis)[i + 1])) < 0)
      return std::nullopt;
  return sjis;
}

}  // namespace

OneSegment OneSegmentOf(std::span<const std::uint8_t> text, TextMode mode) {
  OneSegment s;
  // Only a view is kept: the caller's bytes must outlive the result.
  s.text = text;
  switch (mode) {
    case TextMode::Auto:
      // Digits also pass the alphanumeric test, so they go first. When KanjiBytes fails, sjis
      // stays empty and Bytes() returns the UTF-8 text for byte mode.
      if (AllDigits(text)) s.mode = kQrModeNumeric;
      else if (AllAlphanumeric(text)) s.mode = kQrModeAlnum;
      else if ((s.sjis = KanjiBytes(text))) s.mode = kQrModeKanji;
      else s.mode = kQrModeByte;
      break;
    case TextMode::Numeric: s.mode = AllDigits(text) ? kQrModeNumeric : 0; break;
    case TextMode::Alphanumeric: s.mode = AllAlphanumeric(text) ? kQrModeAlnum : 0; break;
    // KanjiBytes refuses an empty text, so that case is accepted before it is called.
    case TextMode::Kanji: s.mode = text.empty() || (s.sjis = KanjiBytes(text)) ? kQrModeKanji : 0; break;
    case TextMode::Byte: s.mode = kQrModeByte; break;
    case TextMode::Chinese: s.mode = 0; break;
  }
  return s;
}

long SegmentDataBits(int mode, std::size_t n) {
  const long count = static_cast<long>(n);
  switch (mode) {
    // Three digits take 10 bits, one left over 4, two left over 7: 8 digits are 20 + 7 = 27 bits.
    case kQrModeNumeric: return 10 * (count / 3) + (count % 3 == 0 ? 0 : count % 3 == 1 ? 4 : 7);
    // A pair takes 11 bits and a last single character 6: 5 characters are 22 + 6 = 28 bits.
    case kQrModeAlnum: return 11 * (count / 2) + 6 * (count % 2);
    case kQrModeByte: return 8 * count;
    case kQrModeKanji: return 13 * count;
    default: return 0;
  }
}

std::size_t MostSegmentCharacters(int mode, long room, int countBits) {
  const std::size_t largestCount = (std::size_t{1} << countBits) - 1;
  // Counts up until the next character would not fit: in 20 bits, 6 digits take 20 and a seventh
  // would make 24, so the answer is 6. A negative room gives 0.
  std::size_t n = 0;
  while (n < largestCount && SegmentDataBits(mode, n + 1) <= room) ++n;
  return n;
}

const char* SegmentModeWord(int mode) {
  return mode == kQrModeNumeric ? "numeric" : mode == kQrModeAlnum ? "alphanumeric" : mode == kQrModeKanji ? "Kanji" : "byte";
}

}  // namespace qr2d::engine
