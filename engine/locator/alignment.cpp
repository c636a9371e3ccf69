// SPDX-License-Identifier: Apache-2.0
// Timing walks and the estimates of the alignment-pattern centres.
#include "engine/locator/alignment.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <new>

#include "engine/locator/canvas_pixels.h"
#include "engine/tables.h"

namespace qr2d::engine {

namespace {

// Colour classes of the walks: a pixel of exactly 200 belongs to neither and
// makes a run of length 0.
int RunColour(std::uint8_t p) { return p < 200 ? 0 : (p > 200 ? 1 : -1); }

// The pixels of a canvas line, `moves` steps from (u, v) along (du, dv).
template <typename Canvas>
struct CanvasLine {
  const Canvas& canvas;
  std::int64_t u, v, du, dv;
  std::uint8_t operator()(std::int64_t moves) const { return canvas.At(u + moves * du, v + moves * dv); }
};

// One walk along a canvas line; `limit` is the last coordinate along the
// line a step may reach (the lowest for a walk towards smaller coordinates).
template <typename Canvas>
struct TimingWalk {
  CanvasLine<Canvas> line;  // the pixels from the start pixel on
  std::int32_t start;     // coordinate of the start pixel along the line
  std::int32_t direction;  // +1 or -1
  std::int32_t limit;
};

// Walks the rest of the start module and then one run of one colour per
// entry of centres, whose coordinate along the line goes to member `along`
// of that entry; false when a step passes the limit.
template <typename Canvas>
bool Walk(const TimingWalk<Canvas>& walk, std::span<QrPoint> centres, std::int32_t QrPoint::*along) {
  const std::size_t runs = centres.size();
  auto beyond = [&](std::int64_t at) {
    return walk.direction > 0 ? at > walk.limit : at < walk.limit;
  };
  if (beyond(walk.start)) return false;  // its first step would pass the limit
  std::int64_t at = walk.start, moves = 0;
  for (std::size_t j = 0; j <= runs; ++j) {
    const std::int64_t t = at;
    const int colour = RunColour(walk.line(moves));
    while (colour >= 0 && RunColour(walk.line(moves)) == colour) {
      at += walk.direction, ++moves;
      if (beyond(at)) return false;
    }
    const std::int64_t k = (at - t) * walk.direction;
    if (j > 0) centres[j - 1].*along = static_cast<std::int32_t>(t + walk.direction * (k / 2));
  }
  return true;
}

// The module size the alignment search works with: the finders' pitch
// rounded, not their width sum truncated, which is up to a pixel short.
std::int32_t AlignmentModule(const QrCanvasSymbol& sym) {
  return std::max<std::int32_t>(1, static_cast<std::int32_t>(std::lround(sym.pitch)));
}

// The version's alignment coordinates (pos[0] = 6) and their number m.
int AlignmentCoordinates(int version, std::int32_t (&pos)[7]) {
  const int m = QrAlignmentCoordinateCount(version);
  for (int k = 0; k < m; ++k) pos[k] = QrAlignmentTable[version][k + 1];
  return m;
}

// The refinement's view of either canvas; the mapped one makes each
// pattern's window of the canvas alone.
struct RefineOnBytes {
  const QrCanvasView& canvas;
  std::span<std::int32_t> counts;
  void operator()(std::int32_t& x, std::int32_t& y, std::int32_t s) const {
    QrRefineAlignmentCentre(canvas, counts, x, y, s);
  }
};
struct RefineThroughMap {
  const QrMappedCanvas& canvas;
  std::span<std::int32_t> counts;
  std::span<std::uint8_t> window;
  void operator()(std::int32_t& x, std::int32_t& y, std::int32_t s) const {
    QrRefineAlignmentCentre(canvas, counts, window, x, y, s);
  }
};

// Refines an estimate and appends it as pattern (column, row).
template <typename Refine>
void AddPattern(const Refine& refine, std::int32_t s, std::int32_t column, std::int32_t row, std::int32_t x,
                std::int32_t y, QrAlignmentCentres& c) {
  refine(x, y, s);
  c.column.push_back(column), c.row.push_back(row), c.x.push_back(x), c.y.push_back(y);
}

// Estimates in the locator's order; each is refined before the next is
// made, and later ones build on refined positions.
template <typename Refine>
void EstimateAndRefine(const Refine& refine, const QrCanvasSymbol& sym, const QrTimingPositions& t,
                       QrAlignmentCentres& c) {
  std::int32_t pos[7];
  const int m = AlignmentCoordinates(sym.version, pos);
  const std::size_t last = t.row.size() - 1;
  const float p = sym.pitch;
  const std::int32_t s = AlignmentModule(sym);
  // Edge patterns: left edge (6, pos[j]) from the column timing, top edge
  // (pos[j], 6) from the row timing.
  for (int j = 1; j <= m - 2; ++j) {
    AddPattern(refine, s, 6, pos[j], t.column[0].x, t.column[pos[j] - 7].y, c);
    AddPattern(refine, s, pos[j], 6, t.row[pos[j] - 7].x, t.row[0].y, c);
  }
  // Interior patterns row by row.
  for (int l = 1; l <= m - 1; ++l) {
    for (int col = 1; col <= m - 1; ++col) {
      const std::size_t k = c.x.size();
      std::int32_t x, y;
      if (m == 2) {  // the only pattern: one pitch beyond the last timing modules
        x = static_cast<std::int32_t>(static_cast<float>(t.row[last].x) + p);
        y = static_cast<std::int32_t>(static_cast<float>(t.column[last].y) - p);
      } else {
        if (l == 1 && col == m - 1)  // extrapolated from the pattern to its left
          x = static_cast<std::int32_t>(static_cast<float>(c.x[k - 1]) +
                                        static_cast<float>(pos[col] - pos[col - 1]) * p);
        else if (l == 1)  // the top-edge pattern of this column
          x = c.x[2 * col - 1];
        else  // the pattern above
          x = c.x[k - (m - 1)];
        if (col == 1 && l == m - 1)  // extrapolated from the previous row's second pattern
          y = static_cast<std::int32_t>(static_cast<float>(c.y[k - m + 2]) -
                                        static_cast<float>(pos[l] - pos[l - 1]) * p);
        else if (col == 1)  // the left-edge pattern of this row
          y = c.y[2 * l - 2];
        else  // the previous pattern in this row
          y = c.y[k - 1];
      }
      AddPattern(refine, s, pos[col], pos[l], x, y, c);
    }
  }
}

// From the corner of the top-left finder's dark ring (module (6, 6)), the
// row walk goes right and the column walk down; each must see L modules
// before it comes within one module of the opposite finder's centre.
template <typename Canvas>
QrResult WalkTimingPatterns(const Canvas& canvas, const QrCanvasSymbol& sym, QrTimingPositions& timing) {
  const std::int64_t w = canvas.width, h = canvas.height;
  const std::int32_t n = QrSymbolSize(sym.version);
  const auto length = static_cast<std::size_t>(n - 14);
  const float g = 3.0f * sym.pitch;
  const auto x0 = static_cast<std::int32_t>(static_cast<float>(sym.f1.x) + g);
  const auto y0 = static_cast<std::int32_t>(static_cast<float>(sym.f1.y) - g);
  // The limits keep the walks inside the canvas once the start lies in it.
  if (x0 < 0 || y0 < 0 || x0 >= w || y0 >= h) return QR_ERR_ALIGNMENT;
  try {
    timing.row.resize(length);
    timing.column.resize(length);
  } catch (const std::bad_alloc&) {
    return QR_ERR_MEMORY;
  }
  // The fixed coordinate first; each walk then fills in the other.
  for (std::size_t j = 0; j < length; ++j) timing.row[j].y = y0, timing.column[j].x = x0;
  if (!Walk(TimingWalk<Canvas>{{canvas, x0, y0, 1, 0}, x0, +1, sym.f2.x - sym.module}, timing.row, &QrPoint::x))
    return QR_ERR_ALIGNMENT;
  if (!Walk(TimingWalk<Canvas>{{canvas, x0, y0, 0, -1}, y0, -1, sym.f3.y + sym.module}, timing.column, &QrPoint::y))
    return QR_ERR_ALIGNMENT;
  return QR_OK;
}

// The records' room before the search, so that nothing below fails.
QrResult Reserve(const QrCanvasSymbol& symbol, std::vector<std::int32_t>& counts, QrAlignmentCentres& centres) {
  const std::int64_t side = QrAlignmentWindowSide(AlignmentModule(symbol));
  if (side > 46340) return QR_ERR_MEMORY;  // its counts would not fit 32 bits
  try {
    if (counts.size() < static_cast<std::size_t>(side * side)) counts.resize(static_cast<std::size_t>(side * side));
    const auto k = static_cast<std::size_t>(QrAlignmentTable[symbol.version][0]);
    for (auto* v : {&centres.column, &centres.row, &centres.x, &centres.y}) v->reserve(k);
  } catch (const std::bad_alloc&) {
    return QR_ERR_MEMORY;
  }
  // Filled in place, so a reused record keeps its capacity; nothing above
  // touches its contents.
  for (auto* v : {&centres.column, &centres.row, &centres.x, &centres.y}) v->clear();
  return QR_OK;
}

}  // namespace

QrResult QrWalkTimingPatterns(const QrCanvasView& canvas, const QrCanvasSymbol& sym, QrTimingPositions& timing) {
  return WalkTimingPatterns(QrCanvasBytes{canvas}, sym, timing);
}

QrResult QrLocateAlignmentPatterns(const QrCanvasView& canvas, const QrCanvasSymbol& symbol,
                                   std::vector<std::int32_t>& counts, QrTimingPositions& timing,
                                   QrAlignmentCentres& centres) {
  if (symbol.version < 2 || symbol.version > kQrMaxVersion) return QR_ERR_ALIGNMENT;
  const QrResult walked = QrWalkTimingPatterns(canvas, symbol, timing);
  if (walked != QR_OK) return walked;
  if (const QrResult reserved = Reserve(symbol, counts, centres); reserved != QR_OK) return reserved;
  EstimateAndRefine(RefineOnBytes{canvas, counts}, symbol, timing, centres);
  return QR_OK;
}

QrResult QrLocateAlignmentPatterns(const QrCanvasView& canvas, const QrCanvasSymbol& symbol,
                                   std::vector<std::int32_t>& counts, QrAlignmentCentres& centres) {
  QrTimingPositions timing;
  return QrLocateAlignmentPatterns(canvas, symbol, counts, timing, centres);
}

QrResult QrLocateAlignmentPatterns(const QrMappedCanvas& canvas, const QrCanvasSymbol& symbol,
                                   std::vector<std::int32_t>& counts, std::vector<std::uint8_t>& window,
                                   QrTimingPositions& timing, QrAlignmentCentres& centres) {
  if (symbol.version < 2 || symbol.version > kQrMaxVersion) return QR_ERR_ALIGNMENT;
  const QrResult walked = WalkTimingPatterns(QrCanvasThroughMap{canvas}, symbol, timing);
  if (walked != QR_OK) return walked;
  if (const QrResult reserved = Reserve(symbol, counts, centres); reserved != QR_OK) return reserved;
  const std::int64_t side = QrAlignmentWindowSide(AlignmentModule(symbol));
  try {
    if (window.size() < static_cast<std::size_t>(side * side)) window.resize(static_cast<std::size_t>(side * side));
  } catch (const std::bad_alloc&) {
    return QR_ERR_MEMORY;
  }
  EstimateAndRefine(RefineThroughMap{canvas, counts, window}, symbol, timing, centres);
  return QR_OK;
}

}  // namespace qr2d::engine
