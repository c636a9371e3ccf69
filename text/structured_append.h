// SPDX-License-Identifier: Apache-2.0
// Joining the symbols of a structured-append message: parts read in any
// order, from any number of pictures, become the message once all are there.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "text/segment_text.h"

namespace qr2d::engine {

// The structured-append header of a symbol: position 0..total-1, total 1..16.
struct AppendHeader {
  int position = 0;
  int total = 1;
  std::uint8_t parity = 0;
};

// The first structured-append header among the segments, if any.
std::optional<AppendHeader> FindAppendHeader(std::span<const DecodedSegment> segments);

// The parity of a message as the standard forms it: every byte of its data
// (the characters of every segment, Kanji and Chinese as their two bytes)
// combined by exclusive or.
std::uint8_t MessageParity(std::span<const DecodedSegment> segments);

// One message being joined: its parts by position, each a segment stream.
struct AppendMessage {
  int total = 0;
  std::uint8_t parity = 0;
  std::vector<std::optional<std::vector<std::uint8_t>>> parts;  // by position; empty: not read yet
  bool conflicting = false;  // two different symbols claimed one position

  bool Complete() const;
  // Positions not read yet, counting from 1.
  std::vector<int> Missing() const;
  // The parts' streams end to end with one zero byte after them: a character
  // split across two symbols joins again. Complete messages only.
  std::vector<std::uint8_t> JoinedStream() const;
  // Whether the joined data has the parity every part announced.
  bool ParityMatches() const;
};

// Collects the messages of the symbols it is given.
class AppendJoiner {
 public:
  enum class Added {
    NotAPart,     // the symbol has no structured-append header (or a nonsensical one)
    New,          // a part not seen before
    Repeated,     // the same part again (a camera sees it frame after frame)
    Conflicting,  // another symbol for a position already taken
  };
  // stream: a symbol's segment stream (the zero byte after it optional).
  Added Add(std::span<const std::uint8_t> stream);
  const std::vector<AppendMessage>& Messages() const { return messages_; }

 private:
  std::vector<AppendMessage> messages_;
};

// "part 2 of 5"; for missing parts "parts 2, 4 of 5 missing".
std::string AppendPartText(const AppendHeader& header);
std::string MissingPartsText(const AppendMessage& message);

}  // namespace qr2d::engine
