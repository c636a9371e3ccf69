// SPDX-License-Identifier: Apache-2.0
#include "text/structured_append.h"

#include <algorithm>

#include "engine/tables.h"

namespace qr2d::engine {

// Collects the parts of structured-append messages until each is whole and tells what is still to
// be read. Add splits a symbol's stream, takes its header and files the stream by position in
// messages_, the state shared by successive calls. An AppendMessage then answers from its slots:
// Complete and Missing look at which are filled, while ParityMatches splits the result of
// JoinedStream again and checks it. JoinedStream skips empty slots silently, so Complete has to be
// checked first.
std::optional<AppendHeader> FindAppendHeader(std::span<const DecodedSegment> segments) {
  for (const DecodedSegment& s : segments)
    if (s.mode == kQrModeStructuredAppend) return AppendHeader{s.position, s.total, s.parity};
  return std::nullopt;
}

// Exclusive or ignores order: bytes 0x41 and 0x42 give 0x03 either way round. No segments give 0.
std::uint8_t MessageParity(std::span<const DecodedSegment> segments) {
  std::uint8_t parity = 0;
  for (const DecodedSegment& s : segments)
    for (const std::uint8_t b : s.characters) parity ^= b;
  return parity;
}

bool AppendMessage::Complete() const {
  return std::all_of(parts.begin(), parts.end(), [](const auto& p) { return p.has_value(); });
}

std::vector<int> AppendMessage::Missing() const {
  std::vector<int> missing;
  for (std::size_t i = 0; i < parts.size(); ++i)
    if (!parts[i]) missing.push_back(static_cast<int>(i) + 1);
  return missing;
}

std::vector<std::uint8_t> AppendMessage::JoinedStream() const {
  std::vector<std::uint8_t> joined;
  for (const auto& part : parts)
    if (part) joined.insert(joined.end(), part->begin(), part->end());
  // Add stores each part without its terminator, so the joined stream needs one of its own.
  joined.push_back(0);
  return joined;
}

bool AppendMessage::ParityMatches() const {
  const std::vector<std::uint8_t> joined = JoinedStream();
  const auto segments = SplitSegmentStream(joined);
  // A joined stream that does not split counts as a mismatch.
  return segments && MessageParity(*segments) == parity;
}

AppendJoiner::Added AppendJoiner::Add(std::span<const std::uint8_t> stream) {
  std::size_t end = 0;
  const auto segments = SplitSegmentStream(stream, &end);
  if (!segments) return Added::NotAPart;
  const auto header = FindAppendHeader(*segments);
  // Positions count from 0, so position 2 of total 2 is refused; it would index past the end of
  // parts below.
  if (!header || header->position >= header->total) return Added::NotAPart;
  // The stream up to its terminator, so that parts can be laid end to end.
  std::vector<std::uint8_t> own(stream.begin(), stream.begin() + static_cast<std::ptrdiff_t>(end));
  auto message = std::find_if(messages_.begin(), messages_.end(), [&](const AppendMessage& m) {
    return m.total == header->total && m.parity == header->parity;
  });
  if (message == messages_.end()) {
    AppendMessage m;
    m.total = header->total;
    m.parity = header->parity;
    m.parts.resize(static_cast<std::size_t>(header->total));
    messages_.push_back(std::move(m));
    // push_back may move the elements, which leaves the old iterator unusable.
    message = messages_.end() - 1;
  }
  auto& slot = message->parts[static_cast<std::size_t>(header->position)];
  if (!slot) {
    slot = std::move(own);
    return Added::New;
  }
  if (*slot == own) return Added::Repeated;
  // The stream read first stays in the slot, and the flag stays set.
  message->conflicting = true;
  return Added::Conflicting;
}

std::string AppendPartText(const AppendHeader& header) {
  return "part " + std::to_string(header.position + 1) + " of " + std::to_string(header.total);
}

std::string MissingPartsText(const AppendMessage& message) {
  const std::vector<int> missing = message.Missing();
  std::string list;
  for (const int p : missing) list += (list.empty() ? "" : ", ") + std::to_string(p);
  return (missing.size() == 1 ? "part " : "parts ") + list + " of " + std::to_string(message.total) + " missing";
}

}  // namespace qr2d::engine
