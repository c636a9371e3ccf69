// What a reader shows of structured-append symbols: the line of one symbol,
// a part named as such, and a message once its parts are in.
#pragma once

#include <optional>
#include <span>
#include <string>

#include "text/segment_text.h"
#include "text/structured_append.h"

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
