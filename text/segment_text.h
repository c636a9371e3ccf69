// SPDX-License-Identifier: Apache-2.0
// The decoder's segment stream for people and programs: split into segments,
// as raw characters, and as UTF-8 text.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

namespace qr2d::engine {

// One segment of a segment stream.
struct DecodedSegment {
  std::uint8_t mode = 0;    // 1 numeric, 2 alphanumeric, 4 byte, 8 Kanji, 13 Chinese;
                            // 3 structured append, 5 / 9 FNC1 first / second, 7 ECI
  std::uint8_t subset = 0;  // Chinese subset indicator; 0 for the other modes
  std::uint16_t count = 0;  // characters, as the count field said
  std::span<const std::uint8_t> characters;  // count bytes, 2 * count for Chinese and Kanji
  std::uint32_t eci = 0;                     // ECI: the assignment number
  std::uint8_t applicationIndicator = 0;     // FNC1 second: as read (0-99, or a letter + 100)
  std::uint8_t position = 0;                 // structured append: 0-based position,
  std::uint8_t total = 0;                    //   number of symbols (1-16)
  std::uint8_t parity = 0;                   //   and the message's parity
};

// Splits a segment stream; stops at the zero mode byte or at the end of the
// span. Empty when a segment is cut short or a mode byte is unknown. end, when
// given, receives the length of the segments (where the zero byte is).
std::optional<std::vector<DecodedSegment>> SplitSegmentStream(std::span<const std::uint8_t> stream,
                                                              std::size_t* end = nullptr);

// The characters of all segments as they are (a Chinese or Kanji character is
// its two GB 2312 or Shift JIS bytes): nothing converted, nothing lost.
std::string SegmentBytes(std::span<const DecodedSegment> segments);

// UTF-8 text: numeric and alphanumeric as they are, Chinese from GB 2312,
// Kanji from Shift JIS, and each run of byte segments in the character set of
// the ECI in force, else guessed (UTF-8, Shift JIS or GB18030, ISO-8859-1).
// After FNC1, alphanumeric "%" is the GS1 separator 1D and "%%" a "%"; FNC1
// in second position puts its application indicator before the data, as
// readers transmit it.
// Characters that cannot be converted become U+FFFD.
std::string SegmentText(std::span<const DecodedSegment> segments);

// An application indicator as people write it: "00".."99", or the letter
// (value less 100); empty for a value that is neither.
std::string ApplicationIndicatorText(std::uint8_t value);

// "numeric", "alphanumeric", "byte", "kanji", "chinese", "eci",
// "structured append", "fnc1 first", "fnc1 second"; "unknown" otherwise.
const char* SegmentModeName(std::uint8_t mode);

}  // namespace qr2d::engine
