#include "engine/penalty_packed.h"

#include <algorithm>
#include <bit>
#include <cmath>

namespace {

using Line = QrModuleLine;

// Bits 0 .. count - 1 of the line set.
Line LowBits(int count) {
  Line l;
  for (int w = 0; w < 3; ++w) {
    const int n = count - 64 * w;
    l.words[w] = n >= 64 ? ~std::uint64_t{0} : n <= 0 ? 0 : (std::uint64_t{1} << n) - 1;
  }
  return l;
}

Line And(const Line& a, const Line& b) { return {{a.words[0] & b.words[0], a.words[1] & b.words[1], a.words[2] & b.words[2]}}; }
Line Or(const Line& a, const Line& b) { return {{a.words[0] | b.words[0], a.words[1] | b.words[1], a.words[2] | b.words[2]}}; }
Line Xor(const Line& a, const Line& b) { return {{a.words[0] ^ b.words[0], a.words[1] ^ b.words[1], a.words[2] ^ b.words[2]}}; }
Line Not(const Line& a) { return {{~a.words[0], ~a.words[1], ~a.words[2]}}; }

// Bit i of the result is bit i + 1 of l.
Line Down1(const Line& l) {
  return {{(l.words[0] >> 1) | (l.words[1] << 63), (l.words[1] >> 1) | (l.words[2] << 63), l.words[2] >> 1}};
}
// Bit i + 1 of the result is bit i of l.
Line Up1(const Line& l) {
  return {{l.words[0] << 1, (l.words[1] << 1) | (l.words[0] >> 63), (l.words[2] << 1) | (l.words[1] >> 63)}};
}

// Without a popcount instruction in the target, std::popcount is a library
// call per word; the mask trials count millions of words, so stay inline.
constexpr int CountOnes(std::uint64_t x) {
#if defined(__POPCNT__)
  return std::popcount(x);
#else
  x = x - ((x >> 1) & 0x5555555555555555u);
  x = (x & 0x3333333333333333u) + ((x >> 2) & 0x3333333333333333u);
  x = (x + (x >> 4)) & 0x0F0F0F0F0F0F0F0Fu;
  return static_cast<int>((x * 0x0101010101010101u) >> 56);
#endif
}

int Count(const Line& l) { return CountOnes(l.words[0]) + CountOnes(l.words[1]) + CountOnes(l.words[2]); }

// Calls visit(length) for the runs of one line in order: the run ends are
// the bits where a module differs from the next one.
template <typename Visit>
void ForEachRunOf(const Line& line, int size, Visit&& visit) {
  const Line ends = And(Xor(line, Down1(line)), LowBits(size - 1));
  int start = 0;
  for (int w = 0; w < 3; ++w)
    for (std::uint64_t bits = ends.words[w]; bits != 0; bits &= bits - 1) {
      const int end = 64 * w + std::countr_zero(bits);
      visit(end + 1 - start);
      start = end + 1;
    }
  visit(size - start);
}

// Rules 1 and 3 over one line, in one walk over its runs.
struct RunScores {
  int runPenalty = 0;
  int finderLike = 0;
};

RunScores ScoreRuns(const Line& line, int size) {
  RunScores scores;
  // The last five run lengths, oldest first, in locals rather than an array
  // so they stay in registers; no branches on the lengths, which are data.
  int l0 = 0, l1 = 0, l2 = 0, l3 = 0, l4 = 0;
  int number = 0;
  ForEachRunOf(line, size, [&](int length) {
    ++number;
    scores.runPenalty += length >= 6 ? length - 2 : 0;
    l0 = l1, l1 = l2, l2 = l3, l3 = l4, l4 = length;
    // Odd run numbers have the colour of the line's first module.
    scores.finderLike += static_cast<int>((number >= 5) & (number % 2 == 1) & (l0 == l4) & (l1 == l4) &
                                          (l3 == l4) & (l2 == 3 * l4));
  });
  return scores;
}

// Bit i of the result is bit i + k of l, 0 <= k < 64.
Line DownBy(const Line& l, int k) {
  if (k == 0) return l;
  return {{(l.words[0] >> k) | (l.words[1] << (64 - k)), (l.words[1] >> k) | (l.words[2] << (64 - k)),
           l.words[2] >> k}};
}

// The word rules below are written once for a whole line and for a single
// word: a line of at most 64 modules (versions 1 to 11) takes a third of the
// operations.
Line operator&(const Line& a, const Line& b) { return And(a, b); }
Line operator|(const Line& a, const Line& b) { return Or(a, b); }
Line operator^(const Line& a, const Line& b) { return Xor(a, b); }
Line operator~(const Line& a) { return Not(a); }
Line operator>>(const Line& l, int k) { return DownBy(l, k); }
std::uint64_t Up1(std::uint64_t x) { return x << 1; }
int CountOf(const Line& l) { return Count(l); }
int CountOf(std::uint64_t x) { return CountOnes(x); }
bool AnyOf(const Line& l) { return (l.words[0] | l.words[1] | l.words[2]) != 0; }
bool AnyOf(std::uint64_t x) { return x != 0; }
Line BitOf(int i, Line) { Line l; l.Set(i); return l; }
std::uint64_t BitOf(int i, std::uint64_t) { return std::uint64_t{1} << i; }

// Finder-like runs of unit 1 .. kWordFinderUnits are found by word
// operations; only a line with a run long enough for a larger unit's middle
// run is walked run by run. In most lines no run is that long.
constexpr int kWordFinderUnits = 3;
constexpr int kWalkedRun = 3 * (kWordFinderUnits + 1);

// Rules 1 and 3 over one line (bits, the modules of packed) with word
// operations: the same scores as ScoreRuns, without a step per run.
template <typename Bits>
RunScores ScoreRunsByWords(Bits bits, Bits inLine, Bits exceptLast, const Line& packed, int size) {
  const Bits change = (bits ^ (bits >> 1)) & exceptLast;
  const Bits same = ~change & exceptLast;            // module i equals module i + 1
  const Bits end = change | BitOf(size - 1, bits);   // a run ends at module i
  const Bits start = (Up1(end) & inLine) | BitOf(0, bits);  // a run starts at module i
  // equal[L], bit p: modules p .. p + L - 1 have one colour.
  std::array<Bits, kWalkedRun + 1> equal;
  equal[1] = inLine;
  for (int L = 2; L <= kWalkedRun; ++L) equal[L] = equal[L - 1] & (same >> (L - 2));

  RunScores scores;
  // A run of L >= 6 holds L - 5 windows of six and one start: L - 2 points.
  scores.runPenalty = CountOf(equal[6]) + 3 * CountOf(equal[6] & start);
  if (AnyOf(equal[kWalkedRun])) {
    scores.finderLike = ScoreRuns(packed, size).finderLike;
    return scores;
  }
  // exact(L), bit q: modules q .. q + L - 1 have one colour and a run ends at the last.
  const auto exact = [&](int L) { return equal[L] & (end >> (L - 1)); };
  // The pattern's first run has the colour of the line's first module.
  const Bits colour = packed.Test(0) ? bits : ~bits & inLine;
  for (int a = 1; a <= kWordFinderUnits; ++a) {
    const Bits unit = exact(a);
    const Bits found = start & colour & unit & (unit >> a) & (exact(3 * a) >> (2 * a)) & (unit >> (5 * a)) &
                       (unit >> (6 * a));
    scores.finderLike += CountOf(found);
  }
  return scores;
}

RunScores ScoreLine(const Line& line, int size) {
  if (size <= 64)
    return ScoreRunsByWords<std::uint64_t>(line.words[0], LowBits(size).words[0], LowBits(size - 1).words[0],
                                           line, size);
  return ScoreRunsByWords<Line>(line, LowBits(size), LowBits(size - 1), line, size);
}

using BlockMarks = QrBlockMarks;

void MarkBlocks(const QrPackedSymbol& s, BlockMarks& marks) {
  for (int r = 0; r < s.size; ++r) marks.one[r] = {}, marks.two[r] = {};
  const Line inside = LowBits(s.size - 1);  // top-left corners of 2 x 2 blocks
  for (int r = 0; r + 1 < s.size; ++r) {
    const Line dark = And(And(s.rows[r], Down1(s.rows[r])), And(s.rows[r + 1], Down1(s.rows[r + 1])));
    const Line lightRow = Not(s.rows[r]), lightNext = Not(s.rows[r + 1]);
    const Line light = And(And(lightRow, Down1(lightRow)), And(lightNext, Down1(lightNext)));
    const Line darkCells = Or(And(dark, inside), Up1(And(dark, inside)));
    const Line lightCells = Or(And(light, inside), Up1(And(light, inside)));
    marks.two[r] = Or(marks.two[r], darkCells), marks.two[r + 1] = Or(marks.two[r + 1], darkCells);
    marks.one[r] = Or(marks.one[r], lightCells), marks.one[r + 1] = Or(marks.one[r + 1], lightCells);
  }
}

// Bits c .. c + w - 1 set.
Line Window(int c, int w) { return And(LowBits(c + w), Not(LowBits(c))); }

// Bits c .. c + w - 1 of the line, in word k.
std::uint64_t WindowWord(int c, int w, int k) {
  const int lo = std::max(c - 64 * k, 0), hi = std::min(c + w - 64 * k, 64);
  if (hi <= lo) return 0;
  const std::uint64_t below = hi == 64 ? ~std::uint64_t{0} : (std::uint64_t{1} << hi) - 1;
  return below & ~((std::uint64_t{1} << lo) - 1);
}

// The mark sum of the rectangle h x w at (r, c): a 1 counts 1, a 2 counts 2.
// Only the words the window reaches are counted, each window word made once.
int RectangleSum(const BlockMarks& m, int r, int c, int h, int w) {
  const int first = c >> 6, last = (c + w - 1) >> 6;
  int sum = 0;
  for (int k = first; k <= last; ++k) {
    const std::uint64_t window = WindowWord(c, w, k);
    for (int i = r; i < r + h; ++i)
      sum += CountOnes(m.one[i].words[k] & window) + 2 * CountOnes(m.two[i].words[k] & window);
  }
  return sum;
}

// The number of set bits of l from bit c on before the first clear one.
int OnesFrom(const Line& l, int c) {
  int n = 0;
  for (int k = c >> 6, shift = c & 63; k < 3; ++k, shift = 0) {
    const int ones = std::countr_one(l.words[k] >> shift);
    n += ones;
    if (ones < 64 - shift) break;
  }
  return n;
}

// Rule 2, step 2 at one marked cell: the largest rectangle (tallest first,
// then widest) from (r, c) whose mark sum is that of a one-coloured
// rectangle; its marks are cleared.
int ScoreRectangleAt(int size, BlockMarks& m, int r, int c) {
  const auto& plane = m.one[r].Test(c) ? m.one : m.two;
  const int w = OnesFrom(plane[r], c);  // marks lie inside the symbol
  int h = 0;
  while (r + h < size && plane[r + h].Test(c)) ++h;
  if (h < 2 || w < 2) return 0;
  for (int hh = h; hh >= 2; --hh)
    for (int ww = w; ww >= 2; --ww) {
      const int sum = RectangleSum(m, r, c, hh, ww);
      if (sum != hh * ww && sum != 2 * hh * ww) continue;
      const Line keep = Not(Window(c, ww));
      for (int i = r; i < r + hh; ++i) m.one[i] = And(m.one[i], keep), m.two[i] = And(m.two[i], keep);
      return 3 * (hh - 1) * (ww - 1);
    }
  return 0;
}

// The first marked cell of row r at or after column c, or size; the words
// before c's are not looked at.
int NextMarked(const BlockMarks& m, int size, int r, int c) {
  for (int w = c >> 6; w < 3; ++w) {
    std::uint64_t marked = m.one[r].words[w] | m.two[r].words[w];
    if (w == c >> 6) marked &= ~std::uint64_t{0} << (c & 63);
    if (marked != 0) return std::min(size, 64 * w + std::countr_zero(marked));
  }
  return size;
}

int PenaltyBlocks(const QrPackedSymbol& s, BlockMarks& marks) {
  MarkBlocks(s, marks);
  int penalty = 0;
  // Raster order; a scored rectangle clears marks further on, so each row is
  // searched afresh after every cell.
  for (int r = 0; r < s.size; ++r)
    for (int c = NextMarked(marks, s.size, r, 0); c < s.size; c = NextMarked(marks, s.size, r, c + 1))
      penalty += ScoreRectangleAt(s.size, marks, r, c);
  return penalty;
}

int PenaltyBalance(const QrPackedSymbol& s) {
  int dark = 0;
  for (int r = 0; r < s.size; ++r) dark += Count(s.rows[r]);
  const double q = static_cast<double>(dark) / (s.size * s.size);
  const double x = std::fabs(q - 0.5);
  const double y = x * 20;
  return 10 * static_cast<int>(y);
}

}  // namespace

