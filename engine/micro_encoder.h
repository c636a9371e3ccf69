// SPDX-License-Identifier: Apache-2.0
// The Micro QR encoder: segments, or a text in its shortest segmentation, to
// a finished M1-M4 symbol at a chosen level, in the smallest version that
// holds the data bits (or the one asked for).
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>

#include "engine/micro_tables.h"
#include "engine/result.h"
#include "engine/segmentation.h"

namespace qr2d::engine {

// Room for the largest symbol, M4: 17 x 17 modules.
inline constexpr std::size_t kMicroMaxModules = 17 * 17;
// info.mask value that asks for the automatic choice.
inline constexpr std::int32_t kMicroMaskAuto = 4;
// The modes Micro QR has (as QrModeBit masks).
inline constexpr std::uint32_t kMicroEveryMode =
    (1u << kQrModeNumeric) | (1u << kQrModeAlnum) | (1u << kQrModeByte) | (1u << kQrModeKanji);

// The parameters of one Micro QR symbol. Encoding: version 1..4, or 0 for
// the smallest that holds the data at the level; mask 0..3 or kMicroMaskAuto.
// Decoding: all four found, correctedCount the codewords corrected.
struct MicroSymbolInfo {
  std::int32_t version = 0;
  MicroLevel level = MicroLevel::L;
  std::int32_t mask = kMicroMaskAuto;
  std::int32_t correctedCount = 0;
};

// One segment: its mode (kQrModeNumeric, kQrModeAlnum, kQrModeByte or
// kQrModeKanji) and its characters: digits, characters of the
// alphanumeric set, any bytes, or Shift JIS double-byte characters.
struct MicroSegment {
  int mode = kQrModeByte;
  std::span<const std::uint8_t> data;
};

// Encodes the segments in order. matrix (kMicroMaxModules bytes at least)
// receives the size x size symbol (1 dark) and size its side, only on
// success; info.version and info.mask are set to those used.
// QR_ERR_UNDEFINED: a version, level or mask outside the standard's, a
// version without that level, a character outside its segment's set, a
// mode Micro QR does not have, or a matrix too small; QR_ERR_CAPACITY: no
// version allowed holds the bits (or the mode, or the count in its field).
QrResult MicroEncodeSegments(MicroSymbolInfo& info, std::span<const MicroSegment> segments,
                             std::span<std::uint8_t> matrix, int& size);

// Encodes a text in the shortest bit stream of the modes allowed (a
// QrModeBit mask, of kMicroEveryMode's modes) that a version holds, trying
// the versions from the smallest (each with its own modes and count
// widths). The same codes; QR_ERR_UNDEFINED also for a character none of
// the allowed modes holds, QR_ERR_CAPACITY where only versions without the
// level's or the characters' modes would. An empty text is a stream of the
// terminator alone, which reads as no data.
QrResult MicroEncodeText(MicroSymbolInfo& info, const QrTextInput& input, std::uint32_t modes,
                         std::span<std::uint8_t> matrix, int& size);

// The stream format of version Mv: its mode indicator and count widths.
QrStreamFormat MicroStreamFormat(int version);

}  // namespace qr2d::engine
