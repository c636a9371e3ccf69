// SPDX-License-Identifier: Apache-2.0
#include "text/symbol_facts.h"

#include "engine/tables.h"

namespace qr2d::engine {

// Gathers what the header segments declare in one pass and turns those facts into the identifier.
SymbolFacts DescribeSymbol(std::span<const DecodedSegment> segments) {
  SymbolFacts facts;
  for (const DecodedSegment& s : segments) {
    if (s.mode == kQrModeEci) facts.ecis.push_back(s.eci);
    if (s.mode == kQrModeFnc1First) facts.gs1 = true;
    if (s.mode == kQrModeFnc1Second) facts.applicationIndicator = s.applicationIndicator;
  }
  facts.append = FindAppendHeader(segments);
  return facts;
}

std::string SymbologyIdentifier(const SymbolFacts& facts) {
  // Several ECIs still add only one: GS1 with two of them gives 3 + 1, "]Q4". GS1 is tested first,
  // so it wins over an application indicator.
  const int eci = facts.ecis.empty() ? 0 : 1;
  if (facts.gs1) return "]Q" + std::to_string(3 + eci);
  if (facts.applicationIndicator) return "]Q" + std::to_string(5 + eci);
  return "]Q" + std::to_string(1 + eci);
}

}  // namespace qr2d::engine
