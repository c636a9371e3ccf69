// SPDX-License-Identifier: Apache-2.0
#include "engine/penalty.h"

#include <cmath>
#include <new>
#include <vector>

#include "engine/result.h"

namespace qr2d::engine {

namespace {

// Calls run(length, number) for every run of equal modules in every row and
// every column; number counts the runs of the line from 1.
template <typename Run>
void ForEachRun(int size, std::span<const std::uint8_t> modules, Run&& run) {
  for (int line = 0; line < size; ++line)
    for (const bool rows : {true, false}) {
      const auto at = [&](int i) { return rows ? modules[line * size + i] : modules[i * size + line]; };
      int length = 1;
      int number = 1;
      for (int i = 1; i <= size; ++i) {
        if (i < size && at(i) == at(i - 1)) {
          ++length;
          continue;
        }
        run(length, number);
        ++number;
        length = 1;
      }
    }
}

// Rule 2's marking: 1 on every module of an all-light 2 x 2 block, 2 on every
// module of an all-dark one.
void MarkBlocks(int size, std::span<const std::uint8_t> modules, std::vector<std::uint8_t>& marks) {
  for (int r = 0; r + 1 < size; ++r)
    for (int c = 0; c + 1 < size; ++c) {
      const int sum = modules[r * size + c] + modules[r * size + c + 1] + modules[(r + 1) * size + c] +
                      modules[(r + 1) * size + c + 1];
      if (sum != 0 && sum != 4) continue;
      const std::uint8_t v = sum == 0 ? 1 : 2;
      marks[r * size + c] = marks[r * size + c + 1] = marks[(r + 1) * size + c] = marks[(r + 1) * size + c + 1] = v;
    }
}

int RectangleSum(int size, const std::vector<std::uint8_t>& marks, int r, int c, int h, int w) {
  int sum = 0;
  for (int i = r; i < r + h; ++i)
    for (int j = c; j < c + w; ++j) sum += marks[i * size + j];
  return sum;
}

// Rule 2's rectangle search at one cell: the largest rectangle (tallest first, then
// widest) from (r, c) whose mark sum is that of a one-coloured rectangle.
int ScoreRectangleAt(int size, std::vector<std::uint8_t>& marks, int r, int c) {
  const std::uint8_t v = marks[r * size + c];
  int w = 0;
  while (c + w < size && marks[r * size + c + w] == v) ++w;
  int h = 0;
  while (r + h < size && marks[(r + h) * size + c] == v) ++h;
  if (h < 2 || w < 2) return 0;
  for (int hh = h; hh >= 2; --hh)
    for (int ww = w; ww >= 2; --ww) {
      const int sum = RectangleSum(size, marks, r, c, hh, ww);
      if (sum != hh * ww && sum != 2 * hh * ww) continue;
      for (int i = r; i < r + hh; ++i)
        for (int j = c; j < c + ww; ++j) marks[i * size + j] = 0;
      return 3 * (hh - 1) * (ww - 1);
    }
  return 0;
}

}  // namespace

int QrPenaltyRuns(int size, std::span<const std::uint8_t> modules) {
  int penalty = 0;
  ForEachRun(size, modules, [&](int length, int) {
    if (length >= 6) penalty += length - 2;
  });
  return penalty;
}

int QrPenaltyBlocks(int size, std::span<const std::uint8_t> modules) {
  std::vector<std::uint8_t> marks;
  try {
    marks.assign(static_cast<std::size_t>(size) * size, 0);
  } catch (const std::bad_alloc&) {
    return QR_ERR_MEMORY;
  }
  MarkBlocks(size, modules, marks);
  int penalty = 0;
  for (int r = 0; r < size; ++r)
    for (int c = 0; c < size; ++c)
      if (marks[r * size + c] != 0) penalty += ScoreRectangleAt(size, marks, r, c);
  return penalty;
}

int QrPenaltyFinderLike(int size, std::span<const std::uint8_t> modules) {
  int matches = 0;
  int last[5] = {};  // lengths of the last five runs of the line, oldest first
  ForEachRun(size, modules, [&](int length, int number) {
    for (int i = 0; i < 4; ++i) last[i] = last[i + 1];
    last[4] = length;
    // Odd run numbers have the colour of the line's first module.
    if (number >= 5 && number % 2 == 1 && last[0] == last[4] && last[1] == last[4] && last[3] == last[4] &&
        last[2] == 3 * last[4])
      ++matches;
  });
  // The three finder patterns account for 18 matches in every symbol.
  return matches >= 19 ? 40 : 0;
}

int QrPenaltyBalance(int size, std::span<const std::uint8_t> modules) {
  int dark = 0;
  for (int i = 0; i < size * size; ++i) dark += modules[i] == 1;
  const double q = static_cast<double>(dark) / (size * size);
  const double x = std::fabs(q - 0.5);
  const double y = x * 20;
  return 10 * static_cast<int>(y);
}

int QrPenaltyTotal(int size, std::span<const std::uint8_t> modules) {
  const int blocks = QrPenaltyBlocks(size, modules);
  if (blocks < 0) return blocks;
  return QrPenaltyRuns(size, modules) + blocks + QrPenaltyFinderLike(size, modules) + QrPenaltyBalance(size, modules);
}

}  // namespace qr2d::engine
