#include "engine/api/symbol_fields.h"

#include <algorithm>
#include <span>

#include "engine/tables.h"
#include "text/segment_text.h"

namespace qr2d {

namespace {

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

std::string SymbologyIdentifier(bool eci, Fnc1 fnc1) {
  // Model 2 symbols: 1 plain, 2 with ECI; 3/4 FNC1 first, 5/6 FNC1 second, without/with ECI.
  int m = 1;
  switch (fnc1) {
    case Fnc1::None: m = eci ? 2 : 1; break;
    case Fnc1::First: m = eci ? 4 : 3; break;
    case Fnc1::Second: m = eci ? 6 : 5; break;
  }
  return "]Q" + std::to_string(m);
}

std::optional<Symbol> MakeSymbol(const QrSymbolRead& read) {
  const std::span<const std::uint8_t> stream(read.output.data(), static_cast<std::size_t>(read.length));
  const std::optional<std::vector<DecodedSegment>> segments = SplitSegmentStream(stream);
  if (!segments) return std::nullopt;
  Symbol s;
  for (const DecodedSegment& d : *segments) {
    // Header segments (ECI, FNC1, structured append) are fields of the
    // symbol, not data segments.
    if (!IsDataMode(d.mode)) continue;
    Segment out;
    out.mode = static_cast<Mode>(d.mode);
    out.count = d.count;
    out.bytes.assign(d.characters.begin(), d.characters.end());
    s.segments.push_back(std::move(out));
  }
  const std::string bytes = SegmentBytes(*segments);
  s.bytes.assign(bytes.begin(), bytes.end());
  s.text = SegmentText(*segments);
  s.version = read.info.version;
  s.level = static_cast<Level>(QrEcIndicatorMap[read.info.ecLevel & 3]);
  s.mask = read.info.mask;
  s.correctedCodewords = read.info.correctedCount;
  for (std::size_t i = 0; i < s.corners.size(); ++i) s.corners[i] = {read.corners[i].x, read.corners[i].y};
  s.mirrored = read.mirrored;
  // The segment stream carries no ECI, FNC1 or structured append yet: the
  // symbol keeps the "not present" values until it does.
  const bool eci = std::any_of(s.segments.begin(), s.segments.end(), [](const Segment& g) { return g.eci != kNoEci; });
  s.symbologyIdentifier = SymbologyIdentifier(eci, s.fnc1);
  return s;
}

}  // namespace qr2d
