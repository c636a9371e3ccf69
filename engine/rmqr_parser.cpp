#include "engine/rmqr_parser.h"

#include <array>

#include "engine/kanji.h"
#include "engine/parser.h"
#include "engine/rmqr_tables.h"
#include "engine/tables.h"

namespace qr2d::engine {

namespace {

std::uint32_t Take(QrBitCursor& cursor, std::int32_t& remaining, int width) {
  remaining -= width;
  return QrReadBits(cursor, width);
}

std::uint8_t Digit(std::uint32_t v) { return static_cast<std::uint8_t>('0' + v); }

// The bits count characters of a mode take.
std::int32_t CharacterBits(int rmqrMode, std::int32_t count) {
  switch (rmqrMode) {
    case kRmqrModeNumeric: return 10 * (count / 3) + std::array{0, 4, 7}[count % 3];
    case kRmqrModeAlnum: return 11 * (count / 2) + 6 * (count % 2);
    case kRmqrModeByte: return 8 * count;
    default: return 13 * count;
  }
}

// Numeric characters; values past 999 (or 9, 99) are refused, never turned
// into characters outside the digits.
QrResult ReadDigits(QrBitCursor& cursor, std::int32_t& remaining, std::int32_t count, std::span<std::uint8_t> out) {
  std::size_t at = 0;
  for (std::int32_t left = count; left > 0; left -= 3) {
    const int digits = left >= 3 ? 3 : left;
    const std::uint32_t v = Take(cursor, remaining, std::array{0, 4, 7, 10}[digits]);
    if (v >= std::array<std::uint32_t, 4>{1, 10, 100, 1000}[digits]) return QR_ERR_UNSUPPORTED;
    if (digits == 3) out[at++] = Digit(v / 100);
    if (digits >= 2) out[at++] = Digit(v / 10 % 10);
    out[at++] = Digit(v % 10);
  }
  return QR_OK;
}

QrResult ReadAlphanumerics(QrBitCursor& cursor, std::int32_t& remaining, std::int32_t count,
                           std::span<std::uint8_t> out) {
  constexpr std::uint32_t kSetSize = kQrAlphanumericSet.size();
  std::size_t at = 0;
  for (std::int32_t left = count; left > 0; left -= 2) {
    const bool pair = left >= 2;
    const std::uint32_t v = Take(cursor, remaining, pair ? 11 : 6);
    if (v >= (pair ? kSetSize * kSetSize : kSetSize)) return QR_ERR_UNSUPPORTED;
    if (pair) out[at++] = static_cast<std::uint8_t>(kQrAlphanumericSet[v / kSetSize]);
    out[at++] = static_cast<std::uint8_t>(kQrAlphanumericSet[v % kSetSize]);
  }
  return QR_OK;
}

QrResult ReadKanji(QrBitCursor& cursor, std::int32_t& remaining, std::int32_t count, std::span<std::uint8_t> out) {
  for (std::int32_t i = 0; i < count; ++i) {
    const QrResult rc = QrKanjiBytes(Take(cursor, remaining, 13), out[2 * i], out[2 * i + 1]);
    if (rc < 0) return rc;
  }
  return QR_OK;
}

// One segment with characters: its count, then the characters, written as
// the QR mode number, the two-byte count and the character bytes.
QrResult ReadCharacterSegment(int rmqrMode, int sizeIndex, QrBitCursor& cursor, std::int32_t& remaining,
                              std::span<std::uint8_t> out) {
  const int width = RmqrCountBits(rmqrMode, sizeIndex);
  if (remaining < width) return QR_ERR_END_OF_DATA;
  const auto count = static_cast<std::int32_t>(Take(cursor, remaining, width));
  if (remaining < CharacterBits(rmqrMode, count)) return QR_ERR_END_OF_DATA;
  const std::size_t bytes = static_cast<std::size_t>(rmqrMode == kRmqrModeKanji ? 2 * count : count);
  if (out.size() < 3 + bytes) return QR_ERR_MEMORY;
  static constexpr std::array<std::uint8_t, 5> kQrMode = {0, kQrModeNumeric, kQrModeAlnum, kQrModeByte,
                                                          kQrModeKanji};
  out[0] = kQrMode[rmqrMode];
  out[1] = static_cast<std::uint8_t>(count >> 8);
  out[2] = static_cast<std::uint8_t>(count & 0xFF);
  const std::span<std::uint8_t> characters = out.subspan(3, bytes);
  QrResult rc = QR_OK;
  switch (rmqrMode) {
    case kRmqrModeNumeric: rc = ReadDigits(cursor, remaining, count, characters); break;
    case kRmqrModeAlnum: rc = ReadAlphanumerics(cursor, remaining, count, characters); break;
    case kRmqrModeByte:
      for (std::uint8_t& b : characters) b = static_cast<std::uint8_t>(Take(cursor, remaining, 8));
      break;
    default: rc = ReadKanji(cursor, remaining, count, characters); break;
  }
  return rc < 0 ? rc : static_cast<QrResult>(3 + bytes);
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
