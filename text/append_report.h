// SPDX-License-Identifier: Apache-2.0
// What a reader shows of structured-append symbols: the line of one symbol,
// a part named as such, and a message once its parts are in.
#pragma once

#include <optional>
#include <span>
#include <string>
#include <vector>

#include "text/segment_text.h"
#include "text/structured_append.h"

namespace qr2d::engine {

// The symbol's text; a part of a structured-append message is led by
// "part 2 of 3: ", for its text alone is only a piece of the message.
std::string SymbolLine(std::span<const DecodedSegment> segments);

// A message as a reader reports it: its text once every part is in, each
// position was claimed by one symbol alone and the parity holds; otherwise
// what stands in the way ("parts 2, 3 of 3 missing", ...).
struct JoinedMessage {
  std::optional<std::string> text;
  std::string problem;  // empty when text holds the message
};
JoinedMessage JoinMessage(const AppendMessage& message);

// The symbols of one picture, each with its segment stream and its line.
struct SymbolToShow {
  std::span<const std::uint8_t> stream;
  std::string line;
};

// What a reader shows of them: each symbol's line, except that a message
// whose parts are all in stands once in the place of its parts.
struct SymbolsReadOut {
  std::vector<std::string> lines;
  std::vector<std::string> partStatus;  // of each message being joined: parts missing, joined, or why not
  std::vector<bool> fresh;              // per symbol: shown, not a part seen before
  bool finished = false;                // a symbol that is no part, or a message with all its parts
};

// Parts go to joiner, which may keep them across pictures. oneMessage (a
// camera): a part seen before is not shown again, a part of another message
// (or another symbol for a position taken) starts the joiner afresh, and a
// message once whole is done with.
SymbolsReadOut ReadOutSymbols(std::span<const SymbolToShow> symbols, AppendJoiner& joiner, bool oneMessage);

}  // namespace qr2d::engine
