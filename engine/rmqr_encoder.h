// SPDX-License-Identifier: Apache-2.0
// The rMQR encoder: segments of numeric, alphanumeric, byte and Kanji
// characters, or a text in its shortest segmentation, after an optional ECI
// designator -> the finished symbol of a chosen size, or of the smallest
// size that holds them.
#pragma once

#include <cstdint>
#include <span>
#include <vector>

#include "engine/result.h"
#include "engine/rmqr_tables.h"
#include "engine/segmentation.h"
#include "engine/tables.h"

namespace qr2d::engine {

// One segment: its mode as QR Code numbers them (kQrModeNumeric,
// kQrModeAlnum, kQrModeByte, kQrModeKanji) and its characters' bytes, a Kanji
// character as its two Shift JIS bytes.
struct RmqrSegment {
  int mode = 0;
  std::span<const std::uint8_t> bytes;
};

// Which size the automatic choice prefers among those that hold the data.
enum class RmqrShape : std::uint8_t {
  kSmallestArea,  // the fewest modules; the lower symbol among equals
  kLowest,        // the fewest rows, then the narrowest
  kNarrowest,     // the fewest columns, then the lowest
};

struct RmqrEncodeRequest {
  int level = kRmqrLevelM;
  int sizeIndex = -1;  // 0..31, or -1 for the automatic choice
  RmqrShape shape = RmqrShape::kSmallestArea;
  std::int32_t eci = -1;  // assignment number 0..999999 written first; -1 none
};

// The modes rMQR has (as QrModeBit masks).
inline constexpr std::uint32_t kRmqrEveryMode =
    (1u << kQrModeNumeric) | (1u << kQrModeAlnum) | (1u << kQrModeByte) | (1u << kQrModeKanji);

struct RmqrSymbol {
  int level = 0;
  int sizeIndex = 0;
  int height = 0;
  int width = 0;
  std::vector<std::uint8_t> modules;  // height x width, row by row, 1 dark
};

// The bits of the segments at a size: mode indicators, counts and data,
// without the terminator. -1 when a segment's mode is none of the four, a
// character lies outside its mode's set, or a count overflows its field.
long RmqrStreamBits(std::span<const RmqrSegment> segments, int sizeIndex);

// The size the request asks for or chooses: QR_ERR_CAPACITY when none (or
// not the one asked for) holds the segments (after the ECI designator),
// QR_ERR_UNDEFINED for a segment no size can write or a request out of range
// (an ECI beyond 999999 among them).
QrResult RmqrChooseSize(const RmqrEncodeRequest& request, std::span<const RmqrSegment> segments, int& sizeIndex);

// Encodes the segments; symbol is written only on success. The codes are
// those of RmqrChooseSize.
QrResult RmqrEncodeSegments(const RmqrEncodeRequest& request, std::span<const RmqrSegment> segments,
                            RmqrSymbol& symbol);

// Encodes a text in the shortest bit stream of the modes allowed (a
// QrModeBit mask of kRmqrEveryMode's modes) at each size's count widths, in
// the size the request asks for or the first in its shape's order that holds
// it. The codes of RmqrChooseSize; QR_ERR_UNDEFINED also for a character
// none of the allowed modes holds. An empty text is a symbol without
// segments, which reads as no data.
QrResult RmqrEncodeText(const RmqrEncodeRequest& request, const QrTextInput& input, std::uint32_t modes,
                        RmqrSymbol& symbol);

// The stream format of a size: 3-bit mode indicators and its count widths.
QrStreamFormat RmqrStreamFormat(int sizeIndex);

// The data codewords -> the symbol: error correction, interleaving,
// function patterns, format information, the codeword bits along the module
// order (remainder bits light) and the mask. The step after the bit stream,
// shared by the encoder and tests that build a symbol from chosen codewords.
QrResult RmqrBuildSymbol(int sizeIndex, int level, std::span<const std::uint8_t> data, RmqrSymbol& symbol);

}  // namespace qr2d::engine
