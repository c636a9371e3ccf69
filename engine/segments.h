// SPDX-License-Identifier: Apache-2.0
// The segment encoders: each writes one segment (mode indicator, character
// count, data bits, terminator, zero bits to a byte boundary) into a
// zero-filled data-codeword buffer and sizes the symbol for it.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>

#include "engine/result.h"
#include "engine/tables.h"

namespace qr2d::engine {

// All share one shape. On success buffer holds the stream, byteCount its
// length in whole bytes and info.version the version it was sized for. On
// failure the record is unchanged: QR_ERR_UNDEFINED for a byte outside the
// segment's character set, QR_ERR_CAPACITY when no version holds the stream.
using QrSegmentEncoder = QrResult (*)(QrSymbolInfo& info, std::span<const std::uint8_t> data,
                                      std::span<std::uint8_t> buffer, std::size_t& byteCount);

// Coding type 4: any bytes, eight bits each.
QrResult QrEncodeByteSegment(QrSymbolInfo& info, std::span<const std::uint8_t> data,
                             std::span<std::uint8_t> buffer, std::size_t& byteCount);
// Coding type 1: the digits 0-9, three to ten bits.
QrResult QrEncodeNumericSegment(QrSymbolInfo& info, std::span<const std::uint8_t> data,
                                std::span<std::uint8_t> buffer, std::size_t& byteCount);
// Coding type 2: the 45 characters "0-9A-Z $%*+-./:", two to eleven bits.
QrResult QrEncodeAlphanumericSegment(QrSymbolInfo& info, std::span<const std::uint8_t> data,
                                     std::span<std::uint8_t> buffer, std::size_t& byteCount);
// Coding type 13: GB 2312 double-byte characters A1A1-AAFE and B0A1-FAFE,
// thirteen bits each, subset indicator 1.
QrResult QrEncodeChineseSegment(QrSymbolInfo& info, std::span<const std::uint8_t> data,
                                std::span<std::uint8_t> buffer, std::size_t& byteCount);

struct BitCursor;

// The data bits of numeric and alphanumeric characters (already checked to
// be in their sets), without mode indicator or count.
void QrPutNumericCharacters(BitCursor& cursor, std::span<const std::uint8_t> digits);
void QrPutAlphanumericCharacters(BitCursor& cursor, std::span<const std::uint8_t> characters);

// An ECI designator (assignment number 0..kQrLargestEci) after its mode
// indicator, as QR Code and rMQR write it: 0xxxxxxx, 10xxxxxx + 1 byte or
// 110xxxxx + 2 bytes.
inline constexpr std::int32_t kQrLargestEci = 999999;
int QrEciDesignatorBytes(std::int32_t eci);
void QrPutEciDesignator(BitCursor& cursor, std::int32_t eci);

// Value 0..44 of an alphanumeric character, or -1 outside the set.
int QrAlphanumericValue(std::uint8_t c);
// 13-bit value of a GB 2312 character, or -1 outside the two ranges.
int QrHanziValue(std::uint8_t first, std::uint8_t second);
// GB/T 18284's compaction inverted: the two GB 2312 bytes of a 13-bit value
// (row index * 96 + column index, rows A1..AA first, then B0..FA). A row
// beyond FA gives QR_ERR_UNSUPPORTED; the second byte is not range-checked
// (column 94 gives FF, 95 gives 00).
QrResult QrHanziBytes(std::uint32_t value, std::uint8_t& first, std::uint8_t& second);

}  // namespace qr2d::engine
