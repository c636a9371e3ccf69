// SPDX-License-Identifier: Apache-2.0
#include "engine/rmqr_parser.h"

#include "engine/parser.h"
#include "engine/rmqr_tables.h"
#include "engine/tables.h"

namespace qr2d::engine {

namespace {

std::uint32_t Take(QrBitCursor& cursor, std::int32_t& remaining, int width) {
  remaining -= width;
  return QrReadBits(cursor, width);
}

// One segment with characters, read by QR Code's readers at this size's
// count width. Digit groups past 999 (or 9, 99) are refused here, where QR
// Code's reader passes them on as ':' and the characters after it: no rMQR
// writer makes them.
QrResult ReadCharacterSegment(int rmqrMode, int sizeIndex, QrBitCursor& cursor, std::int32_t& remaining,
                              std::span<std::uint8_t> out) {
  const int width = RmqrCountBits(rmqrMode, sizeIndex);
  switch (rmqrMode) {
    case kRmqrModeNumeric: {
      const QrResult r = QrParseNumeric(width, cursor, out, remaining);
      for (QrResult i = 3; i < r; ++i)
        if (out[static_cast<std::size_t>(i)] > '9') return QR_ERR_UNSUPPORTED;
      return r;
    }
    case kRmqrModeAlnum: return QrParseAlnum(width, cursor, out, remaining);
    case kRmqrModeByte: return QrParseByte(width, cursor, out, remaining);
    default: return QrParseKanji(width, cursor, out, remaining);
  }
}

}  // namespace

QrResult RmqrParseData(int sizeIndex, int level, std::span<const std::uint8_t> data, std::span<std::uint8_t> out) {
  if (sizeIndex < 0 || sizeIndex >= kRmqrSizeCount || (level != kRmqrLevelM && level != kRmqrLevelH))
    return QR_ERR_UNDEFINED;
  const int dataCodewords = RmqrDataCodewords(sizeIndex, level);
  if (data.size() < static_cast<std::size_t>(dataCodewords)) return QR_ERR_UNDEFINED;

  QrBitCursor cursor{data.first(static_cast<std::size_t>(dataCodewords))};
  std::int32_t remaining = 8 * dataCodewords;
  std::size_t total = 0;
  std::uint32_t mode = Take(cursor, remaining, kRmqrModeBits);
  while (mode != kRmqrModeTerminator) {
    const std::span<std::uint8_t> rest = out.subspan(total);
    QrResult r = 0;
    switch (mode) {
      case kRmqrModeEci: r = QrParseEci(cursor, rest, remaining); break;
      case kRmqrModeFnc1Second: r = QrParseFnc1Second(cursor, rest, remaining); break;
      case kRmqrModeFnc1First:
        if (rest.empty()) return QR_ERR_MEMORY;
        rest[0] = kQrModeFnc1First;
        r = 1;
        break;
      default: r = ReadCharacterSegment(static_cast<int>(mode), sizeIndex, cursor, remaining, rest); break;
    }
    if (r <= 0) return r;
    total += static_cast<std::size_t>(r);
    // A terminator cut short by the end of the capacity: zero bits end the
    // stream, a one among them is a mode indicator cut off.
    if (remaining < kRmqrModeBits) {
      if (Take(cursor, remaining, remaining) != 0) return QR_ERR_END_OF_DATA;
      break;
    }
    mode = Take(cursor, remaining, kRmqrModeBits);
  }
  if (out.size() <= total) return QR_ERR_MEMORY;
  out[total] = 0;
  return static_cast<QrResult>(total);
}

}  // namespace qr2d::engine
