// SPDX-License-Identifier: Apache-2.0
#include "engine/micro_parser.h"

#include "engine/parser.h"

namespace qr2d::engine {

namespace {

// Whether the next n bits are all zero, without moving the cursor.
bool NextBitsZero(QrBitCursor cursor, int n) { return QrReadBits(cursor, n) == 0; }

// Reads one segment of a mode the version has.
QrResult ParseSegment(int mode, int countBits, QrBitCursor& cursor, std::span<std::uint8_t> out,
                      std::int32_t& remaining) {
  switch (mode) {
    case kQrModeNumeric: return QrParseNumeric(countBits, cursor, out, remaining);
    case kQrModeAlnum: return QrParseAlnum(countBits, cursor, out, remaining);
    case kQrModeByte: return QrParseByte(countBits, cursor, out, remaining);
    default: return QrParseKanji(countBits, cursor, out, remaining);
  }
}

}  // namespace

QrResult MicroParseData(const MicroSymbolEntry& entry, std::span<const std::uint8_t> data, std::span<std::uint8_t> out) {
  if (data.size() < static_cast<std::size_t>(entry.dataCodewords)) return QR_ERR_UNDEFINED;
  const int version = entry.version;
  const int indicatorBits = MicroModeIndicatorBits(version);
  const int terminatorBits = MicroTerminatorBits(version);
  QrBitCursor cursor{data.first(static_cast<std::size_t>(entry.dataCodewords))};
  std::int32_t remaining = entry.dataBits;
  std::size_t total = 0;
  for (;;) {
    // The terminator, shortened or left out where the capacity ends sooner;
    // a numeric header of count 0 is the same bits and ends the stream too.
    const int tail = remaining < terminatorBits ? remaining : terminatorBits;
    if (NextBitsZero(cursor, tail)) break;
    if (remaining < terminatorBits) return QR_ERR_END_OF_DATA;  // a header cut off
    const auto indicator = static_cast<int>(QrReadBits(cursor, indicatorBits));
    remaining -= indicatorBits;
    if (indicator >= static_cast<int>(kMicroModes.size())) return QR_ERR_UNDEFINED;  // M4's 100..111
    const int mode = kMicroModes[static_cast<std::size_t>(indicator)];
    const QrResult r = ParseSegment(mode, MicroCountBits(mode, version), cursor, out.subspan(total), remaining);
    if (r <= 0) return r;
    total += static_cast<std::size_t>(r);
  }
  if (out.size() <= total) return QR_ERR_MEMORY;
  out[total] = 0;
  return static_cast<QrResult>(total);
}

}  // namespace qr2d::engine
