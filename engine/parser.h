// SPDX-License-Identifier: Apache-2.0
// The data bit-stream parser: corrected data codewords -> segment stream.
//
// Segment stream, per segment in stream order:
//   numeric       1, count high, count low, count ASCII digits
//   alphanumeric  2, count high, count low, count characters
//   8-bit byte    4, count high, count low, count bytes as read
//   Chinese      13, subset, count high, count low, count two-byte GB 2312 characters
//   Kanji         8, count high, count low, count two-byte Shift JIS characters
//   ECI           7, the designator's 1, 2 or 3 bytes as read (its first
//                    byte's leading bits tell how many)
//   structured append  3, symbol sequence byte (position << 4 | total - 1), parity
//   FNC1 first    5
//   FNC1 second   9, application indicator
// and one zero byte after the last segment.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>

#include "engine/result.h"
#include "engine/tables.h"

namespace qr2d::engine {

// A read position in the data codewords: the codeword and the bit within it
// (0 = most significant).
struct QrBitCursor {
  std::span<const std::uint8_t> data;
  std::size_t byte = 0;
  int offset = 0;
};

// The next n bits (0..16), first bit most significant; advances the cursor.
// Bits past the end of the data read as 0 (callers guard with `remaining`).
std::uint32_t QrReadBits(QrBitCursor& cursor, int n);

// Segment readers, called after the mode indicator was read. Each writes its
// segment at the front of out and returns the bytes written (3 or more) or a
// negative code; cursor and remaining (unread bits) advance. Nothing is
// written when the count's bits are missing or out cannot hold the segment.
QrResult QrParseNumeric(const QrSymbolInfo& info, QrBitCursor& cursor, std::span<std::uint8_t> out,
                        std::int32_t& remaining);
QrResult QrParseAlnum(const QrSymbolInfo& info, QrBitCursor& cursor, std::span<std::uint8_t> out,
                      std::int32_t& remaining);
QrResult QrParseByte(const QrSymbolInfo& info, QrBitCursor& cursor, std::span<std::uint8_t> out,
                     std::int32_t& remaining);
QrResult QrParseHanzi(const QrSymbolInfo& info, QrBitCursor& cursor, std::span<std::uint8_t> out,
                      std::int32_t& remaining);
QrResult QrParseKanji(const QrSymbolInfo& info, QrBitCursor& cursor, std::span<std::uint8_t> out,
                      std::int32_t& remaining);

// The same readers for a count field of countBits bits (Micro QR's widths
// differ from QR Code's); the ones above pass their version's width.
QrResult QrParseNumeric(int countBits, QrBitCursor& cursor, std::span<std::uint8_t> out, std::int32_t& remaining);
QrResult QrParseAlnum(int countBits, QrBitCursor& cursor, std::span<std::uint8_t> out, std::int32_t& remaining);
QrResult QrParseByte(int countBits, QrBitCursor& cursor, std::span<std::uint8_t> out, std::int32_t& remaining);
QrResult QrParseKanji(int countBits, QrBitCursor& cursor, std::span<std::uint8_t> out, std::int32_t& remaining);

// Readers of the modes without characters, same shape; they write 1 to 4
// bytes. An ECI designator whose first byte begins 111, or a 3-byte one
// above 999999, gives QR_ERR_UNSUPPORTED.
QrResult QrParseEci(QrBitCursor& cursor, std::span<std::uint8_t> out, std::int32_t& remaining);
QrResult QrParseStructuredAppend(QrBitCursor& cursor, std::span<std::uint8_t> out, std::int32_t& remaining);
QrResult QrParseFnc1Second(QrBitCursor& cursor, std::span<std::uint8_t> out, std::int32_t& remaining);

// Bytes of an ECI designator (1..3) from its first byte; 0 for 111xxxxx.
int QrEciDesignatorLength(std::uint8_t first);

// Parses the D data codewords of info's version and level (info.ecLevel is
// the format-information indicator). Returns the bytes written before the
// terminating zero byte (0 when the stream begins with the terminator) or a
// negative code. The stream ends at the 0000 terminator or, after a segment
// that leaves fewer than 4 bits of the capacity, at those bits when they are
// all zero (a terminator shortened or left out; a one among them gives
// QR_ERR_END_OF_DATA). Never writes beyond out: a buffer too small for the
// stream gives QR_ERR_MEMORY.
QrResult QrParseData(const QrSymbolInfo& info, std::span<const std::uint8_t> data, std::span<std::uint8_t> out);

}  // namespace qr2d::engine
