// SPDX-License-Identifier: Apache-2.0
// The reading ladder: the first pass (QrDecodeImage) first, then further
// attempts that run only where it fails. Every result it reports was
// verified by error correction; a further attempt can turn a miss into a
// read, never a read into another text.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "engine/decode_image.h"
#include "engine/family.h"
#include "engine/locator/grey_picture.h"
#include "engine/locator/symbol_corners.h"
#include "engine/result.h"
#include "engine/tables.h"
#include "engine/trace.h"

namespace qr2d::engine {

// Same contract as QrDecodeImage (pixels: unpadded bottom-up BGR rows). When
// every attempt fails, the first attempt's code is returned and info is left
// as the first attempt left it. trace, when given, receives the figures and
// pictures of every stage (for whoever debugs a miss); it costs copies.
QrResult QrReadSymbol(QrDecodeWorkspace& ws, QrSymbolInfo& info, const std::uint8_t* pixels, std::int32_t width,
                      std::int32_t height, std::int32_t outputKind, std::uint8_t* out, std::int32_t& outLength,
                      QrTrace* trace = nullptr);

// One symbol read from a picture.
struct QrSymbolRead {
  QrFamily family = QrFamily::kQr;
  // version: QR 1..40, Micro QR 1..4, rMQR its size's number 1..32 (in the
  // order of RmqrSizes); ecLevel: the level as QR's format information gives
  // it (L 1, M 0, Q 3, H 2), M1's error detection as L.
  QrSymbolInfo info{};
  // What QrDecodeImage writes: for text output the segment stream and its
  // zero byte, length the bytes before it; for raw output the data codewords.
  std::vector<std::uint8_t> output;
  std::int32_t length = 0;
  QrSymbolCorners corners{};  // where it lies in the picture
  bool mirrored = false;      // read from its transposed matrix
};

// How far QrReadSymbols goes.
struct QrReadLimits {
  std::size_t maxSymbols = SIZE_MAX;  // it stops once it has read this many
  // Off: only the first pass and the grid over the first pass's own binary
  // picture, from its finders (no grey picture, no further scans).
  bool everyAttempt = true;
};

// Every symbol the ladder reads in the picture, each once: the first pass's
// (or its mirrored reading) first, then those the grid attempts find
// elsewhere. Once a symbol is read, the rest of the picture is searched only
// where finder candidates remain that no symbol read holds. QR_OK with at
// least one symbol; otherwise the first pass's code and symbols empty.
QrResult QrReadSymbols(QrDecodeWorkspace& ws, const QrPixels& picture, std::int32_t outputKind,
                       const QrReadLimits& limits, std::vector<QrSymbolRead>& symbols, QrTrace* trace = nullptr);
// The same for unpadded bottom-up BGR rows, without limits.
QrResult QrReadSymbols(QrDecodeWorkspace& ws, const std::uint8_t* pixels, std::int32_t width, std::int32_t height,
                       std::int32_t outputKind, std::vector<QrSymbolRead>& symbols, QrTrace* trace = nullptr);

}  // namespace qr2d::engine
