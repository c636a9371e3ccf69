// SPDX-License-Identifier: Apache-2.0
#include "engine/api/symbol_fields.h"

#include <algorithm>
#include <span>

#include "engine/api/public_content.h"
#include "engine/tables.h"
#include "text/segment_text.h"
#include "text/symbol_content.h"
#include "text/symbol_facts.h"

using namespace qr2d::engine;

namespace qr2d {

namespace {

// Turns one engine read into the public Symbol. The decoded stream is split once, and that one
// segment list feeds the data segments, the joined bytes and text, and the facts taken from the
// header segments. The content is parsed from the finished text, so it comes last.
bool IsDataMode(std::uint8_t mode) {
  switch (static_cast<Mode>(mode)) {
    case Mode::Numeric:
    case Mode::Alphanumeric:
    case Mode::Byte:
    case Mode::Kanji:
    case Mode::Hanzi: return true;
  }
  return false;
}

}  // namespace

std::optional<Symbol> MakeSymbol(const QrSymbolRead& read) {
  // The view ends at read.length, so bytes that output holds beyond it are not parsed as segments.
  const std::span<const std::uint8_t> stream(read.output.data(), static_cast<std::size_t>(read.length));
  const std::optional<std::vector<DecodedSegment>> segments = SplitSegmentStream(stream);
  if (!segments) return std::nullopt;
  Symbol s;
  int eci = kNoEci;  // the designator in force for the segments that follow it
  for (const DecodedSegment& d : *segments) {
    // Header segments (ECI, FNC1, structured append) are fields of the
    // symbol, not data segments.
    if (d.mode == kQrModeEci) eci = static_cast<int>(d.eci);
    // An ECI header has already updated eci by now and is dropped here. With the segments ECI 26,
    // numeric, byte, both data segments carry 26; data ahead of the first ECI carries kNoEci.
    if (!IsDataMode(d.mode)) continue;
    Segment out;
    out.mode = static_cast<Mode>(d.mode);
    out.count = d.count;
    out.bytes.assign(d.characters.begin(), d.characters.end());
    out.eci = eci;
    s.segments.push_back(std::move(out));
  }
  const std::string bytes = SegmentBytes(*segments);
  s.bytes.assign(bytes.begin(), bytes.end());
  s.text = SegmentText(*segments);
  switch (read.family) {
    case QrFamily::kQr: s.symbology = Symbology::QRCode; break;
    case QrFamily::kMicro: s.symbology = Symbology::MicroQRCode; break;
    case QrFamily::kRmqr: s.symbology = Symbology::RMQRCode; break;
  }
  s.version = read.info.version;
  // The name depends on both the symbology and the version, so both must be set before this call.
  s.versionName = versionName(s.symbology, s.version);
  // The read holds the two-bit level indicator of the format information, which is not in level
  // order; the map turns it into the level. The & 3 keeps the subscript within 0..3.
  s.level = static_cast<Level>(QrEcIndicatorMap[read.info.ecLevel & 3]);
  s.mask = read.info.mask;
  s.correctedCodewords = read.info.correctedCount;
  for (std::size_t i = 0; i < s.corners.size(); ++i) s.corners[i] = {read.corners[i].x, read.corners[i].y};
  s.mirrored = read.mirrored;
  const SymbolFacts facts = DescribeSymbol(*segments);
  if (facts.append) s.structuredAppend = {facts.append->position, facts.append->total, facts.append->parity};
  if (facts.gs1) s.fnc1 = Fnc1::First;
  // Tested after gs1, so Second stands if both facts are present.
  if (facts.applicationIndicator) s.fnc1 = Fnc1::Second, s.applicationIndicator = *facts.applicationIndicator;
  s.symbologyIdentifier = ::SymbologyIdentifier(facts);
  s.content = PublicContent(ParseSymbolContent(s.text));
  return s;
}

}  // namespace qr2d
