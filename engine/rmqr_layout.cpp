// SPDX-License-Identifier: Apache-2.0
#include "engine/rmqr_layout.h"

#include <algorithm>

namespace qr2d::engine {

namespace {

// A view of a height x width matrix for the pattern writers.
struct Grid {
  std::span<std::uint8_t> cells;
  int height;
  int width;
  void Set(int row, int col, std::uint8_t v) const { cells[row * width + col] = v; }
  void Fill(int row, int col, int rows, int cols, std::uint8_t v) const {
    for (int r = row; r < row + rows; ++r)
      for (int c = col; c < col + cols; ++c) Set(r, c, v);
  }
};

Grid GridOf(int sizeIndex, std::span<std::uint8_t> cells) {
  return {cells, RmqrSizes[sizeIndex].height, RmqrSizes[sizeIndex].width};
}

// A square of side `side` at (row, col), dark but for its second ring from
// the outside: the finder (7) and the sub-finder (5); the alignment
// pattern (3) has its centre made light after.
void PlaceRings(const Grid& g, int row, int col, int side) {
  for (int r = 0; r < side; ++r)
    for (int c = 0; c < side; ++c) {
      const int ring = std::min({r, c, side - 1 - r, side - 1 - c});
      g.Set(row + r, col + c, ring == 1 ? 0 : 1);
    }
}

// Timing patterns along all four edges: horizontal ones dark in even
// columns, vertical ones dark in even rows. The other patterns overwrite
// their parts of the edges.
void PlaceEdgeTiming(const Grid& g) {
  for (int c = 0; c < g.width; ++c) {
    g.Set(0, c, c % 2 == 0 ? 1 : 0);
    g.Set(g.height - 1, c, c % 2 == 0 ? 1 : 0);
  }
  for (int r = 0; r < g.height; ++r) {
    g.Set(r, 0, r % 2 == 0 ? 1 : 0);
    g.Set(r, g.width - 1, r % 2 == 0 ? 1 : 0);
  }
}

// The 7 x 7 finder in the top-left corner and its light separator to the
// right and, where the symbol is taller than the finder, below.
void PlaceFinder(const Grid& g) {
  PlaceRings(g, 0, 0, 7);
  g.Fill(0, 7, std::min(8, g.height), 1, 0);
  if (g.height > 7) g.Fill(7, 0, 1, 8, 0);
}

// The 5 x 5 sub-finder in the bottom-right corner.
void PlaceSubFinder(const Grid& g) { PlaceRings(g, g.height - 5, g.width - 5, 5); }

// The corner patterns: top right a dark L of three modules around a light
// one; bottom left (below the finder's separator) the three dark bottom
// modules and, in symbols of 11 rows or more, a dark module above a light one.
void PlaceCorners(const Grid& g) {
  g.Set(0, g.width - 2, 1);
  g.Set(0, g.width - 1, 1);
  g.Set(1, g.width - 1, 1);
  g.Set(1, g.width - 2, 0);
  if (g.height < 9) return;
  g.Fill(g.height - 1, 0, 1, 3, 1);
  if (g.height > 9) {
    g.Set(g.height - 2, 0, 1);
    g.Set(g.height - 2, 1, 0);
  }
}

// At each alignment column a 3 x 3 pattern on the top edge and one on the
// bottom edge, joined by a timing pattern dark in even rows.
void PlaceAlignment(const Grid& g) {
  const RmqrAlignmentColumns& a = RmqrAlignmentFor(g.width);
  for (int i = 0; i < a.count; ++i) {
    const int x = a.columns[i];
    PlaceRings(g, 0, x - 1, 3);
    PlaceRings(g, g.height - 3, x - 1, 3);
    g.Set(1, x, 0);
    g.Set(g.height - 2, x, 0);
    for (int r = 3; r < g.height - 3; ++r) g.Set(r, x, r % 2 == 0 ? 1 : 0);
  }
}

}  // namespace

void RmqrPlaceFunctionPatterns(int sizeIndex, std::span<std::uint8_t> modules) {
  const Grid g = GridOf(sizeIndex, modules);
  PlaceEdgeTiming(g);
  PlaceFinder(g);
  PlaceSubFinder(g);
  PlaceCorners(g);
  PlaceAlignment(g);
}

void RmqrBuildDataMap(int sizeIndex, std::span<std::uint8_t> map) {
  const Grid g = GridOf(sizeIndex, map);
  const int h = g.height, w = g.width;
  g.Fill(0, 0, h, w, 1);
  // The edges: timing patterns and the corner patterns on them.
  g.Fill(0, 0, 1, w, 0);
  g.Fill(h - 1, 0, 1, w, 0);
  g.Fill(0, 0, h, 1, 0);
  g.Fill(0, w - 1, h, 1, 0);
  // Finder with separator, and the format information beside it.
  g.Fill(0, 0, std::min(8, h), 8, 0);
  g.Fill(1, 8, 5, 3, 0);
  g.Fill(1, 11, 3, 1, 0);
  // Sub-finder, and the format information beside and above it.
  g.Fill(h - 5, w - 5, 5, 5, 0);
  g.Fill(h - 6, w - 8, 5, 3, 0);
  g.Fill(h - 6, w - 5, 1, 3, 0);
  // The corner patterns' inner modules.
  g.Set(1, w - 2, 0);
  if (h > 9) g.Set(h - 2, 1, 0);
  // Alignment patterns and the vertical timing between them: whole columns.
  const RmqrAlignmentColumns& a = RmqrAlignmentFor(w);
  for (int i = 0; i < a.count; ++i) {
    const int x = a.columns[i];
    g.Fill(0, x - 1, 3, 3, 0);
    g.Fill(h - 3, x - 1, 3, 3, 0);
    g.Fill(0, x, h, 1, 0);
  }
}

}  // namespace qr2d::engine
