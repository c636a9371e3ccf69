// SPDX-License-Identifier: Apache-2.0
// The four penalty rules on small hand-made pictures.
#include "engine/penalty.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace qr2d::engine;

namespace {

using Bytes = std::vector<std::uint8_t>;

// A size x size picture; checkerboard has no runs longer than one and no
// one-coloured 2 x 2 block.
struct Picture {
  int size;
  Bytes m;
  explicit Picture(int n, bool checkerboard = true) : size(n), m(n * n, 0) {
    if (checkerboard)
      for (int r = 0; r < n; ++r)
        for (int c = 0; c < n; ++c) m[r * n + c] = (r + c) % 2;
  }
  void Fill(int row, int col, int h, int w, std::uint8_t v) {
    for (int r = row; r < row + h; ++r)
      for (int c = col; c < col + w; ++c) m[r * size + c] = v;
  }
  // Writes a pattern of '0'/'1' into a row from column col.
  void Row(int row, int col, const std::string& bits) {
    for (std::size_t i = 0; i < bits.size(); ++i) m[row * size + col + i] = bits[i] - '0';
  }
};

TEST(PenaltyRuns, OnlyRunsOfSixOrMoreCount) {
  struct Case {
    int length;
    int penalty;
  };
  for (const Case c : {Case{5, 0}, Case{6, 4}, Case{7, 5}, Case{12, 10}}) {
    Picture p(12);
    // The colour unlike the module after the run, so the run ends where meant.
    const std::uint8_t v = c.length < 12 ? 1 - (5 + c.length) % 2 : 1;
    p.Fill(5, 0, 1, c.length, v);
    EXPECT_EQ(QrPenaltyRuns(p.size, p.m), c.penalty) << c.length;
  }
  Picture column(12);
  column.Fill(0, 3, 7, 1, 1);  // (7, 3) is light
  EXPECT_EQ(QrPenaltyRuns(column.size, column.m), 5);
  EXPECT_EQ(QrPenaltyRuns(Picture(12).size, Picture(12).m), 0);
}

TEST(PenaltyBlocks, RectanglesOfOneColour) {
  struct Case {
    const char* name;
    int h, w;
    std::uint8_t v;
    int penalty;
  };
  for (const Case c : {Case{"2x2 dark", 2, 2, 1, 3}, Case{"3x3 dark", 3, 3, 1, 12}, Case{"2x3 light", 2, 3, 0, 6},
                       Case{"4x2 light", 4, 2, 0, 9}, Case{"3x5 dark", 3, 5, 1, 24}}) {
    Picture p(12);
    p.Fill(3, 4, c.h, c.w, c.v);
    EXPECT_EQ(QrPenaltyBlocks(p.size, p.m), c.penalty) << c.name;
  }
  EXPECT_EQ(QrPenaltyBlocks(12, Picture(12).m), 0);
  // A whole light picture is one rectangle.
  EXPECT_EQ(QrPenaltyBlocks(12, Picture(12, false).m), 3 * 11 * 11);
}

TEST(PenaltyBlocks, SeparateAreasAddUp) {
  Picture p(12);
  p.Fill(0, 0, 2, 2, 1);
  p.Fill(6, 6, 3, 3, 0);
  EXPECT_EQ(QrPenaltyBlocks(p.size, p.m), 3 + 12);
}

// Rows 0, 2, 4, ... each holding one 1:1:3:1:1 sequence; the crossing
// columns alternate and add none.
Picture FinderLikeRows(int count, const std::string& prefix) {
  Picture p(40, false);
  for (int i = 0; i < count; ++i) p.Row(2 * i, 0, prefix + "1011101");
  return p;
}

TEST(PenaltyFinderLike, FortyFromTheNineteenthMatch) {
  struct Case {
    int rows;
    int penalty;
  };
  for (const Case c : {Case{18, 0}, Case{19, 40}, Case{20, 40}}) {
    const Picture p = FinderLikeRows(c.rows, "");
    EXPECT_EQ(QrPenaltyFinderLike(p.size, p.m), c.penalty) << c.rows;
  }
}

// A sequence counts only when it ends in the colour of the line's first
// module: behind one leading light module it ends on an even-numbered run.
TEST(PenaltyFinderLike, EndingRunMustBeOddNumbered) {
  const Picture p = FinderLikeRows(19, "0");
  EXPECT_EQ(QrPenaltyFinderLike(p.size, p.m), 0);
  // Scaled sequences (2:2:6:2:2) count like unscaled ones.
  Picture q(40, false);
  for (int i = 0; i < 19; ++i) q.Row(2 * i, 0, "11001111110011");
  EXPECT_EQ(QrPenaltyFinderLike(q.size, q.m), 40);
}

TEST(PenaltyBalance, TensOfTheDarkShare) {
  struct Case {
    int size;
    int dark;
    int penalty;
  };
  for (const Case c : {Case{21, 220, 0}, Case{21, 198, 10}, Case{21, 221, 0}, Case{25, 250, 10}, Case{25, 375, 10},
                       Case{25, 125, 60}, Case{25, 0, 100}, Case{25, 625, 100}}) {
    Picture p(c.size, false);
    for (int i = 0; i < c.dark; ++i) p.m[i] = 1;
    EXPECT_EQ(QrPenaltyBalance(p.size, p.m), c.penalty) << c.size << "/" << c.dark;
  }
}

}  // namespace
