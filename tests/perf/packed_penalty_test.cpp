// SPDX-License-Identifier: Apache-2.0
// The packed penalty evaluation of the mask choice against the module-by-module
// rules, on matrices chosen to exercise every rule: random ones of several
// densities (dense ones make large one-coloured rectangles) at every width a
// line's words can end at.
#include <gtest/gtest.h>

#include <cstdint>
#include <random>
#include <vector>

#include "engine/penalty.h"
#include "engine/penalty_packed.h"

using namespace qr2d::engine;

namespace {

int PackedTotal(int size, const std::vector<std::uint8_t>& m) {
  QrPackedSymbol packed;
  packed.size = size;
  for (int r = 0; r < size; ++r) packed.rows[r] = QrPackRow(size, m, r);
  QrPackColumns(packed);
  return QrPackedPenaltyTotal(packed);
}

}  // namespace

TEST(PackedPenalty, EqualsTheModuleByModuleRules) {
  std::mt19937 rng(17);
  for (const int size : {2, 21, 25, 63, 64, 65, 101, 127, 128, 129, 177})
    for (const int darkPercent : {0, 3, 30, 50, 70, 97, 100}) {
      std::bernoulli_distribution dark(darkPercent / 100.0);
      std::vector<std::uint8_t> m(static_cast<std::size_t>(size) * size);
      for (auto& v : m) v = dark(rng) ? 1 : 0;
      EXPECT_EQ(PackedTotal(size, m), QrPenaltyTotal(size, m)) << size << " " << darkPercent;
    }
}

TEST(PackedPenalty, FinderLikeRunsAndStripesAtTheWordEdges) {
  // Stripes of width k put run ends on and next to the word boundaries;
  // 1:1:3:1:1 rows repeat the finder-like sequence across the line.
  for (const int size : {63, 64, 65, 129, 177})
    for (int k = 1; k <= 7; ++k) {
      std::vector<std::uint8_t> stripes(static_cast<std::size_t>(size) * size), finders(stripes.size());
      constexpr int kFinder[] = {1, 0, 1, 1, 1, 0, 1, 0, 0, 0, 0};
      for (int r = 0; r < size; ++r)
        for (int c = 0; c < size; ++c) {
          stripes[r * size + c] = static_cast<std::uint8_t>((c / k + r / (k + 1)) % 2);
          finders[r * size + c] = static_cast<std::uint8_t>(r % k == 0 ? kFinder[(c + r) % 11] : (c / k) % 2);
        }
      EXPECT_EQ(PackedTotal(size, stripes), QrPenaltyTotal(size, stripes)) << size << " " << k;
      EXPECT_EQ(PackedTotal(size, finders), QrPenaltyTotal(size, finders)) << size << " " << k;
    }
}

TEST(PackedPenalty, FinderLikeCountsOnBothSidesOfTheThreshold) {
  // On a checkerboard, n rows each hold one a:a:3a:a:a sequence at a
  // different offset, so the count of finder-like sequences crosses the
  // rule's threshold as n grows. Short runs elsewhere keep units up to three
  // on the word path; larger units have middle runs long enough to be walked.
  for (const int size : {65, 177})
    for (int a = 1; a <= 5; ++a)
      for (int n = 15; n <= 22; ++n) {
        std::vector<std::uint8_t> m(static_cast<std::size_t>(size) * size);
        for (int r = 0; r < size; ++r)
          for (int c = 0; c < size; ++c) m[static_cast<std::size_t>(r) * size + c] = static_cast<std::uint8_t>((r + c) % 2);
        for (int i = 0; i < n; ++i) {
          const int r = 2 + 2 * i;  // even rows start light: the sequence's first run is light
          std::uint8_t* row = m.data() + static_cast<std::size_t>(r) * size;
          const int offset = 2 + (r * 13) % (size - 7 * a - 3);
          const int runs[5] = {a, a, 3 * a, a, a};
          row[offset - 1] = 1;
          int c = offset;
          for (int j = 0; j < 5; ++j)
            for (int k = 0; k < runs[j]; ++k) row[c++] = j % 2 == 0 ? 0 : 1;
          row[c] = 1;
        }
        EXPECT_EQ(PackedTotal(size, m), QrPenaltyTotal(size, m)) << size << " " << a << " " << n;
      }
}

namespace {

std::vector<std::uint8_t> RandomMatrix(std::mt19937& rng, int size, double dark) {
  std::bernoulli_distribution isDark(dark);
  std::vector<std::uint8_t> m(static_cast<std::size_t>(size) * size);
  for (auto& v : m) v = isDark(rng) ? 1 : 0;
  return m;
}

}  // namespace

