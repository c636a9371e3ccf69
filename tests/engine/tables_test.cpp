// SPDX-License-Identifier: Apache-2.0
#include "engine/tables.h"

#include <gtest/gtest.h>

#include <set>
#include <utility>

using namespace qr2d::engine;

namespace {

// Checks the constant tables against known values and against the relations that other code builds
// on. Block sizes are tested first, then the layouts that refer to them by index, then the
// capacities and alignment centres that follow. Versions index the tables directly, so entry 0 is
// a filler, and levels run 0..3 in the order L, M, Q, H. Comparing whole ranges as well as single
// rows catches a mistyped entry that a few samples would miss.
TEST(Tables, ResultCodesHaveTheirValues) {
  EXPECT_EQ(static_cast<std::uint32_t>(QR_ERR_MEMORY), 0x80000001u);
  EXPECT_EQ(static_cast<std::uint32_t>(QR_ERR_UNSUPPORTED), 0x8000000Au);
  EXPECT_EQ(static_cast<std::uint32_t>(QR_ERR_END_OF_DATA), 0x8000000Du);
  EXPECT_EQ(static_cast<std::uint32_t>(QR_ERR_FINDER), 0x80001001u);
  EXPECT_EQ(static_cast<std::uint32_t>(QR_ERR_FIT), 0x80001005u);
  EXPECT_LT(QR_ERR_MEMORY, 0);
}

TEST(Tables, IndicatorMapIsItsOwnInverse) {
  // Because the map undoes itself, the same table converts from indicator to level and back.
  for (int i = 0; i < 4; ++i) EXPECT_EQ(QrEcIndicatorMap[QrEcIndicatorMap[i]], i);
}

TEST(Tables, BlockSpecsAreSortedDistinctWithTheThreeExceptions) {
  std::set<std::pair<int, int>> seen;
  for (std::size_t i = 0; i < QrBlockSizes.size(); ++i) {
    const auto& s = QrBlockSizes[i];
    // A second entry with the same n and k would make the insertion report false.
    EXPECT_TRUE(seen.insert({s.n, s.k}).second) << i;
    if (i > 0) {
      const auto& p = QrBlockSizes[i - 1];
      EXPECT_TRUE(p.n < s.n || (p.n == s.n && p.k < s.k)) << i;
    }
    // For these three t is one less than half the check codewords: (44,34) has 10 of them and t =
    // 4. Elsewhere an odd count rounds down, as in (26,9) with 17 and t = 8.
    const bool exception = (s.n == 26 && s.k == 19) || (s.n == 26 && s.k == 16) || (s.n == 44 && s.k == 34);
    EXPECT_EQ(s.t, exception ? (s.n - s.k) / 2 - 1 : (s.n - s.k) / 2) << int(s.n) << "," << int(s.k);
  }
}

TEST(Tables, EveryLayoutHoldsItsInvariants) {
  const int totals[41] = {0,    26,   44,   70,   100,  134,  172,  196,  242,  292,  346,  404,  466,  532,
                          581,  655,  733,  815,  901,  991,  1085, 1156, 1258, 1364, 1474, 1588, 1706, 1828,
                          1921, 2051, 2185, 2323, 2465, 2611, 2761, 2876, 3034, 3196, 3362, 3532, 3706};
  std::set<int> used;
  for (int v = 1; v <= 40; ++v)
    for (int l = 0; l < 4; ++l) {
      const QrLevelLayout& L = QrLevelLayouts[v][l];
      SCOPED_TRACE(testing::Message() << "version " << v << " level " << l);
      // Fatal, because the value is used as an index on the next line.
      ASSERT_GE(L.block1, 0);
      const RsBlockSize b1 = QrBlockSizes[L.block1];
      used.insert(L.block1);
      EXPECT_EQ(L.totalCodewords, totals[v]);
      // An absent second group is marked twice, by index -1 and by count 0, and the two marks must
      // agree.
      EXPECT_EQ(L.block2 == -1, L.count2 == 0);
      int total = L.count1 * b1.n;
      int ec = L.count1 * (b1.n - b1.k);
      if (L.block2 >= 0) {
        const RsBlockSize b2 = QrBlockSizes[L.block2];
        used.insert(L.block2);
        // The second group has one more data codeword and equally many check codewords. The
        // interleaving depends on this: only the last data row is shorter.
        EXPECT_EQ(b2.k, b1.k + 1);
        EXPECT_EQ(b2.n - b2.k, b1.n - b1.k);
        total += L.count2 * b2.n;
        ec += L.count2 * (b2.n - b2.k);
      }
      // For version 5 level Q: 2 * 33 + 2 * 34 = 134 codewords in all, of which 4 * 18 = 72 are
      // check codewords.
      EXPECT_EQ(total, L.totalCodewords);
      EXPECT_EQ(ec, L.ecCodewords);
    }
  // Counts the distinct block sizes that the 160 layouts refer to.
  EXPECT_EQ(used.size(), 98u);
}

TEST(Tables, CapacitiesAndTellingRows) {
  const int v1[4] = {19, 16, 13, 9};
  // The total less the check codewords: for level L, 3706 - 750 = 2956.
  const int v40[4] = {2956, 2334, 1666, 1276};
  for (int l = 0; l < 4; ++l) {
    EXPECT_EQ(QrDataCodewords(1, l), v1[l]);
    EXPECT_EQ(QrDataCodewords(40, l), v40[l]);
  }
  struct Row {
    int v, l, ec, n1, k1, c1, n2, k2, c2;
  };
  // Zeros in the last three columns stand for a missing second group; its size is then not looked
  // up, as the index would be -1.
  const Row rows[] = {
      {1, 0, 7, 26, 19, 1, 0, 0, 0},        {1, 3, 17, 26, 9, 1, 0, 0, 0},
      {5, 2, 72, 33, 15, 2, 34, 16, 2},     {7, 2, 108, 32, 14, 2, 33, 15, 4},
      {10, 1, 130, 69, 43, 4, 70, 44, 1},   {40, 0, 750, 148, 118, 19, 149, 119, 6},
      {40, 3, 2430, 45, 15, 20, 46, 16, 61},
  };
  for (const Row& r : rows) {
    const QrLevelLayout& L = QrLevelLayouts[r.v][r.l];
    SCOPED_TRACE(testing::Message() << r.v << "-" << "LMQH"[r.l]);
    EXPECT_EQ(L.ecCodewords, r.ec);
    EXPECT_EQ(QrBlockSizes[L.block1].n, r.n1);
    EXPECT_EQ(QrBlockSizes[L.block1].k, r.k1);
    EXPECT_EQ(L.count1, r.c1);
    EXPECT_EQ(L.count2, r.c2);
    if (r.c2 > 0) {
      EXPECT_EQ(QrBlockSizes[L.block2].n, r.n2);
      EXPECT_EQ(QrBlockSizes[L.block2].k, r.k2);
    }
  }
  EXPECT_EQ(QrBlockSizes[QrLevelLayouts[1][0].block1].t, 2);  // not 3
  EXPECT_EQ(QrBlockSizes[QrLevelLayouts[2][0].block1].t, 4);  // (44,34): not 5
}

TEST(Tables, AlignmentCoordinates) {
  // Entry 0 is the number of patterns, the centre coordinates follow in rising order, and -1 ends
  // a row with fewer than seven.
  EXPECT_EQ(QrAlignmentTable[1][0], 0);
  EXPECT_EQ(QrAlignmentTable[1][1], -1);
  EXPECT_EQ(QrAlignmentTable[2][1], 6);
  EXPECT_EQ(QrAlignmentTable[2][2], 18);
  EXPECT_EQ(QrAlignmentTable[2][3], -1);
  const int v40[7] = {6, 30, 58, 86, 114, 142, 170};
  for (int i = 0; i < 7; ++i) EXPECT_EQ(QrAlignmentTable[40][1 + i], v40[i]);
  // Version 1 is left out because it has no coordinates, and the formula below would give -3 for
  // it.
  for (int v = 2; v <= 40; ++v) {
    int m = 0;
    while (m < 7 && QrAlignmentTable[v][1 + m] >= 0) ++m;
    // Each pair of coordinates is a candidate centre, and three of them fall on the finders: 7
    // coordinates give 49 - 3 = 46 patterns, 2 give 4 - 3 = 1.
    EXPECT_EQ(QrAlignmentTable[v][0], m * m - 3) << v;
    EXPECT_EQ(QrAlignmentTable[v][m], QrSymbolSize(v) - 7) << v;  // last centre 7 from the edge
    EXPECT_EQ(QrAlignmentCoordinateCount(v), m) << v;
    int patterns = 0;
    // Counts the patterns once more through QrAlignmentOnFinder, so that the table and the
    // predicate cannot drift apart.
    for (int i = 0; i < m; ++i)
      for (int j = 0; j < m; ++j) patterns += QrAlignmentOnFinder(i, j, m) ? 0 : 1;
    EXPECT_EQ(patterns, QrAlignmentTable[v][0]) << v;
  }
  EXPECT_EQ(QrAlignmentCoordinateCount(1), 0);
}

TEST(Tables, CountBitWidthsChangeAtVersions10And27) {
  struct Case {
    int version, numeric, alnum, byte, hanzi;
  };
  // Takes the versions on both sides of each change, 9 and 10, then 26 and 27, together with the
  // two ends of the range. The byte mode jumps from 8 to 16 bits and then stays there.
  const Case cases[] = {{1, 10, 9, 8, 8},     {9, 10, 9, 8, 8},     {10, 12, 11, 16, 10},
                        {26, 12, 11, 16, 10}, {27, 14, 13, 16, 12}, {40, 14, 13, 16, 12}};
  for (const Case& c : cases) {
    EXPECT_EQ(QrCountBits(kQrModeNumeric, c.version), c.numeric) << c.version;
    EXPECT_EQ(QrCountBits(kQrModeAlnum, c.version), c.alnum) << c.version;
    EXPECT_EQ(QrCountBits(kQrModeByte, c.version), c.byte) << c.version;
    EXPECT_EQ(QrCountBits(kQrModeHanzi, c.version), c.hanzi) << c.version;
  }
}

}  // namespace
