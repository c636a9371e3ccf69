// SPDX-License-Identifier: Apache-2.0
#include "text/byte_text_guess.h"

#include "text/charset.h"

namespace qr2d::engine {

namespace {

// Shift JIS as Windows writes it: CP932 keeps 5C and 7E as ASCII.
constexpr const char* kShiftJis = "CP932";

bool InRange(std::uint8_t b, std::uint8_t low, std::uint8_t high) { return b >= low && b <= high; }

// Weights in tenths, per character. Kana are the surest sign of Japanese and
// never occur in Chinese; half-width katakana count a little less than a
// level 1 hanzi per byte pair, so that Chinese text that happens to read as
// a string of them stays Chinese.
constexpr int kKana = 30;
constexpr int kHalfWidthKana = 9;
constexpr int kCommonIdeograph = 20;
constexpr int kPunctuation = 10;
constexpr int kRare = -20;
// Half-width voiced marks after a kana that takes them are the commonest
// spelling of half-width katakana words; anywhere else they are noise.
constexpr int kVoicedMarkPlaced = 10;
constexpr int kVoicedMarkStray = -20;

// ｳ, ｶ..ﾄ and ﾊ..ﾎ take the voiced mark ﾞ (DE); ﾊ..ﾎ the semi-voiced ﾟ (DF).
int VoicedMarkWeight(std::uint8_t mark, std::uint8_t before) {
  const bool takesVoiced = before == 0xB3 || InRange(before, 0xB6, 0xC4) || InRange(before, 0xCA, 0xCE);
  const bool takesSemiVoiced = InRange(before, 0xCA, 0xCE);
  return (mark == 0xDE ? takesVoiced : takesSemiVoiced) ? kVoicedMarkPlaced : kVoicedMarkStray;
}

int ShiftJisDoubleByteWeight(std::uint8_t lead, std::uint8_t trail) {
  if (lead == 0x82 && trail >= 0x9F) return kKana;                // hiragana
  if (lead == 0x83 && trail <= 0x96) return kKana;                // katakana
  if (lead == 0x81 || lead == 0x82) return kPunctuation;          // symbols, full-width letters
  if (InRange(lead, 0x88, 0x98)) return kCommonIdeograph;         // JIS level 1 kanji
  if (InRange(lead, 0x99, 0x9F) || InRange(lead, 0xE0, 0xEA)) return 0;  // level 2
  return kRare;  // Cyrillic and Greek rows, vendor and user-defined rows
}

int GbDoubleByteWeight(std::uint8_t lead, std::uint8_t trail) {
  if (trail < 0xA1) return kRare;                           // GBK's additions
  if (InRange(lead, 0xB0, 0xD7)) return kCommonIdeograph;   // GB 2312 level 1 hanzi
  if (InRange(lead, 0xD8, 0xF7)) return 0;                  // level 2
  if (InRange(lead, 0xA1, 0xA3)) return kPunctuation;       // symbols, full-width letters
  return kRare;  // kana, Greek, Cyrillic rows, and rows outside GB 2312
}

}  // namespace

bool IsValidUtf8(std::span<const std::uint8_t> s) {
  std::size_t i = 0;
  while (i < s.size()) {
    const std::uint8_t b = s[i];
    int extra = 0;
    std::uint32_t cp = 0;
    if (b < 0x80) {
      ++i;
      continue;
    } else if (b >= 0xC2 && b <= 0xDF) {
      extra = 1, cp = b & 0x1F;
    } else if (b >= 0xE0 && b <= 0xEF) {
      extra = 2, cp = b & 0x0F;
    } else if (b >= 0xF0 && b <= 0xF4) {
      extra = 3, cp = b & 0x07;
    } else {
      return false;
    }
    if (s.size() - i <= static_cast<std::size_t>(extra)) return false;
    for (int k = 1; k <= extra; ++k) {
      if ((s[i + k] & 0xC0) != 0x80) return false;
      cp = (cp << 6) | (s[i + k] & 0x3F);
    }
    if ((extra == 2 && cp < 0x800) || (extra == 3 && cp < 0x10000) || cp > 0x10FFFF ||
        (cp >= 0xD800 && cp <= 0xDFFF))
      return false;
    i += extra + 1;
  }
  return true;
}

int ShiftJisScore(std::span<const std::uint8_t> bytes) {
  int score = 0;
  std::uint8_t halfWidthBefore = 0;  // the half-width kana just before, or 0
  for (std::size_t i = 0; i < bytes.size();) {
    const std::uint8_t b = bytes[i];
    if (InRange(b, 0xA1, 0xDF)) {
      score += kHalfWidthKana;
      if (b >= 0xDE) score += VoicedMarkWeight(b, halfWidthBefore);
      halfWidthBefore = b;
      ++i;
      continue;
    }
    halfWidthBefore = 0;
    if (b < 0x80) {
      ++i;
    } else if (i + 1 < bytes.size()) {
      score += ShiftJisDoubleByteWeight(b, bytes[i + 1]);
      i += 2;
    } else {
      break;
    }
  }
  return score;
}

int Gb18030Score(std::span<const std::uint8_t> bytes) {
  int score = 0;
  for (std::size_t i = 0; i < bytes.size();) {
    const std::uint8_t b = bytes[i];
    if (b < 0x80) {
      ++i;
    } else if (i + 1 < bytes.size() && InRange(bytes[i + 1], 0x30, 0x39)) {
      score += kRare;  // a four-byte character
      i += 4;
    } else if (i + 1 < bytes.size()) {
      score += GbDoubleByteWeight(b, bytes[i + 1]);
      i += 2;
    } else {
      break;
    }
  }
  return score;
}

GuessedText GuessByteText(std::span<const std::uint8_t> bytes) {
  if (IsValidUtf8(bytes)) return {std::string(bytes.begin(), bytes.end()), "UTF-8"};
  auto sjis = ConvertCharset(kShiftJis, "UTF-8", bytes);
  auto gb = ConvertCharset("GB18030", "UTF-8", bytes);
  if (sjis && gb) {
    if (ShiftJisScore(bytes) > Gb18030Score(bytes)) return {std::move(*sjis), "Shift_JIS"};
    return {std::move(*gb), "GB18030"};
  }
  if (sjis) return {std::move(*sjis), "Shift_JIS"};
  if (gb) return {std::move(*gb), "GB18030"};
  if (auto latin = ConvertCharset("ISO-8859-1", "UTF-8", bytes)) return {std::move(*latin), "ISO-8859-1"};
  return {"\xEF\xBF\xBD", "ISO-8859-1"};  // unreachable: every byte is an ISO-8859-1 character
}

}  // namespace qr2d::engine
