// SPDX-License-Identifier: Apache-2.0
#include "engine/parser.h"

#include <array>
#include <initializer_list>
#include <string_view>

#include "engine/kanji.h"
#include "engine/segments.h"

namespace qr2d::engine {

namespace {

// Reads the count field of a mode and checks that the characters it announces
// are there. Returns the count, or QR_ERR_END_OF_DATA.
template <typename BitsForCount>
QrResult ReadCount(int width, QrBitCursor& cursor, std::int32_t& remaining, BitsForCount bitsForCount) {
  // Tested before reading because QrReadBits returns zeros past the end, so a cut-off count field
  // would otherwise pass for a small or zero count.
  if (remaining < width) return QR_ERR_END_OF_DATA;
  const auto count = static_cast<std::int32_t>(QrReadBits(cursor, width));
  remaining -= width;
  // remaining no longer includes the count field here, so only the character bits are compared.
  // Once this passes, the readers' loops take their bits without testing again. With a 16-bit
  // count the largest demand is 13 * 65535 = 851955 bits, well inside int32. On failure the
  // count's bits stay consumed.
  if (remaining < bitsForCount(count)) return QR_ERR_END_OF_DATA;
  return count;
}

// Writes the mode byte(s) and the two-byte count.
std::size_t WriteHeader(std::span<std::uint8_t> out, std::initializer_list<std::uint8_t> lead, std::int32_t count) {
  // Nothing here tests the size of out: callers must have compared it with the whole segment
  // first. The count is stored high byte first, so 300 becomes 1, 44.
  std::size_t at = 0;
  for (const std::uint8_t b : lead) out[at++] = b;
  out[at++] = static_cast<std::uint8_t>(count >> 8);
  out[at++] = static_cast<std::uint8_t>(count & 0xFF);
  return at;
}

// Reads `width` bits, accounted for in remaining.
std::uint32_t Take(QrBitCursor& cursor, std::int32_t& remaining, int width) {
  // Keeps the bit budget in step with the cursor but does not test it: callers must know that
  // width bits are left, or remaining goes negative and the missing bits read as 0.
  remaining -= width;
  return QrReadBits(cursor, width);
}

// count 13-bit characters, each turned into its two bytes by toBytes, written
// from out[at]; returns the end of the segment or toBytes' refusal.
QrResult ReadDoubleByteCharacters(QrBitCursor& cursor, std::int32_t& remaining, std::int32_t count,
                                  std::span<std::uint8_t> out, std::size_t at,
                                  QrResult (*toBytes)(std::uint32_t, std::uint8_t&, std::uint8_t&)) {
  // Relies on the caller having checked for 13 * count bits and 2 * count free bytes after the
  // header. When toBytes refuses a character, the header and the characters before it are already
  // in out and the refused 13 bits are consumed.
  for (std::int32_t i = 0; i < count; ++i) {
    std::uint8_t first = 0;
    std::uint8_t second = 0;
    const QrResult rc = toBytes(Take(cursor, remaining, 13), first, second);
    if (rc < 0) return rc;
    out[at++] = first;
    out[at++] = second;
  }
  return static_cast<QrResult>(at);
}

std::uint8_t Digit(std::uint32_t v) { return static_cast<std::uint8_t>('0' + v); }

}  // namespace

std::uint32_t QrReadBits(QrBitCursor& cursor, int n) {
  std::uint32_t value = 0;
  for (int i = 0; i < n; ++i) {
    std::uint32_t bit = 0;
    // Offset 0 is the top bit, hence the shift by 7 - offset. Reading 4 bits of 0x41 from offset 0
    // gives 0100 = 4 and leaves the offset at 4. Past the end the bit stays 0 while the position
    // still advances.
    if (cursor.byte < cursor.data.size()) bit = (cursor.data[cursor.byte] >> (7 - cursor.offset)) & 1u;
    value = (value << 1) | bit;
    if (++cursor.offset == 8) {
      cursor.offset = 0;
      ++cursor.byte;
    }
  }
  return value;
}

QrResult QrParseNumeric(const QrSymbolInfo& info, QrBitCursor& cursor, std::span<std::uint8_t> out,
                        std::int32_t& remaining) {
  return QrParseNumeric(QrCountBits(kQrModeNumeric, info.version), cursor, out, remaining);
}

QrResult QrParseNumeric(int countBits, QrBitCursor& cursor, std::span<std::uint8_t> out, std::int32_t& remaining) {
  const QrResult count = ReadCount(countBits, cursor, remaining, [](std::int32_t c) {
    // Three digits share 10 bits; one left over takes 4 bits and two take 7. For 8 digits that is
    // 10 * 2 + 7 = 27 bits.
    return 10 * (c / 3) + std::array{0, 4, 7}[c % 3];
  });
  if (count < 0) return count;
  // The 3 is the mode byte plus the two count bytes. The zero that ends the whole stream is not
  // included; QrParseData makes sure of room for it.
  if (out.size() < static_cast<std::size_t>(3 + count)) return QR_ERR_MEMORY;
  std::size_t at = WriteHeader(out, {kQrModeNumeric}, count);
  // Digits are formed arithmetically: a group of 1000..1023 begins with ':'.
  for (std::int32_t i = 0; i < count / 3; ++i) {
    // Splitting by division keeps leading zeros: 475 gives "475" and 7 gives "007".
    const std::uint32_t v = Take(cursor, remaining, 10);
    out[at++] = Digit(v / 100);
    out[at++] = Digit(v % 100 / 10);
    out[at++] = Digit(v % 10);
  }
  if (count % 3 == 1) {
    out[at++] = Digit(Take(cursor, remaining, 4));
  } else if (count % 3 == 2) {
    const std::uint32_t v = Take(cursor, remaining, 7);
    out[at++] = Digit(v / 10);
    out[at++] = Digit(v % 10);
  }
  return static_cast<QrResult>(at);
}

QrResult QrParseAlnum(const QrSymbolInfo& info, QrBitCursor& cursor, std::span<std::uint8_t> out,
                      std::int32_t& remaining) {
  return QrParseAlnum(QrCountBits(kQrModeAlnum, info.version), cursor, out, remaining);
}

QrResult QrParseAlnum(int countBits, QrBitCursor& cursor, std::span<std::uint8_t> out, std::int32_t& remaining) {
  const QrResult count = ReadCount(countBits, cursor, remaining, [](std::int32_t c) {
    // A pair takes 11 bits and a single last character 6, so 5 characters need 11 * 2 + 6 = 28
    // bits.
    return 11 * (c / 2) + 6 * (c % 2);
  });
  if (count < 0) return count;
  if (out.size() < static_cast<std::size_t>(3 + count)) return QR_ERR_MEMORY;
  std::size_t at = WriteHeader(out, {kQrModeAlnum}, count);
  constexpr std::uint32_t kSetSize = kQrAlphanumericSet.size();
  // Values that name no character of the set are refused, never looked up.
  for (std::int32_t i = 0; i < count / 2; ++i) {
    const std::uint32_t v = Take(cursor, remaining, 11);
    // A pair is first * kSetSize + second. With the standard's 45 characters, 461 splits into 10
    // and 11, "AB", while 2025 and above would give a first index of 45 or more. The second index
    // is a remainder, so it needs no test.
    if (v / kSetSize >= kSetSize) return QR_ERR_UNSUPPORTED;
    out[at++] = static_cast<std::uint8_t>(kQrAlphanumericSet[v / kSetSize]);
    out[at++] = static_cast<std::uint8_t>(kQrAlphanumericSet[v % kSetSize]);
  }
  if (count % 2 == 1) {
    const std::uint32_t v = Take(cursor, remaining, 6);
    if (v >= kSetSize) return QR_ERR_UNSUPPORTED;
    out[at++] = static_cast<std::uint8_t>(kQrAlphanumericSet[v]);
  }
  return static_cast<QrResult>(at);
}

QrResult QrParseByte(const QrSymbolInfo& info, QrBitCursor& cursor, std::span<std::uint8_t> out,
                     std::int32_t& remaining) {
  return QrParseByte(QrCountBits(kQrModeByte, info.version), cursor, out, remaining);
}

QrResult QrParseByte(int countBits, QrBitCursor& cursor, std::span<std::uint8_t> out, std::int32_t& remaining) {
  const QrResult count = ReadCount(countBits, cursor, remaining, [](std::int32_t c) { return 8 * c; });
  if (count < 0) return count;
  if (out.size() < static_cast<std::size_t>(3 + count)) return QR_ERR_MEMORY;
  std::size_t at = WriteHeader(out, {kQrModeByte}, count);
  // Read through the cursor rather than copied as a block, because the characters need not start
  // on a codeword boundary: a 4-bit mode and an 8-bit count leave each one straddling two
  // codewords.
  for (std::int32_t i = 0; i < count; ++i) out[at++] = static_cast<std::uint8_t>(Take(cursor, remaining, 8));
  return static_cast<QrResult>(at);
}

QrResult QrParseHanzi(const QrSymbolInfo& info, QrBitCursor& cursor, std::span<std::uint8_t> out,
                      std::int32_t& remaining) {
  // The subset indicator stands between the mode and the count, so it has to be taken before
  // ReadCount runs.
  if (remaining < 4) return QR_ERR_END_OF_DATA;
  const std::uint32_t subset = Take(cursor, remaining, 4);
  // Only subset 1 (GB 2312) is defined here; skipping other subsets would
  // leave a header announcing characters that do not follow.
  if (subset != 1) return QR_ERR_UNSUPPORTED;
  const QrResult count =
      ReadCount(QrCountBits(kQrModeHanzi, info.version), cursor, remaining, [](std::int32_t c) { return 13 * c; });
  if (count < 0) return count;
  // The header is one byte longer than for the other character modes, since the subset follows the
  // mode: 3 characters need 4 + 6 = 10 bytes.
  if (out.size() < static_cast<std::size_t>(4 + 2 * count)) return QR_ERR_MEMORY;
  std::size_t at = WriteHeader(out, {kQrModeHanzi, static_cast<std::uint8_t>(subset)}, count);
  return ReadDoubleByteCharacters(cursor, remaining, count, out, at, QrHanziBytes);
}

QrResult QrParseKanji(const QrSymbolInfo& info, QrBitCursor& cursor, std::span<std::uint8_t> out,
                      std::int32_t& remaining) {
  return QrParseKanji(QrCountBits(kQrModeKanji, info.version), cursor, out, remaining);
}

QrResult QrParseKanji(int countBits, QrBitCursor& cursor, std::span<std::uint8_t> out, std::int32_t& remaining) {
  const QrResult count = ReadCount(countBits, cursor, remaining, [](std::int32_t c) { return 13 * c; });
  if (count < 0) return count;
  if (out.size() < static_cast<std::size_t>(3 + 2 * count)) return QR_ERR_MEMORY;
  std::size_t at = WriteHeader(out, {kQrModeKanji}, count);
  return ReadDoubleByteCharacters(cursor, remaining, count, out, at, QrKanjiBytes);
}

int QrEciDesignatorLength(std::uint8_t first) {
  // The number of leading one bits gives the length: 0x05 is a whole designator, 0x81 starts two
  // bytes, 0xC1 three, and 0xE0 matches none of the forms.
  if ((first & 0x80) == 0) return 1;
  if ((first & 0xC0) == 0x80) return 2;
  if ((first & 0xE0) == 0xC0) return 3;
  return 0;
}

QrResult QrParseEci(QrBitCursor& cursor, std::span<std::uint8_t> out, std::int32_t& remaining) {
  if (remaining < 8) return QR_ERR_END_OF_DATA;
  const auto first = static_cast<std::uint8_t>(Take(cursor, remaining, 8));
  const int length = QrEciDesignatorLength(first);
  if (length == 0) return QR_ERR_UNSUPPORTED;
  // The first byte is already deducted from remaining, so only the length - 1 further bytes are
  // asked for.
  if (remaining < 8 * (length - 1)) return QR_ERR_END_OF_DATA;
  if (out.size() < static_cast<std::size_t>(1 + length)) return QR_ERR_MEMORY;
  out[0] = kQrModeEci;
  out[1] = first;
  // The mask keeps the five payload bits of a 3-byte designator's first byte. For shorter forms
  // value is not used, as the range test below applies to length 3 alone. CF 42 3F gives 999999
  // and passes; CF 42 40 is refused, after its bytes were written and consumed.
  std::uint32_t value = first & 0x1F;
  for (int i = 1; i < length; ++i) {
    out[1 + i] = static_cast<std::uint8_t>(Take(cursor, remaining, 8));
    value = value << 8 | out[1 + i];
  }
  // Assignment numbers run to 999999; the 3-byte form could say more.
  if (length == 3 && value > 999999) return QR_ERR_UNSUPPORTED;
  return 1 + length;
}

QrResult QrParseStructuredAppend(QrBitCursor& cursor, std::span<std::uint8_t> out, std::int32_t& remaining) {
  // Both bytes are checked for at once, so a cut-off header consumes no bits and writes nothing.
  if (remaining < 16) return QR_ERR_END_OF_DATA;
  if (out.size() < 3) return QR_ERR_MEMORY;
  out[0] = kQrModeStructuredAppend;
  out[1] = static_cast<std::uint8_t>(Take(cursor, remaining, 8));  // position, then total - 1
  out[2] = static_cast<std::uint8_t>(Take(cursor, remaining, 8));  // parity
  return 3;
}

QrResult QrParseFnc1Second(QrBitCursor& cursor, std::span<std::uint8_t> out, std::int32_t& remaining) {
  if (remaining < 8) return QR_ERR_END_OF_DATA;
  if (out.size() < 2) return QR_ERR_MEMORY;
  out[0] = kQrModeFnc1Second;
  out[1] = static_cast<std::uint8_t>(Take(cursor, remaining, 8));
  return 2;
}

// For version 1, data beginning 40 14 10 reads as mode 4, count 1, byte 0x41 and then 0000: out
// receives 4, 0, 1, 0x41, 0 and the result is 4.
QrResult QrParseData(const QrSymbolInfo& info, std::span<const std::uint8_t> data, std::span<std::uint8_t> out) {
  // Must come first: ecLevel indexes QrEcIndicatorMap and the version selects the codeword count
  // and the count field widths.
  if (info.version < kQrMinVersion || info.version > kQrMaxVersion || info.ecLevel < 0 || info.ecLevel > 3)
    return QR_ERR_UNDEFINED;
  const int dataCodewords = QrDataCodewords(info.version, QrEcIndicatorMap[info.ecLevel]);
  if (data.size() < static_cast<std::size_t>(dataCodewords)) return QR_ERR_UNDEFINED;

  // Limits the cursor to the data codewords, so anything the caller passes after them is not
  // parsed as segments.
  QrBitCursor cursor{data.first(dataCodewords)};
  std::int32_t remaining = 8 * dataCodewords;
  std::size_t total = 0;
  std::uint32_t mode = Take(cursor, remaining, 4);
  while (mode != 0) {  // 0000 is the terminator
    QrResult r = 0;
    // Each reader writes from the front of its span and checks only that span, so it gets what the
    // earlier segments left. total cannot exceed out.size(), which subspan requires.
    const std::span<std::uint8_t> rest = out.subspan(total);
    switch (mode) {
      case kQrModeNumeric: r = QrParseNumeric(info, cursor, rest, remaining); break;
      case kQrModeAlnum: r = QrParseAlnum(info, cursor, rest, remaining); break;
      case kQrModeByte: r = QrParseByte(info, cursor, rest, remaining); break;
      case kQrModeHanzi: r = QrParseHanzi(info, cursor, rest, remaining); break;
      case kQrModeKanji: r = QrParseKanji(info, cursor, rest, remaining); break;
      case kQrModeEci: r = QrParseEci(cursor, rest, remaining); break;
      case kQrModeStructuredAppend: r = QrParseStructuredAppend(cursor, rest, remaining); break;
      case kQrModeFnc1Second: r = QrParseFnc1Second(cursor, rest, remaining); break;
      // This mode carries no data bits, so its segment is the mode byte alone and the cursor stays
      // put.
      case kQrModeFnc1First:
        if (rest.empty()) return QR_ERR_MEMORY;
        rest[0] = kQrModeFnc1First;
        r = 1;
        break;
      default:  // 6, 10, 11, 12, 14, 15
        return QR_ERR_UNDEFINED;
    }
    // An error ends the parse at once; segments already written remain in out, without the closing
    // zero.
    if (r <= 0) return r;
    total += static_cast<std::size_t>(r);
    // ISO/IEC 18004 lets the terminator be shortened or left out where fewer
    // than its 4 bits remain in the capacity: zero bits there end the stream;
    // a one among them is a mode indicator cut off.
    if (remaining < 4) {
      // The width parameter is passed by value, so it keeps the old number of bits while Take
      // lowers remaining to 0. With 0 bits left nothing is read, the result is 0 and the stream
      // ends normally.
      if (Take(cursor, remaining, remaining) != 0) return QR_ERR_END_OF_DATA;
      break;
    }
    mode = Take(cursor, remaining, 4);
  }
  // The closing zero needs a byte of its own that the result does not count, so even a stream
  // holding just the terminator needs one byte of out.
  if (out.size() <= total) return QR_ERR_MEMORY;
  out[total] = 0;
  return static_cast<QrResult>(total);
}

}  // namespace qr2d::engine
