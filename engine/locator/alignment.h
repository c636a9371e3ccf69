// SPDX-License-Identifier: Apache-2.0
// The timing walks, the alignment-pattern estimates and their template
// refinement (versions 2 to 40).
#pragma once

#include <cstdint>
#include <span>
#include <vector>

#include "engine/locator/geometry.h"
#include "engine/locator/rectify.h"
#include "engine/result.h"

namespace qr2d::engine {

// What the entry knows about the symbol on the canvas when it looks for the
// alignment patterns.
struct QrCanvasSymbol {
  std::int32_t version = 0;
  QrPoint f1, f2, f3;       // finder centres: top-left, top-right, bottom-left
  std::int32_t module = 0;  // module size s in pixels
  float pitch = 0;          // module pitch p
};

// The canvas: rows of width bytes, height rows, 0 dark and 255 light.
struct QrCanvasView {
  std::span<const std::uint8_t> pixels;
  std::int32_t width = 0;
  std::int32_t height = 0;
};

// The alignment patterns of a version in the locator's order: the module
// column and row of each centre and its refined canvas position.
struct QrAlignmentCentres {
  std::vector<std::int32_t> column, row, x, y;
};

// The canvas centres of the L timing modules along row 6 (columns 7 ..
// N - 8) and along column 6 (rows 7 .. N - 8).
struct QrTimingPositions {
  std::vector<QrPoint> row, column;
};

// Walks both timing patterns from the corner of the top-left finder.
// QR_OK, QR_ERR_ALIGNMENT when a walk runs into its limit (or out of the
// canvas), QR_ERR_MEMORY.
QrResult QrWalkTimingPatterns(const QrCanvasView& canvas, const QrCanvasSymbol& symbol,
                              QrTimingPositions& timing);

// Finds every alignment pattern of symbol.version (2..40). QR_OK;
// QR_ERR_ALIGNMENT when a timing walk fails or the version has none;
// QR_ERR_MEMORY. Nothing is handed over on failure. timing is work storage
// (the walks' result); reused records keep their capacity.
QrResult QrLocateAlignmentPatterns(const QrCanvasView& canvas, const QrCanvasSymbol& symbol,
                                   std::vector<std::int32_t>& counts, QrTimingPositions& timing,
                                   QrAlignmentCentres& centres);
// The same with timing storage of its own.
QrResult QrLocateAlignmentPatterns(const QrCanvasView& canvas, const QrCanvasSymbol& symbol,
                                   std::vector<std::int32_t>& counts, QrAlignmentCentres& centres);
// The same on the canvas the rectification would make, without making it:
// each pattern's window of it is made alone, in window (grown as needed).
QrResult QrLocateAlignmentPatterns(const QrMappedCanvas& canvas, const QrCanvasSymbol& symbol,
                                   std::vector<std::int32_t>& counts, std::vector<std::uint8_t>& window,
                                   QrTimingPositions& timing, QrAlignmentCentres& centres);

// Side of the refinement window for module size s.
constexpr std::int64_t QrAlignmentWindowSide(std::int64_t s) { return 6 * s + 2 * (5 * s / 2) + 1; }

// Moves (x, y) to the best template match within three modules; counts must
// hold QrAlignmentWindowSide(s)^2 entries. Pixels beyond the canvas count as
// light. With s = 0 there is no candidate and (x, y) stays.
void QrRefineAlignmentCentre(const QrCanvasView& canvas, std::span<std::int32_t> counts,
                             std::int32_t& x, std::int32_t& y, std::int32_t s);
// The same through the map; window must hold QrAlignmentWindowSide(s)^2
// bytes.
void QrRefineAlignmentCentre(const QrMappedCanvas& canvas, std::span<std::int32_t> counts,
                             std::span<std::uint8_t> window, std::int32_t& x, std::int32_t& y, std::int32_t s);

}  // namespace qr2d::engine
