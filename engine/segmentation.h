// SPDX-License-Identifier: Apache-2.0
// The shortest data bit stream for a text: which run of characters goes in
// which mode (numeric, alphanumeric, byte, Kanji, Chinese), found by a dynamic
// programme over the characters for the count-field widths of one version.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

namespace qr2d::engine {

// One character of the input: its bytes in byte mode (the next `length` bytes
// of the input) and, where it has them, its 13-bit Kanji and Chinese values.
// byteMode false keeps it out of byte segments (to keep readers from taking
// a symbol's bytes for Shift JIS because it holds Kanji).
struct QrInputUnit {
  std::uint8_t length = 1;
  std::int16_t kanji = -1;
  std::int16_t hanzi = -1;
  bool byteMode = true;
};

// The text to encode: its bytes, and its characters over them. No units
// means one unit a byte, without Kanji or Chinese values.
struct QrTextInput {
  std::span<const std::uint8_t> bytes;
  std::span<const QrInputUnit> units;
};

// Modes a plan may use, as a mask of 1 << mode indicator.
constexpr std::uint32_t QrModeBit(int mode) { return 1u << mode; }
inline constexpr std::uint32_t kQrEveryMode = (1u << 1) | (1u << 2) | (1u << 4) | (1u << 8) | (1u << 13);

// One segment of a plan: its mode and its characters (units).
struct QrPlannedSegment {
  int mode = 0;
  std::size_t firstUnit = 0;
  std::size_t unitCount = 0;
};

// How a data bit stream announces its segments: the width of the mode
// indicator and of each mode's character count field (0: the symbology has
// no such mode). The planner is the same for QR Code and Micro QR; only
// these widths differ.
struct QrStreamFormat {
  int modeBits = 4;
  int numericCount = 0;
  int alnumCount = 0;
  int byteCount = 0;
  int kanjiCount = 0;
  int hanziCount = 0;
  // The count-field width of a mode (indicator value as in QR Code).
  int CountBits(int mode) const;
};

// QR Code's stream at a version: 4-bit mode indicators, every mode.
QrStreamFormat QrStreamFormatOf(int version);

// Units of an input: its own, or one a byte.
std::vector<QrInputUnit> QrUnitsOf(const QrTextInput& input);

// The shortest segmentation of units (bytes their byte-mode form) with the
// modes allowed, for the count fields of version. Returns its bits (mode
// indicators, subset indicators, counts, data; no terminator) and fills plan;
// returns SIZE_MAX, plan empty, when some character has none of the modes
// (or the units do not cover the bytes exactly).
std::size_t QrPlanSegments(std::span<const std::uint8_t> bytes, std::span<const QrInputUnit> units,
                           std::uint32_t modes, int version, std::vector<QrPlannedSegment>& plan);
// The same for any stream format; modes the format lacks are never used.
std::size_t QrPlanSegments(std::span<const std::uint8_t> bytes, std::span<const QrInputUnit> units,
                           std::uint32_t modes, const QrStreamFormat& format, std::vector<QrPlannedSegment>& plan);

// Each planned segment's characters as bytes: the input's own for the
// numeric, alphanumeric and byte modes, Shift JIS for Kanji and GB 2312 for
// Chinese (the input's bytes may be another charset's), so that encoders
// taking segments of bytes write the plan.
std::vector<std::vector<std::uint8_t>> QrPlanBytes(const QrTextInput& input, std::span<const QrInputUnit> units,
                                                   std::span<const QrPlannedSegment> plan);

// The bits of one segment of count characters (byteLength bytes for byte
// mode) at version, header included.
std::size_t QrSegmentBits(int mode, std::size_t count, std::size_t byteLength, int version);
std::size_t QrSegmentBits(int mode, std::size_t count, std::size_t byteLength, const QrStreamFormat& format);

}  // namespace qr2d::engine
