#include "text/append_report.h"

#include <vector>

std::string SymbolLine(std::span<const DecodedSegment> segments) {
  const std::string text = SegmentText(segments);
  const auto header = FindAppendHeader(segments);
  if (!header) return text;
  return AppendPartText(*header) + ": " + text;
}

JoinedMessage JoinMessage(const AppendMessage& message) {
  if (!message.Complete()) return {std::nullopt, MissingPartsText(message)};
  if (message.conflicting) return {std::nullopt, "two different symbols for one part"};
  const std::vector<std::uint8_t> stream = message.JoinedStream();
  const auto segments = SplitSegmentStream(stream);
  if (!segments || !message.ParityMatches())
    return {std::nullopt, "the joined parts do not have the parity they announce"};
  return {SegmentText(*segments), std::string()};
}
