// SPDX-License-Identifier: Apache-2.0
#include "text/append_report.h"

#include <algorithm>
#include <vector>

namespace qr2d::engine {

// Turns symbols, and messages spread over several of them, into the lines a reader shows.
// ReadOutSymbols feeds the streams of one picture to the caller's joiner, then looks up the
// message of each newly taken part and has JoinMessage give its text. The joiner is the state that
// lasts between calls, so parts from earlier pictures can complete a message now.
std::string SymbolLine(std::span<const DecodedSegment> segments) {
  const std::string text = SegmentText(segments);
  const auto header = FindAppendHeader(segments);
  if (!header) return text;
  return AppendPartText(*header) + ": " + text;
}

// The checks run in this order, so a conflict is reported only once no part is missing. A joined
// stream that does not split into segments gets the parity message too.
JoinedMessage JoinMessage(const AppendMessage& message) {
  if (!message.Complete()) return {std::nullopt, MissingPartsText(message)};
  if (message.conflicting) return {std::nullopt, "two different symbols for one part"};
  const std::vector<std::uint8_t> stream = message.JoinedStream();
  const auto segments = SplitSegmentStream(stream);
  if (!segments || !message.ParityMatches())
    return {std::nullopt, "the joined parts do not have the parity they announce"};
  return {SegmentText(*segments), std::string()};
}

namespace {

// Total and parity together identify a message. Null when a restart of the joiner has dropped it
// since the part was taken in.
const AppendMessage* MessageOf(const AppendJoiner& joiner, const AppendHeader& header) {
  for (const AppendMessage& m : joiner.Messages())
    if (m.total == header.total && m.parity == header.parity) return &m;
  return nullptr;
}

}  // namespace

SymbolsReadOut ReadOutSymbols(std::span<const SymbolToShow> symbols, AppendJoiner& joiner, bool oneMessage) {
  SymbolsReadOut out;
  struct NewPart {
    AppendHeader header;
    const std::string* line;
  };
  std::vector<NewPart> parts;
  // All symbols go in before any part is shown, as a later one may complete an earlier one's
  // message. Part 1 of 2, a plain symbol and part 2 of 2 thus give two lines if the parts join:
  // the plain one, then the joined text.
  for (const SymbolToShow& symbol : symbols) {
    const auto segments = SplitSegmentStream(symbol.stream);
    const auto header = segments ? FindAppendHeader(*segments) : std::nullopt;
    AppendJoiner::Added added = header ? joiner.Add(symbol.stream) : AppendJoiner::Added::NotAPart;
    if (oneMessage && (added == AppendJoiner::Added::Conflicting || joiner.Messages().size() > 1)) {
      joiner = AppendJoiner();
      // The restart dropped this symbol's part too, so it is added again.
      added = joiner.Add(symbol.stream);
    }
    const bool repeated = added == AppendJoiner::Added::Repeated;
    out.fresh.push_back(!repeated);
    if (repeated) continue;
    if (added == AppendJoiner::Added::NotAPart) {
      out.lines.push_back(symbol.line);
      out.finished = true;
    } else {
      parts.push_back({*header, &symbol.line});
    }
  }
  // A part stands for itself until its message is whole.
  std::vector<const AppendMessage*> joinedShown;
  for (const NewPart& part : parts) {
    const AppendMessage* message = MessageOf(joiner, part.header);
    const JoinedMessage joined = message != nullptr && message->Complete() ? JoinMessage(*message) : JoinedMessage{};
    if (!joined.text) {
      out.lines.push_back(*part.line);
    } else if (std::find(joinedShown.begin(), joinedShown.end(), message) == joinedShown.end()) {
      joinedShown.push_back(message);
      out.lines.push_back(*joined.text);
    }
  }
  bool whole = false;
  for (const AppendMessage& message : joiner.Messages()) {
    const JoinedMessage joined = JoinMessage(message);
    out.partStatus.push_back(joined.text ? "all " + std::to_string(message.total) + " parts joined" : joined.problem);
    whole = whole || message.Complete();
  }
  out.finished = out.finished || whole;
  // This comes last because the status lines above are read from the joiner. A complete message
  // that failed its parity is dropped as well.
  if (oneMessage && whole) joiner = AppendJoiner();
  return out;
}

}  // namespace qr2d::engine
