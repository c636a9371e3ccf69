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
