// SPDX-License-Identifier: Apache-2.0
#include "engine/layout.h"

#include <algorithm>

namespace qr2d::engine {

namespace {

// Both bounds are inclusive. Clearing a module twice does no harm, so the areas below may overlap.
void ClearRect(std::span<std::uint8_t> map, int size, int row0, int row1, int col0, int col1) {
  for (int r = std::max(row0, 0); r <= std::min(row1, size - 1); ++r)
    for (int c = std::max(col0, 0); c <= std::min(col1, size - 1); ++c) map[r * size + c] = 0;
}

}  // namespace

// Starts with every module as data and cuts the function patterns out; map needs room for n * n
// entries.
void QrBuildDataMap(const QrSymbolInfo& info, std::span<std::uint8_t> map) {
  const int n = QrSymbolSize(info.version);
  std::fill(map.begin(), map.begin() + n * n, std::uint8_t{1});
  ClearRect(map, n, 0, 8, 0, 8);          // top-left finder, separator, format information
  ClearRect(map, n, 0, 8, n - 8, n - 1);  // top-right finder, separator, format information
  ClearRect(map, n, n - 8, n - 1, 0, 8);  // bottom-left finder, format information, dark module
  for (int i = 8; i <= n - 9; ++i) {      // timing patterns
    map[6 * n + i] = 0;
    map[i * n + 6] = 0;
  }
  if (info.version >= 7) {  // version information blocks
    ClearRect(map, n, n - 11, n - 1, 0, 5);
    ClearRect(map, n, 0, 5, n - 11, n - 1);
  }
  const auto& coords = QrAlignmentTable[info.version];
  const int m = QrAlignmentCoordinateCount(info.version);
  for (int i = 0; i < m; ++i)
    for (int j = 0; j < m; ++j) {
      // Drawn at a finder corner, the square would spill over the cleared area: in version 2 (n =
      // 25), centre column 18 reaches column 16, a data column.
      if (QrAlignmentOnFinder(i, j, m)) continue;
      const int r = coords[1 + i];
      const int c = coords[1 + j];
      ClearRect(map, n, r - 2, r + 2, c - 2, c + 2);
    }
}

void QrReadCodewords(const QrSymbolInfo& info, std::span<const std::uint8_t> matrix,
                     std::span<const std::uint8_t> map, std::span<std::uint8_t> codewords) {
  const int n = QrSymbolSize(info.version);
  const int total = QrLevelLayouts[info.version][0].totalCodewords;
  int stored = 0;
  int bit = 7;
  std::uint8_t current = 0;
  QrForEachDataModule(n, map, [&](int row, int col) {
    // This leaves only the current visit, and the walk runs on. Version 2 has 359 data modules: 44
    // codewords and 7 bits dropped here.
    if (stored == total) return;  // remainder bits are never stored
    // The first module visited becomes the codeword's highest bit.
    current |= static_cast<std::uint8_t>((matrix[row * n + col] & 1u) << bit);
    if (--bit < 0) {
      codewords[stored++] = current;
      current = 0;
      bit = 7;
    }
  });
}

int QrDataCodewordPosition(const QrLevelLayout& layout, int block, int j) {
  const int blocks = layout.count1 + layout.count2;
  const int k1 = QrBlockSizes[layout.block1].k;
  // With 2 blocks of 15 and 2 of 16, codeword 3 of block 1 lands at 3 * 4 + 1 = 13.
  if (j < k1) return j * blocks + block;
  // Group-1 blocks have no such codeword, so block must be at least count1; here blocks 2 and 3
  // give 60 and 61.
  return k1 * blocks + (block - layout.count1);  // the extra codeword of a group-2 block
}

int QrEcCodewordPosition(const QrLevelLayout& layout, int block, int j) {
  const int blocks = layout.count1 + layout.count2;
  return layout.totalCodewords - layout.ecCodewords + j * blocks + block;
}

}  // namespace qr2d::engine
