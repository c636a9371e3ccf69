// SPDX-License-Identifier: Apache-2.0
// zint as a black-box writer of rMQR symbols, and the segment streams of
// our parser turned back into segments.
#pragma once

#include <cstdint>
#include <optional>
#include <random>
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
// into Shift JIS itself; with an ECI (--eci) into that ECI's charset.
std::optional<ZintMatrix> ZintRmqr(const std::string& utf8, int sizeIndex, int level, int eci = -1);

// The same text with zint's own choice of size.
std::optional<ZintMatrix> ZintRmqrAutoSize(const std::string& utf8, int level, int eci = -1);

// A text of runs of digits, capitals, lower-case letters and Kanji (from
// both Shift JIS ranges), so that a writer mixes its modes.
std::string MixedText(std::mt19937& rng, int runs, int longestRun);

// The Shift JIS form of a UTF-8 text (the bytes a reader gets back).
std::string ToShiftJis(const std::string& utf8);

// A segment stream of engine/parser.h as segments over its own bytes, the
// characters' bytes of all of them in order, and the ECI designator's
// assignment number (-1 without one).
struct ParsedSegments {
  std::vector<qr2d::engine::RmqrSegment> segments;
  std::string bytes;
  int eci = -1;
};
ParsedSegments SegmentsOfStream(const std::vector<std::uint8_t>& stream);
