// SPDX-License-Identifier: Apache-2.0
#include "cli/decode_modes_output.h"

#include <algorithm>
#include <cstdio>

#include "cli/symbol_json.h"
#include "text/append_report.h"
#include "text/eci_charsets.h"
#include "text/symbol_facts.h"

using namespace qr2d::engine;

// Works from the facts DescribeSymbol draws from the segments, so a field appears only when its
// fact is present. Finish calls it on a joined stream as well and then drops the field that makes
// no sense there.
void AddModeFields(nlohmann::ordered_json& record, std::span<const DecodedSegment> segments) {
  const SymbolFacts facts = DescribeSymbol(segments);
  record["symbology_identifier"] = SymbologyIdentifier(facts);
  if (!facts.ecis.empty()) record["eci"] = facts.ecis;
  // An ECI we have no character set for: its bytes are shown as guessed.
  std::vector<std::uint32_t> unknown;
  for (const std::uint32_t eci : facts.ecis)
    if (EciCharset(eci) == nullptr) unknown.push_back(eci);
  if (!unknown.empty()) record["eci_unknown"] = unknown;
  if (facts.gs1) record["gs1"] = true;
  if (facts.applicationIndicator) record["application_indicator"] = ApplicationIndicatorText(*facts.applicationIndicator);
  // Positions count from 0 in the symbol but from 1 in the record: position 0 of 3 is written as 1
  // with total 3.
  if (facts.append)
    record["structured_append"] = {
        {"position", facts.append->position + 1}, {"total", facts.append->total}, {"parity", facts.append->parity}};
}

bool AppendedParts::Take(const std::string& file, std::span<const std::uint8_t> stream) {
  const AppendJoiner::Added added = joiner_.Add(stream);
  if (added == AppendJoiner::Added::NotAPart) return false;
  // files_ runs parallel to the joiner's messages by index. Growing it here gives a newly opened
  // message an empty list before the loop below writes to it.
  files_.resize(joiner_.Messages().size());
  // The message a part joined is found again by its header.
  const auto segments = SplitSegmentStream(stream);
  // The segments and the header are used unchecked because Add has just accepted this same stream
  // as a part.
  const auto header = FindAppendHeader(*segments);
  for (std::size_t i = 0; i < joiner_.Messages().size(); ++i) {
    const AppendMessage& m = joiner_.Messages()[i];
    // Total and parity together identify a message; the position is left out because it differs
    // between the parts of one message.
    if (m.total != header->total || m.parity != header->parity) continue;
    // A picture holding two parts of one message is listed once.
    if (std::find(files_[i].begin(), files_[i].end(), file) == files_[i].end()) files_[i].push_back(file);
  }
  return true;
}

int AppendedParts::Finish(bool json) const {
  int status = 0;
  for (std::size_t i = 0; i < joiner_.Messages().size(); ++i) {
    const AppendMessage& m = joiner_.Messages()[i];
    const JoinedMessage joined = JoinMessage(m);
    if (!joined.text) {
      const std::string what = "structured append of " + std::to_string(m.total) + " symbols";
      std::fprintf(stderr, "qr2d decode: %s: %s\n", what.c_str(), joined.problem.c_str());
      if (json) {
        const nlohmann::ordered_json record = {
            {"joined", true}, {"files", files_[i]}, {"ok", false}, {"message", joined.problem}};
        std::fputs(JsonLine(record).c_str(), stdout);
      }
      // The loop goes on, so one incomplete message sets the status but does not hide the joined
      // ones after it.
      status = 1;
      continue;
    }
    const std::vector<std::uint8_t> stream = m.JoinedStream();
    const auto segments = SplitSegmentStream(stream);
    const std::string& text = *joined.text;
    if (json) {
      nlohmann::ordered_json record = {{"joined", true}, {"files", files_[i]}, {"ok", true}, {"text", text}};
      AddModeFields(record, *segments);
      // A joined record stands for the whole message, so one part's position would mislead.
      // Erasing does nothing when the field is absent.
      record.erase("structured_append");
      record["content"] = ContentJson(text);
      std::fputs(JsonLine(record).c_str(), stdout);
    } else {
      // Written by length, so a zero byte in the text does not cut it short.
      std::fwrite(text.data(), 1, text.size(), stdout);
      std::fputc('\n', stdout);
    }
  }
  return status;
}
