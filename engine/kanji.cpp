// SPDX-License-Identifier: Apache-2.0
#include "engine/kanji.h"

namespace qr2d::engine {

namespace {

// The range bases: a character less its base gives (row, column) with the
// column 00..BF, which compacts to row * C0 + column.
constexpr std::uint32_t kLowBase = 0x8140;
constexpr std::uint32_t kLowLast = 0x9FFC;
constexpr std::uint32_t kHighBase = 0xC140;
constexpr std::uint32_t kHighFirst = 0xE040;
constexpr std::uint32_t kHighLast = 0xEBBF;
constexpr std::uint32_t kRowLength = 0xC0;

bool IsTrailByte(std::uint32_t b) { return (b >= 0x40 && b <= 0x7E) || (b >= 0x80 && b <= 0xFC); }

}  // namespace

int QrKanjiValue(std::uint8_t first, std::uint8_t second) {
  if (!IsTrailByte(second)) return -1;
  const std::uint32_t code = static_cast<std::uint32_t>(first) << 8 | second;
  std::uint32_t offset = 0;
  if (code >= kLowBase && code <= kLowLast)
    offset = code - kLowBase;
  else if (code >= kHighFirst && code <= kHighLast)
    offset = code - kHighBase;
  else
    return -1;
  return static_cast<int>((offset >> 8) * kRowLength + (offset & 0xFF));
}

QrResult QrKanjiBytes(std::uint32_t value, std::uint8_t& first, std::uint8_t& second) {
  const std::uint32_t offset = (value / kRowLength) << 8 | (value % kRowLength);
  // The low range first; what lies beyond its last row belongs to the high one.
  std::uint32_t code = offset + kLowBase;
  if (code > kLowLast) code = offset + kHighBase;
  if ((code > kLowLast && code < kHighFirst) || code > kHighLast || !IsTrailByte(code & 0xFF))
    return QR_ERR_UNSUPPORTED;
  first = static_cast<std::uint8_t>(code >> 8);
  second = static_cast<std::uint8_t>(code & 0xFF);
  return QR_OK;
}

}  // namespace qr2d::engine
