// SPDX-License-Identifier: Apache-2.0
#include "engine/micro_stream.h"

#include <algorithm>
#include <array>

#include "engine/encoder.h"
#include "engine/kanji.h"
#include "engine/segmentation.h"
#include "engine/segments.h"

namespace qr2d::engine {

namespace {

// Turns a list of Micro QR segments into the data codewords of one symbol. MicroWriteStream first
// measures every segment with MicroSegmentBits, which relies on MicroSegmentCharacters to check
// the bytes, and starts writing only once the sum is known to fit. PutSegment and PadToCapacity
// can therefore write without reporting errors. They share one BitCursor over a local buffer that
// is copied out last, so a failed call leaves the caller's codewords as they were.
constexpr std::array<std::uint8_t, 2> kPadCodewords = {0xEC, 0x11};

bool AllInSet(std::span<const std::uint8_t> data, bool (*inSet)(std::uint8_t)) {
  return std::all_of(data.begin(), data.end(), inSet);
}

bool IsDigit(std::uint8_t c) { return c >= '0' && c <= '9'; }
bool IsAlphanumeric(std::uint8_t c) { return QrAlphanumericValue(c) >= 0; }

// Needs data MicroSegmentCharacters has accepted: a negative QrKanjiValue would be cast to a huge
// unsigned value here.
void PutKanjiCharacters(BitCursor& cursor, std::span<const std::uint8_t> shiftJis) {
  for (std::size_t i = 0; i + 1 < shiftJis.size(); i += 2)
    QrPutBits(cursor, static_cast<std::uint32_t>(QrKanjiValue(shiftJis[i], shiftJis[i + 1])), 13);
}

// Indicator, count and characters of one segment already checked to fit.
void PutSegment(BitCursor& cursor, const MicroSegment& segment, int version) {
  const int indicatorBits = MicroModeIndicatorBits(version);
  // M1 has an indicator width of 0, since numeric is its only mode, so its segments start directly
  // with the count.
  if (indicatorBits > 0) QrPutBits(cursor, static_cast<std::uint32_t>(MicroModeIndicator(segment.mode)), indicatorBits);
  QrPutBits(cursor, static_cast<std::uint32_t>(MicroSegmentCharacters(segment)), MicroCountBits(segment.mode, version));
  switch (segment.mode) {
    case kQrModeNumeric: QrPutNumericCharacters(cursor, segment.data); break;
    case kQrModeAlnum: QrPutAlphanumericCharacters(cursor, segment.data); break;
    case kQrModeByte:
      for (const std::uint8_t b : segment.data) QrPutBits(cursor, b, 8);
      break;
    default: PutKanjiCharacters(cursor, segment.data); break;
  }
}

// After the terminator: zero bits to the next codeword boundary (or the end
// of the capacity), then pad codewords while a whole one fits; a last 4-bit
// codeword stays zero.
void PadToCapacity(BitCursor& cursor, std::size_t capacityBits) {
  // The outer % 8 turns a distance of 8 into 0 when the cursor is already aligned; 13 bits written
  // give 3.
  const std::size_t toBoundary = (8 - QrBitsWritten(cursor) % 8) % 8;
  // In M3-L, with 84 bits of capacity and 82 written, the boundary is 6 bits away but only 2
  // remain, hence the minimum.
  QrPutBits(cursor, 0, static_cast<int>(std::min(toBoundary, capacityBits - QrBitsWritten(cursor))));
  // M1 with 16 of its 20 bits written gets no pad codeword, as 24 exceeds 20.
  for (std::size_t i = 0; QrBitsWritten(cursor) + 8 <= capacityBits; ++i)
    QrPutBits(cursor, kPadCodewords[i % 2], 8);
}

}  // namespace

std::int32_t MicroSegmentCharacters(const MicroSegment& segment) {
  const std::span<const std::uint8_t> data = segment.data;
  switch (segment.mode) {
    case kQrModeNumeric: return AllInSet(data, IsDigit) ? static_cast<std::int32_t>(data.size()) : -1;
    case kQrModeAlnum: return AllInSet(data, IsAlphanumeric) ? static_cast<std::int32_t>(data.size()) : -1;
    case kQrModeByte: return static_cast<std::int32_t>(data.size());
    case kQrModeKanji:
      // An odd length is refused first, which also keeps data[i + 1] in range below.
      if (data.size() % 2 != 0) return -1;
      for (std::size_t i = 0; i < data.size(); i += 2)
        if (QrKanjiValue(data[i], data[i + 1]) < 0) return -1;
      return static_cast<std::int32_t>(data.size() / 2);
    default: return -1;
  }
}

QrResult MicroSegmentBits(const MicroSegment& segment, int version, std::size_t& bits) {
  const std::int32_t count = MicroSegmentCharacters(segment);
  if (count < 0) return QR_ERR_UNDEFINED;
  const int countBits = MicroCountBits(segment.mode, version);
  // A width of 0 needs its own test, or an empty segment would pass in a version that lacks the
  // mode. With M2's 4-bit numeric field, 15 digits pass and 16 do not.
  if (countBits == 0 || count >= (std::int32_t{1} << countBits)) return QR_ERR_CAPACITY;
  const auto characters = static_cast<std::size_t>(count);
  bits = QrSegmentBits(segment.mode, characters, characters, MicroStreamFormat(version));
  return QR_OK;
}

QrResult MicroWriteStream(const MicroSymbolEntry& entry, std::span<const MicroSegment> segments,
                          std::span<std::uint8_t> codewords) {
  const auto capacityBits = static_cast<std::size_t>(entry.dataBits);
  std::size_t total = 0;
  for (const MicroSegment& s : segments) {
    std::size_t bits = 0;
    const QrResult rc = MicroSegmentBits(s, entry.version, bits);
    if (rc != QR_OK) return rc;
    total += bits;
  }
  // This must come before the terminator is sized: capacityBits - total is unsigned and would
  // wrap.
  if (total > capacityBits) return QR_ERR_CAPACITY;

  std::array<std::uint8_t, 16> stream{};  // M4-L's 16 data codewords are the most
  BitCursor cursor{std::span(stream).first(static_cast<std::size_t>(entry.dataCodewords))};
  for (const MicroSegment& s : segments) PutSegment(cursor, s, entry.version);
  // M2-L holds 40 bits, so segments of 38 bits leave room for 2 terminator bits instead of 5.
  const std::size_t terminator = std::min<std::size_t>(MicroTerminatorBits(entry.version), capacityBits - total);
  QrPutBits(cursor, 0, static_cast<int>(terminator));
  PadToCapacity(cursor, capacityBits);
  // The caller's span must hold at least entry.dataCodewords bytes; its size is not checked here.
  std::copy_n(stream.begin(), entry.dataCodewords, codewords.begin());
  return QR_OK;
}

}  // namespace qr2d::engine