QrModuleLine QrPackRow(int size, std::span<const std::uint8_t> modules, int r) {
  Line line;
  const std::uint8_t* row = modules.data() + static_cast<std::size_t>(r) * size;
  // Each word gathered in a local: or-ing into memory bit by bit would chain
  // every bit on the previous store.
  for (int w = 0; w < 3 && 64 * w < size; ++w) {
    const int end = std::min(size - 64 * w, 64);
    std::uint64_t bits = 0;
    for (int k = 0; k < end; ++k) bits |= std::uint64_t{row[64 * w + k] == 1} << k;
    line.words[w] = bits;
  }
  return line;
}

void QrPackColumns(QrPackedSymbol& packed) {
  for (int c = 0; c < packed.size; ++c) packed.columns[c] = {};
  for (int r = 0; r < packed.size; ++r)
    for (int w = 0; w < 3; ++w)
      for (std::uint64_t bits = packed.rows[r].words[w]; bits != 0; bits &= bits - 1)
        packed.columns[64 * w + std::countr_zero(bits)].Set(r);
}

int QrPackedPenaltyTotal(const QrPackedSymbol& packed) {
  QrBlockMarks marks;
  return QrPackedPenaltyTotal(packed, marks);
}

int QrPackedPenaltyTotal(const QrPackedSymbol& packed, QrBlockMarks& marks) {
  int runs = 0, finderLike = 0;
  for (int i = 0; i < packed.size; ++i)
    for (const Line* line : {&packed.rows[i], &packed.columns[i]}) {
      const RunScores scores = ScoreLine(*line, packed.size);
      runs += scores.runPenalty, finderLike += scores.finderLike;
    }
  // The three finder patterns account for 18 matches in every symbol.
  const int finderPenalty = finderLike >= 19 ? 40 : 0;
  return runs + PenaltyBlocks(packed, marks) + finderPenalty + PenaltyBalance(packed);
}
