// zint as a black-box writer of rMQR symbols, and the segment streams of
// our parser turned back into segments.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "engine/rmqr_encoder.h"

struct ZintMatrix {
  int height = 0;
  int width = 0;
  std::vector<std::uint8_t> modules;  // row by row, 1 dark
};

// zint's symbol of a UTF-8 text at a size index (0..31) and level (M or H);
// nothing when zint refuses it (too long for the size). zint turns Kanji
// into Shift JIS itself.
std::optional<ZintMatrix> ZintRmqr(const std::string& utf8, int sizeIndex, int level);

// The same text with zint's own choice of size.
std::optional<ZintMatrix> ZintRmqrAutoSize(const std::string& utf8, int level);

// The Shift JIS form of a UTF-8 text (the bytes a reader gets back).
std::string ToShiftJis(const std::string& utf8);

// A segment stream of engine/parser.h as segments over its own bytes, and
// the characters' bytes of all of them in order.
struct ParsedSegments {
  std::vector<qr2d::engine::RmqrSegment> segments;
  std::string bytes;
};
ParsedSegments SegmentsOfStream(const std::vector<std::uint8_t>& stream);
