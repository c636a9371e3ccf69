// SPDX-License-Identifier: Apache-2.0
// What qr2d decode shows of a symbol's data modes beside its text: the JSON
// fields of ECI, FNC1 and structured append, and the joining of
// structured-append parts across all the pictures of a run.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "text/segment_text.h"
#include "text/structured_append.h"

using namespace qr2d::engine;

// Adds "symbology_identifier" always, and "eci" (with "eci_unknown" for those
// without a known character set), "gs1", "application_indicator",
// "structured_append" where the symbol has them.
void AddModeFields(nlohmann::ordered_json& record, std::span<const DecodedSegment> segments);

// The structured-append parts of a run: kept as they are read, printed
// joined at the end.
class AppendedParts {
 public:
  // True when the symbol is a part (it is then kept, with its file's name).
  bool Take(const std::string& file, std::span<const std::uint8_t> stream);
  // Each message joined, once every part was read and the parity holds: as
  // text (one line) or as a JSON record {"joined": true, "files": [...], ...};
  // otherwise the missing parts named on standard error. Returns the exit
  // status: 0, or 1 when a message is incomplete or its parity is wrong.
  int Finish(bool json) const;

 private:
  AppendJoiner joiner_;
  std::vector<std::vector<std::string>> files_;  // per message, the files its parts came from
};