// The columns are the rows' transposition at every width a block of 64
// modules can end at, bits past the size clear.
TEST(PackedPenalty, ColumnsTransposeTheRows) {
  std::mt19937 rng(5);
  for (const int size : {1, 2, 21, 33, 63, 64, 65, 101, 127, 128, 129, 177}) {
    const std::vector<std::uint8_t> m = RandomMatrix(rng, size, 0.5);
    std::vector<QrModuleLine> rows(size), columns(size);
    QrPackRows(size, m, rows);
    QrPackColumns(size, rows, columns);
    for (int c = 0; c < size; ++c) {
      QrModuleLine expected;
      for (int r = 0; r < size; ++r)
        if (m[static_cast<std::size_t>(r) * size + c] == 1) expected.Set(r);
      EXPECT_EQ(columns[c].words, expected.words) << size << " column " << c;
    }
  }
}

// Only the value 1 is dark; every row packed in place equals the row packed
// alone, runs of sixteen included.
TEST(PackedPenalty, RowsPackOnlyOnesAsDark) {
  std::mt19937 rng(6);
  for (const int size : {1, 15, 16, 17, 21, 63, 64, 65, 177}) {
    std::vector<std::uint8_t> m(static_cast<std::size_t>(size) * size);
    for (auto& v : m) v = static_cast<std::uint8_t>(rng() % 4 == 0 ? rng() : rng() % 2);  // 2 .. 255 are light
    std::vector<QrModuleLine> rows(size);
    QrPackRows(size, m, rows);
    for (int r = 0; r < size; ++r) {
      QrModuleLine expected;
      for (int c = 0; c < size; ++c)
        if (m[static_cast<std::size_t>(r) * size + c] == 1) expected.Set(c);
      EXPECT_EQ(rows[r].words, expected.words) << size << " row " << r;
      EXPECT_EQ(QrPackRow(size, m, r).words, expected.words) << size << " row " << r;
    }
  }
}

// A bound at or below the total may stop the count early but never yields
// less than the bound; above the total, the total comes back exactly.
TEST(PackedPenalty, BoundedTotalNeverFallsBelowTheBound) {
  std::mt19937 rng(7);
  for (const int size : {21, 57, 65, 177})
    for (const double dark : {0.1, 0.5, 0.9}) {
      const std::vector<std::uint8_t> m = RandomMatrix(rng, size, dark);
      const int total = QrPenaltyTotal(size, m);
      std::vector<QrModuleLine> rows(size), columns(size), one(size), two(size);
      QrPackRows(size, m, rows);
      QrPackColumns(size, rows, columns);
      for (const int bound : {0, 1, total / 2, total - 1, total, total + 1, 2147483647}) {
        const int bounded = QrPackedPenaltyTotal(size, rows, columns, one, two, bound);
        if (total < bound)
          EXPECT_EQ(bounded, total) << size << " " << dark << " bound " << bound;
        else
          EXPECT_GE(bounded, bound) << size << " " << dark << " total " << total;
      }
    }
}

// Rule 2's blocks in shapes that share modules: lone blocks, diagonal
// chains where a block's corner is the next one's, L shapes whose fourth
// module is of the other colour, and ladders of both colours side by side.
TEST(PackedPenalty, BlocksThatShareModules) {
  const auto shapes = [](int kind, int r, int c) -> std::uint8_t {
    switch (kind) {
      case 0: return static_cast<std::uint8_t>((r / 2 + c / 2) % 2 == 0 && r % 4 < 2 && c % 4 < 2);
      case 1: return static_cast<std::uint8_t>((c - r + 64) % 5 < 2 && (r + c) % 7 != 0);
      case 2: return static_cast<std::uint8_t>(((r % 3) + (c % 3)) < 3);
      case 3: return static_cast<std::uint8_t>((c / 2) % 2 == 0 ? (r % 5) < 3 : (r % 5) >= 2);
      default: return static_cast<std::uint8_t>((r * 7 + c * 3) % 11 < 5);
    }
  };
  for (const int size : {21, 63, 64, 65, 129, 177})
    for (int kind = 0; kind < 5; ++kind) {
      std::vector<std::uint8_t> m(static_cast<std::size_t>(size) * size);
      for (int r = 0; r < size; ++r)
        for (int c = 0; c < size; ++c) m[static_cast<std::size_t>(r) * size + c] = shapes(kind, r, c);
      EXPECT_EQ(PackedTotal(size, m), QrPenaltyTotal(size, m)) << size << " shape " << kind;
    }
}
