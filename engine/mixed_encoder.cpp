// SPDX-License-Identifier: Apache-2.0
#include "engine/mixed_encoder.h"

#include <algorithm>
#include <array>
#include <new>

#include "engine/encoder.h"
#include "engine/kanji.h"
#include "engine/segments.h"

namespace qr2d::engine {

namespace {

// Encodes a text as one QR symbol, or as a structured-append series, from segments of several
// modes. ChooseStream finds the smallest version whose capacity holds the planned segments plus
// the headers, and EncodeUnits writes that plan and has the symbol finished. For a series,
// SplitPoints cuts the text, a first pass plans each part to gather the shared parity, and a
// second pass encodes the parts with it. Both passes must plan from the same inputs, or the parity
// would not match the segments written. Segments count in units, which UnitOffsets maps to byte
// positions.
constexpr int kModeBits = 4;
constexpr std::size_t kAppendBits = 4 + 8 + 8;  // mode, position and total, parity
constexpr int kMinParts = 2;
constexpr int kMaxParts = 16;

// The first version of each band of count-field widths.
constexpr std::array<int, 3> kBandFirst = {1, 10, 27};
// Paired by index with kBandFirst, both ends inclusive. Count-field widths do not change within a
// band, so one plan serves all its versions.
constexpr std::array<int, 3> kBandLast = {9, 26, 40};

// Must equal what PutAppend and PutEci write, because ChooseStream reserves this room. An ECI with
// a one-byte designator takes 4 + 8 = 12 bits, or 32 together with the append header.
std::size_t PrefixBits(const QrMixedOptions& options, bool append) {
  std::size_t bits = append ? kAppendBits : 0;
  if (options.eci >= 0) bits += kModeBits + 8 * static_cast<std::size_t>(QrEciDesignatorBytes(options.eci));
  return bits;
}

// The stream chosen for one symbol: version, segments, bits before the terminator.
struct StreamPlan {
  int version = 0;
  std::vector<QrPlannedSegment> segments;
  std::size_t bits = 0;
};

// The smallest version from minVersion on whose data capacity at level
// holds the shortest plan of its band; QR_ERR_UNDEFINED when a character fits
// no allowed mode.
QrResult ChooseStream(int level, std::span<const std::uint8_t> bytes, std::span<const QrInputUnit> units,
                      std::uint32_t modes, std::size_t prefixBits, int minVersion, StreamPlan& chosen) {
  for (std::size_t band = 0; band < kBandFirst.size(); ++band) {
    // With minVersion 12 the first band is skipped, the plan uses the widths of version 10, and
    // the search below starts at 12.
    if (kBandLast[band] < minVersion) continue;
    std::vector<QrPlannedSegment> plan;
    // Planned afresh for each band, since wider count fields make every segment dearer and can
    // change which segmentation is shortest.
    std::size_t bits = QrPlanSegments(bytes, units, modes, kBandFirst[band], plan);
    if (bits == SIZE_MAX) return QR_ERR_UNDEFINED;
    // Nothing to encode is an empty byte segment, as the single-segment
    // encoder writes it: a symbol that holds no segment reads as no data.
    if (units.empty()) {
      plan = {{kQrModeByte, 0, 0}};
      bits = QrSegmentBits(kQrModeByte, 0, 0, kBandFirst[band]);
    }
    for (int v = std::max(kBandFirst[band], minVersion); v <= kBandLast[band]; ++v) {
      if (prefixBits + bits <= 8 * static_cast<std::size_t>(QrDataCodewords(v, level))) {
        // Moving the plan out of the loop is fine only because the function returns at once. The
        // stored bits include the prefix.
        chosen = {v, std::move(plan), prefixBits + bits};
        return QR_OK;
      }
    }
  }
  return QR_ERR_CAPACITY;
}

// Byte offset of each unit, and of the end.
std::vector<std::size_t> UnitOffsets(std::span<const QrInputUnit> units) {
  // One entry more than there are units, so units a up to but not including b occupy bytes at[a]
  // to at[b]. Lengths 1, 2, 1 give 0, 1, 3, 4.
  std::vector<std::size_t> at(units.size() + 1, 0);
  for (std::size_t i = 0; i < units.size(); ++i) at[i + 1] = at[i] + units[i].length;
  return at;
}

void PutEci(BitCursor& cursor, std::int32_t eci) {
  QrPutBits(cursor, kQrModeEci, kModeBits);
  QrPutEciDesignator(cursor, eci);
}

void PutAppend(BitCursor& cursor, const QrAppendFields& append) {
  QrPutBits(cursor, kQrModeStructuredAppend, kModeBits);
  QrPutBits(cursor, static_cast<std::uint32_t>(append.position), 4);
  // The total is stored less one so that 16 symbols fit in 4 bits as 15; the position already
  // counts from 0.
  QrPutBits(cursor, static_cast<std::uint32_t>(append.total - 1), 4);
  QrPutBits(cursor, append.parity, 8);
}

// One planned segment: mode indicator, (subset), count, characters.
void PutSegment(BitCursor& cursor, const QrPlannedSegment& s, int version, std::span<const std::uint8_t> bytes,
                std::span<const QrInputUnit> units, std::span<const std::size_t> offsets) {
  const std::size_t begin = offsets[s.firstUnit];
  const std::size_t end = offsets[s.firstUnit + s.unitCount];
  QrPutBits(cursor, static_cast<std::uint32_t>(s.mode), kModeBits);
  if (s.mode == kQrModeHanzi) QrPutBits(cursor, 1, 4);  // subset 1: GB 2312
  // Byte mode counts bytes and the other modes count characters: a single unit of 3 bytes counts
  // as 3 in byte mode.
  const std::size_t count = s.mode == kQrModeByte ? end - begin : s.unitCount;
  QrPutBits(cursor, static_cast<std::uint32_t>(count), QrCountBits(s.mode, version));
  switch (s.mode) {
    case kQrModeNumeric: QrPutNumericCharacters(cursor, bytes.subspan(begin, end - begin)); break;
    case kQrModeAlnum: QrPutAlphanumericCharacters(cursor, bytes.subspan(begin, end - begin)); break;
    case kQrModeByte:
      for (std::size_t i = begin; i < end; ++i) QrPutBits(cursor, bytes[i], 8);
      break;
    default:
      // Kanji and Chinese characters are written from the 13-bit value held in the unit, not from
      // the input bytes.
      for (std::size_t u = s.firstUnit; u < s.firstUnit + s.unitCount; ++u)
        QrPutBits(cursor, static_cast<std::uint32_t>(s.mode == kQrModeKanji ? units[u].kanji : units[u].hanzi), 13);
      break;
  }
}

// The most data codewords of any version and level.
constexpr std::size_t kLargestCapacity = static_cast<std::size_t>(QrDataCodewords(kQrMaxVersion, 0));

QrResult EncodeUnits(QrSymbolInfo& info, std::span<const std::uint8_t> bytes, std::span<const QrInputUnit> units,
                     const QrMixedOptions& options, const QrAppendFields* append, std::span<std::uint8_t> matrix,
                     int& size) {
  StreamPlan plan;
  // The append flag passed here must agree with the header written below, or the version could be
  // chosen without room for it.
  QrResult rc = ChooseStream(info.ecLevel, bytes, units, options.modes, PrefixBits(options, append != nullptr),
                             options.minVersion, plan);
  if (rc != QR_OK) return rc;
  const std::vector<std::size_t> offsets = UnitOffsets(units);

  std::array<std::uint8_t, kLargestCapacity> codewords{};
  BitCursor cursor{codewords};
  // The order is fixed: the structured-append header comes first, then the ECI, which has to
  // precede the segments it applies to.
  if (append != nullptr) PutAppend(cursor, *append);
  if (options.eci >= 0) PutEci(cursor, options.eci);
  for (const QrPlannedSegment& s : plan.segments) PutSegment(cursor, s, plan.version, bytes, units, offsets);
  const std::size_t byteCount =
      QrFinishStream(cursor, 8 * static_cast<std::size_t>(QrDataCodewords(plan.version, info.ecLevel)));

  // Work on a copy, so that the caller's info takes the new version and mask only if the symbol is
  // finished.
  QrSymbolInfo built = info;
  built.version = plan.version;
  rc = QrFinishSymbol(built, codewords, byteCount, matrix, size);
  if (rc == QR_OK) info = built;
  return rc;
}

// Where parts begin (and the last ends): cuts at equal shares of the bits
// the whole text takes in its shortest segmentation, each part at least one
// character. Empty when a character fits none of the modes.
std::vector<std::size_t> SplitPoints(std::span<const std::uint8_t> bytes, std::span<const QrInputUnit> units,
                                     std::uint32_t modes, int parts) {
  std::vector<QrPlannedSegment> whole;
  // Any version would do for the widths, as the plan serves only to weigh characters against each
  // other; each part is planned again for its own version.
  if (QrPlanSegments(bytes, units, modes, kQrMinVersion, whole) == SIZE_MAX) return {};
  // Bits of each character in sixths: a digit 10/3, an alphanumeric one 11/2.
  std::vector<std::size_t> weight(units.size());
  for (const QrPlannedSegment& s : whole)
    for (std::size_t u = s.firstUnit; u < s.firstUnit + s.unitCount; ++u) {
      switch (s.mode) {
        case kQrModeNumeric: weight[u] = 20; break;
        case kQrModeAlnum: weight[u] = 33; break;
        // 8 bits are 48 sixths, so a character of 3 bytes weighs 144.
        case kQrModeByte: weight[u] = 48u * units[u].length; break;
        // 13 bits for a Kanji or Chinese character, again in sixths.
        default: weight[u] = 78; break;
      }
    }
  std::size_t total = 0;
  for (const std::size_t w : weight) total += w;
  // The result has parts + 1 strictly rising entries, from 0 to units.size(); part p runs from
  // cuts[p] to cuts[p + 1].
  std::vector<std::size_t> cuts = {0};
  std::size_t sum = 0;
  std::size_t u = 0;
  // Needs at least as many units as parts, or the subtraction for latest would wrap. A character
  // goes to the current part while its midpoint lies before the share. Six digits in two parts
  // weigh 120 with a share of 60: midpoints 10, 30 and 50 are taken, 70 is not, so the cut falls
  // at 3.
  for (int p = 1; p < parts; ++p) {
    const std::size_t share = total * static_cast<std::size_t>(p) / static_cast<std::size_t>(parts);
    // At least one character for this part, and one for each part after it.
    const std::size_t latest = units.size() - static_cast<std::size_t>(parts - p);
    while (u < latest && (u <= cuts.back() || sum + weight[u] / 2 < share)) sum += weight[u++];
    cuts.push_back(u);
  }
  cuts.push_back(units.size());
  return cuts;
}

// Any negative eci passes and means none, as PrefixBits and EncodeUnits both test for eci >= 0.
bool ValidRequest(const QrSymbolInfo& info, const QrMixedOptions& options) {
  return info.ecLevel >= 0 && info.ecLevel <= 3 && options.eci <= kQrLargestEci && options.minVersion >= kQrMinVersion &&
         options.minVersion <= kQrMaxVersion;
}

}  // namespace

std::uint8_t QrMessageParity(const QrTextInput& input, std::span<const QrPlannedSegment> plan) {
  const std::vector<QrInputUnit> units = QrUnitsOf(input);
  const std::vector<std::size_t> offsets = UnitOffsets(units);
  std::uint8_t parity = 0;
  if (offsets.back() != input.bytes.size()) return parity;  // not a plan of this input
  for (const QrPlannedSegment& s : plan) {
    // A segment reaching past the units would read beyond the arrays, so the sum stops there.
    if (s.firstUnit + s.unitCount > units.size()) break;
    for (std::size_t u = s.firstUnit; u < s.firstUnit + s.unitCount; ++u) {
      std::uint8_t first = 0;
      std::uint8_t second = 0;
      // The mode of the segment decides, not the character: a kanji placed in a byte segment
      // contributes its input bytes through the last branch, as does one whose value does not
      // convert.
      if (s.mode == kQrModeKanji && QrKanjiBytes(static_cast<std::uint32_t>(units[u].kanji), first, second) == QR_OK) {
        parity ^= first ^ second;
      } else if (s.mode == kQrModeHanzi &&
                 QrHanziBytes(static_cast<std::uint32_t>(units[u].hanzi), first, second) == QR_OK) {
        parity ^= first ^ second;
      } else {
        // The digits 1 and 2, bytes 0x31 and 0x32, give 0x03.
        for (std::size_t i = offsets[u]; i < offsets[u + 1]; ++i) parity ^= input.bytes[i];
      }
    }
  }
  return parity;
}

QrResult QrMixedVersion(const QrSymbolInfo& info, const QrTextInput& input, const QrMixedOptions& options,
                        int& version) {
  if (!ValidRequest(info, options)) return QR_ERR_UNDEFINED;
  const std::vector<QrInputUnit> units = QrUnitsOf(input);
  StreamPlan plan;
  // Measured without a structured-append header, whose 20 extra bits can call for a larger
  // version. version is left alone on failure.
  const QrResult rc =
      ChooseStream(info.ecLevel, input.bytes, units, options.modes, PrefixBits(options, false), options.minVersion, plan);
  if (rc == QR_OK) version = plan.version;
  return rc;
}

QrResult QrEncodeMixed(QrSymbolInfo& info, const QrTextInput& input, const QrMixedOptions& options,
                       std::span<std::uint8_t> matrix, int& size, const QrAppendFields* append) {
  if (!ValidRequest(info, options)) return QR_ERR_UNDEFINED;
  const std::vector<QrInputUnit> units = QrUnitsOf(input);
  return EncodeUnits(info, input.bytes, units, options, append, matrix, size);
}

QrResult QrEncodeStructuredAppend(const QrSymbolInfo& info, const QrTextInput& input, const QrMixedOptions& options,
                                  int parts, std::vector<QrEncodedSymbol>& symbols) {
  if (!ValidRequest(info, options) || parts < kMinParts || parts > kMaxParts) return QR_ERR_UNDEFINED;
  const std::vector<QrInputUnit> units = QrUnitsOf(input);
  // Every part needs a character of its own, and SplitPoints depends on this check.
  if (units.size() < static_cast<std::size_t>(parts)) return QR_ERR_UNDEFINED;
  const std::vector<std::size_t> offsets = UnitOffsets(units);
  // The offsets are used below to cut input.bytes, so they must end exactly where the bytes do.
  if (offsets.back() != input.bytes.size()) return QR_ERR_UNDEFINED;  // units that do not cover the bytes

  const std::vector<std::size_t> cuts = SplitPoints(input.bytes, units, options.modes, parts);
  if (cuts.empty()) return QR_ERR_UNDEFINED;
  // The parity is of the characters as each part writes them, so every part
  // is planned first.
  struct Part {
    std::size_t first, count;
  };
  std::vector<Part> split;
  std::uint8_t parity = 0;
  for (int p = 0; p < parts; ++p) {
    const std::size_t first = cuts[static_cast<std::size_t>(p)];
    const std::size_t end = cuts[static_cast<std::size_t>(p) + 1];
    split.push_back({first, end - first});
    const std::span<const QrInputUnit> own = std::span(units).subspan(first, end - first);
    const std::span<const std::uint8_t> bytes = input.bytes.subspan(offsets[first], offsets[end] - offsets[first]);
    StreamPlan plan;
    // Uses the same level, modes, prefix and minimum version as EncodeUnits will, so the segments
    // behind the parity are those written later. A part too long for any version ends the call
    // here, before any symbol is built.
    const QrResult rc = ChooseStream(info.ecLevel, bytes, own, options.modes, PrefixBits(options, true), options.minVersion, plan);
    if (rc != QR_OK) return rc;
    // Exclusive or can be taken in any grouping, so the parities of the parts combine into that of
    // the whole message.
    parity ^= QrMessageParity({bytes, own}, plan.segments);
  }
  std::vector<QrEncodedSymbol> built;
  try {
    for (int p = 0; p < parts; ++p) {
      const Part& part = split[static_cast<std::size_t>(p)];
      QrEncodedSymbol symbol;
      // Each symbol starts from the caller's info, so its version, and its mask if automatic, are
      // chosen independently of the other parts.
      symbol.info = info;
      // The side is known only after encoding, so the matrix starts at the largest size and is cut
      // to size x size below, 441 modules for version 1.
      symbol.matrix.assign(kQrMaxModules, 0);
      const QrAppendFields fields{p, parts, parity};
      const std::span<const std::uint8_t> bytes =
          input.bytes.subspan(offsets[part.first], offsets[part.first + part.count] - offsets[part.first]);
      const QrResult rc = EncodeUnits(symbol.info, bytes, std::span(units).subspan(part.first, part.count), options,
                                      &fields, symbol.matrix, symbol.size);
      if (rc != QR_OK) return rc;
      symbol.matrix.resize(static_cast<std::size_t>(symbol.size) * symbol.size);
      symbol.append = fields;
      built.push_back(std::move(symbol));
    }
  } catch (const std::bad_alloc&) {
    return QR_ERR_MEMORY;
  }
  // Reached only when every part succeeded; until then symbols keeps its former content.
  symbols = std::move(built);
  return QR_OK;
}

}  // namespace qr2d::engine
