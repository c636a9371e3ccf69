// SPDX-License-Identifier: Apache-2.0
#include "engine/layout.h"

#include <gtest/gtest.h>

#include <numeric>
#include <vector>

using namespace qr2d::engine;

namespace {

// Checks the way from a matrix to codewords: which modules carry data, the order in which they are
// visited, the mask conditions, and where each block's codewords stand in the interleaved
// sequence. Map builds the data map of a version with 1 for a data module and 0 for a function
// module; the same map then steers QrForEachDataModule and QrReadCodewords, so all three must
// agree on the symbol size. Matrices and maps are indexed as row * n + column.
std::vector<std::uint8_t> Map(int version) {
  const int n = QrSymbolSize(version);
  std::vector<std::uint8_t> map(n * n);
  QrSymbolInfo info;
  info.version = version;
  QrBuildDataMap(info, map);
  return map;
}

TEST(DataMap, ModuleCountsForAllVersions) {
  for (int v = 1; v <= 40; ++v) {
    const auto map = Map(v);
    const int count = std::accumulate(map.begin(), map.end(), 0);
    // Level 0 serves for all four, since the total does not depend on the level. Version 2 has 44
    // codewords and 7 remainder bits: 8 * 44 + 7 = 359.
    EXPECT_EQ(count, 8 * QrLevelLayouts[v][0].totalCodewords + QrRemainderBits(v)) << v;
  }
  const auto m1 = Map(1);
  EXPECT_EQ(std::accumulate(m1.begin(), m1.end(), 0), 208);
  const auto m2 = Map(2);
  EXPECT_EQ(std::accumulate(m2.begin(), m2.end(), 0), 359);
}

TEST(DataMap, FunctionAreas) {
  const auto m2 = Map(2);
  const int n2 = 25;
  // The alignment pattern is centred at (18,18) and reaches two modules each way; the module just
  // above its corner is data again.
  for (int r = 16; r <= 20; ++r)
    for (int c = 16; c <= 20; ++c) EXPECT_EQ(m2[r * n2 + c], 0) << r << "," << c;
  EXPECT_EQ(m2[15 * n2 + 16], 1);

  const auto m7 = Map(7);
  const int n = 45;
  // The two version blocks, 3 x 6 modules each, begin 11 modules from the far edge: 45 - 11 = 34.
  for (int r = 0; r <= 5; ++r)
    for (int c = 34; c <= 36; ++c) EXPECT_EQ(m7[r * n + c], 0);
  for (int r = 34; r <= 36; ++r)
    for (int c = 0; c <= 5; ++c) EXPECT_EQ(m7[r * n + c], 0);
  // The alignment patterns at (6,22) and (22,6) cross the timing patterns.
  for (int d = -2; d <= 2; ++d) {
    EXPECT_EQ(m7[(6 + d) * n + 22 + d], 0);
    EXPECT_EQ(m7[(22 + d) * n + 6 + d], 0);
  }
  // The pattern around (6,22) covers rows 4 to 8, so row 9 is the first data row beneath it.
  EXPECT_EQ(m7[9 * n + 22], 1);
  EXPECT_EQ(m7[(n - 8) * n + 8], 0);  // the dark module
}

TEST(ModuleOrder, FirstCodewordOfVersion1) {
  const auto map = Map(1);
  std::vector<std::pair<int, int>> order;
  QrForEachDataModule(21, map, [&](int r, int c) { order.emplace_back(r, c); });
  ASSERT_EQ(order.size(), 208u);
  // The walk starts in the lower right corner and climbs a pair of columns, right module before
  // left.
  const std::vector<std::pair<int, int>> first = {{20, 20}, {20, 19}, {19, 20}, {19, 19},
                                                  {18, 20}, {18, 19}, {17, 20}, {17, 19}};
  EXPECT_EQ(std::vector(order.begin(), order.begin() + 8), first);
  // The last pair (1, 0) runs downward and ends above the bottom-left finder.
  EXPECT_EQ(order.back(), (std::pair<int, int>{12, 0}));
}

TEST(ModuleOrder, ReadCodewordsSkipsRemainderBits) {
  // Versions 2 and 14 have remainder bits, 7 and 3 of them; the other three have none. Version 40
  // also takes the codeword index past 255.
  for (int v : {1, 2, 7, 14, 40}) {
    const int n = QrSymbolSize(v);
    const auto map = Map(v);
    const int total = QrLevelLayouts[v][0].totalCodewords;
    // Matrix whose data modules spell codeword i = i mod 256, then remainder bits set.
    std::vector<std::uint8_t> matrix(n * n, 0);
    int bit = 0;
    QrForEachDataModule(n, map, [&](int r, int c) {
      const int cw = bit / 8;
      // Bits are laid down most significant first: bit 13 belongs to codeword 1 and is shifted by
      // 7 - 5 = 2. Remainder bits are set to 1 so that packing them by mistake would be visible.
      matrix[r * n + c] = cw < total ? ((cw % 256) >> (7 - bit % 8)) & 1 : 1;
      ++bit;
    });
    // The extra byte is a guard: it must survive, which shows that the remainder does not start
    // another codeword.
    std::vector<std::uint8_t> codewords(total + 1, 0xEE);
    QrSymbolInfo info;
    info.version = v;
    QrReadCodewords(info, matrix, map, codewords);
    for (int i = 0; i < total; ++i) ASSERT_EQ(codewords[i], i % 256) << "version " << v << " codeword " << i;
    EXPECT_EQ(codewords[total], 0xEE);
  }
}

TEST(Masks, Conditions) {
  struct Case {
    int mask, row, col;
    bool flipped;
  };
  // Mask 4 looks at row / 2 + column / 3 with whole division: (3,5) gives 1 + 1, which is even and
  // flips, while (0,3) gives 0 + 1 and does not.
  const Case cases[] = {
      {4, 3, 5, true}, {4, 2, 3, true}, {4, 0, 3, false}, {0, 1, 1, true}, {0, 0, 1, false},
      {1, 2, 5, true}, {1, 3, 5, false}, {2, 4, 3, true}, {2, 4, 4, false}, {3, 1, 2, true},
      {3, 1, 1, false}, {5, 0, 7, true}, {5, 1, 1, false}, {6, 2, 3, true}, {6, 2, 5, false},
      {7, 0, 0, true}, {7, 1, 0, false},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(QrMaskModule(c.mask, c.row, c.col, 0), c.flipped ? 1 : 0)
        << "mask " << c.mask << " at " << c.row << "," << c.col;
    EXPECT_EQ(QrMaskModule(c.mask, c.row, c.col, 1), c.flipped ? 0 : 1);
  }
  // Masking is an XOR, so applying it twice restores the module. The conditions repeat within 12
  // rows and 12 columns, which makes this square sufficient.
  for (int mask = 0; mask < 8; ++mask)
    for (int r = 0; r < 12; ++r)
      for (int c = 0; c < 12; ++c)
        for (std::uint8_t v : {0, 1}) EXPECT_EQ(QrMaskModule(mask, r, c, QrMaskModule(mask, r, c, v)), v);
}

TEST(Interleaving, PositionsFor5Q) {
  // Data codeword j of block b stands at j * B + b, so (2,14) gives 58. Index 15 exists in the two
  // longer blocks alone, which close up to 60 and 61. Check codewords start at D: 62 + 1 * 4 + 2 =
  // 68.
  const QrLevelLayout& L = QrLevelLayouts[5][2];  // 2 x (33,15), 2 x (34,16): B = 4, D = 62
  EXPECT_EQ(QrDataCodewordPosition(L, 2, 0), 2);
  EXPECT_EQ(QrDataCodewordPosition(L, 2, 14), 58);
  EXPECT_EQ(QrDataCodewordPosition(L, 2, 15), 60);
  EXPECT_EQ(QrDataCodewordPosition(L, 3, 15), 61);
  EXPECT_EQ(QrEcCodewordPosition(L, 2, 0), 64);
  EXPECT_EQ(QrEcCodewordPosition(L, 2, 1), 68);
  // Every position of the sequence is taken exactly once.
  for (int v = 1; v <= 40; ++v)
    for (int l = 0; l < 4; ++l) {
      const QrLevelLayout& lay = QrLevelLayouts[v][l];
      std::vector<int> hits(lay.totalCodewords, 0);
      for (int b = 0; b < lay.count1 + lay.count2; ++b) {
        // The shorter blocks come first, so b selects the second size once count1 is passed.
        const RsBlockSize s = QrBlockSizes[b < lay.count1 ? lay.block1 : lay.block2];
        for (int j = 0; j < s.k; ++j) ++hits[QrDataCodewordPosition(lay, b, j)];
        for (int j = 0; j < s.n - s.k; ++j) ++hits[QrEcCodewordPosition(lay, b, j)];
      }
      // A zero would be a gap and a two a collision; both would misplace codewords when blocks are
      // taken apart.
      for (int h : hits) ASSERT_EQ(h, 1) << v << "-" << l;
    }
}

}  // namespace
