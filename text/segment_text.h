// The decoder's segment stream for people and programs: split into segments,
// as raw characters, and as UTF-8 text.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

// One segment of a segment stream.
struct DecodedSegment {
  std::uint8_t mode = 0;    // 1 numeric, 2 alphanumeric, 4 byte, 13 Chinese
  std::uint8_t subset = 0;  // Chinese subset indicator; 0 for the other modes
  std::uint16_t count = 0;  // characters, as the count field said
  std::span<const std::uint8_t> characters;  // count bytes, 2 * count for Chinese
};

// Splits a segment stream; stops at the zero mode byte or at the end of the
// span. Empty when a segment is cut short or a mode byte is unknown.
std::optional<std::vector<DecodedSegment>> SplitSegmentStream(std::span<const std::uint8_t> stream);

// The characters of all segments as they are (a Chinese character is its two
// GB 2312 bytes): nothing converted, nothing lost.
std::string SegmentBytes(std::span<const DecodedSegment> segments);

// UTF-8 text: numeric and alphanumeric as they are, Chinese from GB 2312, and
// each run of byte segments as UTF-8 when valid, else GB18030, else ISO-8859-1.
// Characters that cannot be converted become U+FFFD.
std::string SegmentText(std::span<const DecodedSegment> segments);

// "numeric", "alphanumeric", "byte", "chinese"; "unknown" otherwise.
const char* SegmentModeName(std::uint8_t mode);
