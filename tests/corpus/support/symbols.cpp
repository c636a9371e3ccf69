// SPDX-License-Identifier: Apache-2.0
#include "support/symbols.h"

#include <array>
#include <span>


namespace corpus {
namespace {

// Draws random symbols together with the bytes they carry. DrawSymbol picks encoder, level,
// payload kind and version, turns the version into a range of lengths, and has MakePayload fill a
// length from it until an encoder accepts the result. Each choice takes from the same Draw, so
// adding or reordering draws shifts what follows for a given seed.
enum class Payload { Bytes, Text, Numeric, Alphanumeric };

int CodingType(Payload p) { return p == Payload::Numeric ? 1 : p == Payload::Alphanumeric ? 2 : 4; }

std::string MakePayload(Draw& draw, Payload p, int length) {
  static constexpr char kAlnum[] = "0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZ $%*+-./:";
  static constexpr const char* kStarts[] = {"https://example.org/", "WIFI:S:", "mailto:", "tel:+", "BEGIN:VCARD "};
  std::string s;
  if (p == Payload::Text && draw.Chance(40)) s = kStarts[draw.Below(5)];
  while (static_cast<int>(s.size()) < length) {
    switch (p) {
      case Payload::Bytes: s += static_cast<char>(draw.Below(256)); break;
      case Payload::Text: s += static_cast<char>(draw.Between(32, 126)); break;
      case Payload::Numeric: s += static_cast<char>('0' + draw.Below(10)); break;
      case Payload::Alphanumeric: s += kAlnum[draw.Below(45)]; break;
    }
  }
  // A drawn start can be longer than the length asked for: length 5 cuts the first one to "https".
  s.resize(static_cast<std::size_t>(length));
  return s;
}

}  // namespace

std::optional<Coded> DrawSymbol(Draw& draw, int minVersion, int maxVersion) {
  Coded c;
  const bool ours = draw.Chance(55);
  c.encoder = ours ? "ours" : "qrencode";
  c.level = draw.Below(4);
  const int d = draw.Below(100);
  Payload p = d < 35 ? Payload::Bytes : d < 75 ? Payload::Text : d < 88 ? Payload::Numeric : Payload::Alphanumeric;
  const int version = draw.Between(minVersion, maxVersion);
  // For libqrencode the length is counted as bytes whatever the payload kind.
  const int type = ours ? CodingType(p) : 4;
  // One more than the version below can hold; version 1 has none below it.
  const int lo = version == 1 ? 1 : qrtest::SegmentCapacity(version - 1, c.level, type) + 1;
  const int hi = qrtest::SegmentCapacity(version, c.level, type);
  int length = draw.Between(std::min(lo, hi), hi);
  // Our encoder's version choice may differ by a bit from the count above,
  // and libqrencode packs text tighter: shorten until the symbol fits.
  for (int attempt = 0; attempt < 12 && length > 0; ++attempt) {
    c.bytes = MakePayload(draw, p, length);
    auto symbol = ours ? qrtest::EncodeOurs(c.bytes, c.level, CodingType(p))
                       : qrtest::EncodeQrencode(c.bytes, 0, c.level, p != Payload::Bytes);
    if (symbol && symbol->Version() <= maxVersion) {
      c.symbol = std::move(*symbol);
      return c;
    }
    // Integer division shrinks even small lengths: 10 becomes 9, and 1 becomes 0, which ends the
    // loop.
    length = length * 9 / 10;
  }
  return std::nullopt;
}

}  // namespace corpus
