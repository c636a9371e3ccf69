// SPDX-License-Identifier: Apache-2.0
#include "engine/segments.h"

#include <string_view>

#include "engine/encoder.h"

namespace qr2d::engine {

namespace {

constexpr int kModeBits = 4;
constexpr std::uint32_t kHanziSubsetGb2312 = 1;

// Bits of the data part of a numeric segment: ten per group of three digits,
// then four or seven for a last one or two.
std::size_t NumericDataBits(std::size_t count) {
  static constexpr int kTail[3] = {0, 4, 7};
  return 10 * (count / 3) + kTail[count % 3];
}

// Eleven bits per pair, six for a last single character.
std::size_t AlphanumericDataBits(std::size_t count) { return 11 * (count / 2) + 6 * (count % 2); }

// The smallest version whose data capacity holds the segment (mode, count
// field, extra header, data) and whose count field holds the character
// count; 0 when none does. The terminator needs no room: where the capacity
// ends sooner it is shortened or left out.
int SmallestFittingVersion(int mode, int level, std::size_t count, int headerBits, std::size_t dataBits) {
  for (int v = kQrMinVersion; v <= kQrMaxVersion; ++v) {
    if (count >= (std::size_t{1} << QrCountBits(mode, v))) continue;
    const std::size_t bits = kModeBits + headerBits + QrCountBits(mode, v) + dataBits;
    if (bits <= 8 * static_cast<std::size_t>(QrDataCodewords(v, level))) return v;
  }
  return 0;
}

// The terminator and the zero bits to a codeword in info's symbol; returns
// the stream length.
std::size_t FinishStream(BitCursor& cursor, const QrSymbolInfo& info) {
  return QrFinishStream(cursor, 8 * static_cast<std::size_t>(QrDataCodewords(info.version, info.ecLevel)));
}

// Sizes a segment by its stream, or reports that nothing holds it.
QrResult SizeSegment(QrSymbolInfo& info, int mode, std::size_t count, int headerBits, std::size_t dataBits) {
  const int v = SmallestFittingVersion(mode, info.ecLevel, count, headerBits, dataBits);
  if (v == 0) return QR_ERR_CAPACITY;
  info.version = v;
  return QR_OK;
}

}  // namespace

int QrAlphanumericValue(std::uint8_t c) {
  const std::size_t at = kQrAlphanumericSet.find(static_cast<char>(c));
  return (c == 0 || at == std::string_view::npos) ? -1 : static_cast<int>(at);
}

int QrHanziValue(std::uint8_t first, std::uint8_t second) {
  if (second < 0xA1 || second > 0xFE) return -1;
  int row;
  if (first >= 0xA1 && first <= 0xAA)
    row = first - 0xA1;  // rows A1..AA compact to 0..9
  else if (first >= 0xB0 && first <= 0xFA)
    row = first - 0xA6;  // rows B0..FA compact to 10..84
  else
    return -1;
  return row * 0x60 + (second - 0xA1);
}

int QrEciDesignatorBytes(std::int32_t eci) { return eci < 128 ? 1 : eci < 16384 ? 2 : 3; }

void QrPutEciDesignator(BitCursor& cursor, std::int32_t eci) {
  const auto value = static_cast<std::uint32_t>(eci);
  switch (QrEciDesignatorBytes(eci)) {
    case 1: QrPutBits(cursor, value, 8); break;
    case 2: QrPutBits(cursor, 0x8000u | value, 16); break;
    default:  // 24 bits, more than one call takes
      QrPutBits(cursor, 0xC0u | value >> 16, 8);
      QrPutBits(cursor, value & 0xFFFF, 16);
      break;
  }
}

void QrPutNumericCharacters(BitCursor& cursor, std::span<const std::uint8_t> digits) {
  std::size_t i = 0;
  for (; i + 3 <= digits.size(); i += 3)
    QrPutBits(cursor, (digits[i] - '0') * 100u + (digits[i + 1] - '0') * 10u + (digits[i + 2] - '0'), 10);
  if (digits.size() - i == 1) QrPutBits(cursor, digits[i] - '0', 4);
  if (digits.size() - i == 2) QrPutBits(cursor, (digits[i] - '0') * 10u + (digits[i + 1] - '0'), 7);
}

void QrPutAlphanumericCharacters(BitCursor& cursor, std::span<const std::uint8_t> characters) {
  std::size_t i = 0;
  for (; i + 2 <= characters.size(); i += 2)
    QrPutBits(cursor, QrAlphanumericValue(characters[i]) * 45u + QrAlphanumericValue(characters[i + 1]), 11);
  if (i < characters.size()) QrPutBits(cursor, static_cast<std::uint32_t>(QrAlphanumericValue(characters[i])), 6);
}

QrResult QrHanziBytes(std::uint32_t value, std::uint8_t& first, std::uint8_t& second) {
  const std::uint32_t q = value / 0x60;
  const std::uint32_t r = value % 0x60;
  if (q <= 9)
    first = static_cast<std::uint8_t>(q + 0xA1);
  else if (q <= 84)
    first = static_cast<std::uint8_t>(q + 0xA6);
  else
    return QR_ERR_UNSUPPORTED;
  second = static_cast<std::uint8_t>((r + 0xA1) & 0xFF);
  return QR_OK;
}

QrResult QrEncodeByteSegment(QrSymbolInfo& info, std::span<const std::uint8_t> data,
                             std::span<std::uint8_t> buffer, std::size_t& byteCount) {
  const QrResult rc = SizeSegment(info, kQrModeByte, data.size(), 0, 8 * data.size());
  if (rc != QR_OK) return rc;
  BitCursor cursor{buffer};
  QrPutBits(cursor, kQrModeByte, kModeBits);
  QrPutBits(cursor, static_cast<std::uint32_t>(data.size()), QrCountBits(kQrModeByte, info.version));
  for (const std::uint8_t b : data) QrPutBits(cursor, b, 8);
  byteCount = FinishStream(cursor, info);
  return QR_OK;
}

QrResult QrEncodeNumericSegment(QrSymbolInfo& info, std::span<const std::uint8_t> data,
                                std::span<std::uint8_t> buffer, std::size_t& byteCount) {
  for (const std::uint8_t c : data)
    if (c < '0' || c > '9') return QR_ERR_UNDEFINED;
  const QrResult rc = SizeSegment(info, kQrModeNumeric, data.size(), 0, NumericDataBits(data.size()));
  if (rc != QR_OK) return rc;
  BitCursor cursor{buffer};
  QrPutBits(cursor, kQrModeNumeric, kModeBits);
  QrPutBits(cursor, static_cast<std::uint32_t>(data.size()), QrCountBits(kQrModeNumeric, info.version));
  QrPutNumericCharacters(cursor, data);
  byteCount = FinishStream(cursor, info);
  return QR_OK;
}

QrResult QrEncodeAlphanumericSegment(QrSymbolInfo& info, std::span<const std::uint8_t> data,
                                     std::span<std::uint8_t> buffer, std::size_t& byteCount) {
  for (const std::uint8_t c : data)
    if (QrAlphanumericValue(c) < 0) return QR_ERR_UNDEFINED;
  const QrResult rc = SizeSegment(info, kQrModeAlnum, data.size(), 0, AlphanumericDataBits(data.size()));
  if (rc != QR_OK) return rc;
  BitCursor cursor{buffer};
  QrPutBits(cursor, kQrModeAlnum, kModeBits);
  QrPutBits(cursor, static_cast<std::uint32_t>(data.size()), QrCountBits(kQrModeAlnum, info.version));
  QrPutAlphanumericCharacters(cursor, data);
  byteCount = FinishStream(cursor, info);
  return QR_OK;
}

QrResult QrEncodeChineseSegment(QrSymbolInfo& info, std::span<const std::uint8_t> data,
                                std::span<std::uint8_t> buffer, std::size_t& byteCount) {
  if (data.size() % 2 != 0) return QR_ERR_UNDEFINED;
  for (std::size_t i = 0; i < data.size(); i += 2)
    if (QrHanziValue(data[i], data[i + 1]) < 0) return QR_ERR_UNDEFINED;
  const std::size_t count = data.size() / 2;
  // The subset indicator sits between the mode indicator and the count.
  const QrResult rc = SizeSegment(info, kQrModeHanzi, count, 4, 13 * count);
  if (rc != QR_OK) return rc;
  BitCursor cursor{buffer};
  QrPutBits(cursor, kQrModeHanzi, kModeBits);
  QrPutBits(cursor, kHanziSubsetGb2312, 4);
  QrPutBits(cursor, static_cast<std::uint32_t>(count), QrCountBits(kQrModeHanzi, info.version));
  for (std::size_t i = 0; i < data.size(); i += 2)
    QrPutBits(cursor, static_cast<std::uint32_t>(QrHanziValue(data[i], data[i + 1])), 13);
  byteCount = FinishStream(cursor, info);
  return QR_OK;
}

}  // namespace qr2d::engine
