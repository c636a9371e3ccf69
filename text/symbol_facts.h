// SPDX-License-Identifier: Apache-2.0
// What a symbol's header segments say beside its text: the ECIs, FNC1 (GS1
// or an application indicator), structured append; and the symbology
// identifier a reader transmits for it.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "text/segment_text.h"
#include "text/structured_append.h"

namespace qr2d::engine {

struct SymbolFacts {
  std::vector<std::uint32_t> ecis;                    // in stream order
  bool gs1 = false;                                   // FNC1 in first position
  std::optional<std::uint8_t> applicationIndicator;   // FNC1 in second position, as read
  std::optional<AppendHeader> append;
};

SymbolFacts DescribeSymbol(std::span<const DecodedSegment> segments);

// "]Q1" plain, "]Q2" with an ECI; "]Q3"/"]Q4" GS1 without/with an ECI;
// "]Q5"/"]Q6" FNC1 second position without/with an ECI.
std::string SymbologyIdentifier(const SymbolFacts& facts);

}  // namespace qr2d::engine
