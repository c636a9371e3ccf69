// SPDX-License-Identifier: Apache-2.0
#include "engine/penalty_packed.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <limits>
#include <type_traits>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "engine/bit_transpose.h"
#include "engine/isa.h"

namespace qr2d::engine {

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

Line operator&(const Line& a, const Line& b) { return {{a.words[0] & b.words[0], a.words[1] & b.words[1], a.words[2] & b.words[2]}}; }
Line operator|(const Line& a, const Line& b) { return {{a.words[0] | b.words[0], a.words[1] | b.words[1], a.words[2] | b.words[2]}}; }
Line operator^(const Line& a, const Line& b) { return {{a.words[0] ^ b.words[0], a.words[1] ^ b.words[1], a.words[2] ^ b.words[2]}}; }
Line operator~(const Line& a) { return {{~a.words[0], ~a.words[1], ~a.words[2]}}; }

// Bit i of the result is bit i + k of l, 0 <= k < 64.
Line operator>>(const Line& l, int k) {
  if (k == 0) return l;
  return {{(l.words[0] >> k) | (l.words[1] << (64 - k)), (l.words[1] >> k) | (l.words[2] << (64 - k)),
           l.words[2] >> k}};
}

// Bit i + 1 of the result is bit i of l.
Line Up1(const Line& l) {
  return {{l.words[0] << 1, (l.words[1] << 1) | (l.words[0] >> 63), (l.words[2] << 1) | (l.words[1] >> 63)}};
}
std::uint64_t Up1(std::uint64_t x) { return x << 1; }

// The rules are written once for a whole line and for a single word: a
// symbol of at most 64 modules a side (versions 1 to 11) takes a third of
// the operations. Bits is std::uint64_t or Line.
template <typename Bits>
Bits LowBitsOf(int count);
template <>
Line LowBitsOf<Line>(int count) { return LowBits(count); }
template <>
std::uint64_t LowBitsOf<std::uint64_t>(int count) {
  return count >= 64 ? ~std::uint64_t{0} : (std::uint64_t{1} << count) - 1;
}
template <typename Bits>
Bits BitOf(int i);
template <>
Line BitOf<Line>(int i) {
  Line l;
  l.Set(i);
  return l;
}
template <>
std::uint64_t BitOf<std::uint64_t>(int i) { return std::uint64_t{1} << i; }
template <typename Bits>
Bits Load(const Line& l) {
  if constexpr (std::is_same_v<Bits, Line>) return l;
  else return l.words[0];
}
template <typename Bits>
void Store(Line& l, const Bits& b) {
  if constexpr (std::is_same_v<Bits, Line>) l = b;
  else l.words[0] = b;
}
bool AnyOf(const Line& l) { return (l.words[0] | l.words[1] | l.words[2]) != 0; }
bool AnyOf(std::uint64_t x) { return x != 0; }

// The colour of each module's line start: the line where its first module
// is dark, else its complement within the line.
Line FirstColour(const Line& bits, const Line& inLine) { return bits.Test(0) ? bits : ~bits & inLine; }
std::uint64_t FirstColour(std::uint64_t bits, std::uint64_t inLine) {
  return ~(bits ^ (0 - (bits & 1u))) & inLine;
}

#if defined(__SSE2__) && defined(__x86_64__)
#define QR_PAIR_LINES 1
// Two lines of one word side by side in a vector register: the rules of a
// row and of a column in one pass.
struct Pair {
  __m128i v;
};
Pair operator&(Pair a, Pair b) { return {_mm_and_si128(a.v, b.v)}; }
Pair operator|(Pair a, Pair b) { return {_mm_or_si128(a.v, b.v)}; }
Pair operator^(Pair a, Pair b) { return {_mm_xor_si128(a.v, b.v)}; }
Pair operator~(Pair a) { return {_mm_xor_si128(a.v, _mm_set1_epi32(-1))}; }
Pair operator>>(Pair a, int k) { return {_mm_srli_epi64(a.v, k)}; }
Pair Up1(Pair a) { return {_mm_slli_epi64(a.v, 1)}; }
bool AnyOf(Pair a) { return _mm_movemask_epi8(_mm_cmpeq_epi8(a.v, _mm_setzero_si128())) != 0xFFFF; }
Pair Both(std::uint64_t x) { return {_mm_set1_epi64x(static_cast<long long>(x))}; }
std::uint64_t Low(Pair a) { return static_cast<std::uint64_t>(_mm_cvtsi128_si64(a.v)); }
std::uint64_t High(Pair a) { return static_cast<std::uint64_t>(_mm_cvtsi128_si64(_mm_unpackhi_epi64(a.v, a.v))); }
Pair FirstColour(Pair bits, Pair inLine) {
  const __m128i dark = _mm_sub_epi64(_mm_setzero_si128(), _mm_and_si128(bits.v, _mm_set1_epi64x(1)));
  return ~(bits ^ Pair{dark}) & inLine;
}
#endif

// Set bits counted in software: without a popcount instruction in the
// target, std::popcount is a library call per word.
struct SoftCount {
  static int Of(std::uint64_t x) {
    x = x - ((x >> 1) & 0x5555555555555555u);
    x = (x & 0x3333333333333333u) + ((x >> 2) & 0x3333333333333333u);
    x = (x + (x >> 4)) & 0x0F0F0F0F0F0F0F0Fu;
    return static_cast<int>((x * 0x0101010101010101u) >> 56);
  }
};
// The builtin, one instruction where the code it is inlined into targets
// a processor that has it.
struct HardCount {
  static int Of(std::uint64_t x) { return std::popcount(x); }
};

template <typename Count>
int CountOf(std::uint64_t x) { return Count::Of(x); }
template <typename Count>
int CountOf(const Line& l) { return Count::Of(l.words[0]) + Count::Of(l.words[1]) + Count::Of(l.words[2]); }
#if defined(QR_PAIR_LINES)
template <>
Pair LowBitsOf<Pair>(int count) { return Both(LowBitsOf<std::uint64_t>(count)); }
template <>
Pair BitOf<Pair>(int i) { return Both(std::uint64_t{1} << i); }
template <typename Count>
int CountOf(Pair p) { return Count::Of(Low(p)) + Count::Of(High(p)); }
#endif

// Rules 1 and 3 over one line, walked run by run: the reference for lines
// whose runs are too long for the word method's finder-like units.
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
  const auto visit = [&](int length) {
    ++number;
    scores.runPenalty += length >= 6 ? length - 2 : 0;
    l0 = l1, l1 = l2, l2 = l3, l3 = l4, l4 = length;
    // Odd run numbers have the colour of the line's first module.
    scores.finderLike += static_cast<int>((number >= 5) & (number % 2 == 1) & (l0 == l4) & (l1 == l4) &
                                          (l3 == l4) & (l2 == 3 * l4));
  };
  // The run ends are the bits where a module differs from the next one.
  const Line ends = (line ^ (line >> 1)) & LowBits(size - 1);
  int start = 0;
  for (int w = 0; w < 3; ++w)
    for (std::uint64_t bits = ends.words[w]; bits != 0; bits &= bits - 1) {
      const int end = 64 * w + std::countr_zero(bits);
      visit(end + 1 - start);
      start = end + 1;
    }
  visit(size - start);
  return scores;
}

// Finder-like runs of unit 1 .. 3 are found by word operations; only a line
// with a run of twelve or more, long enough for a larger unit's middle run,
// is walked run by run (walk gives the count). In most lines no run is that
// long. Without finder, rule 3 is left out (its count is already past the
// threshold).
template <typename Bits, typename Count, typename Walk>
RunScores ScoreRunsByWords(const Bits& bits, const Bits& inLine, const Bits& exceptLast, int size, bool finder,
                           Walk&& walk) {
  const Bits change = (bits ^ (bits >> 1)) & exceptLast;
  const Bits same = ~change & exceptLast;                    // module i equals module i + 1
  const Bits end = change | BitOf<Bits>(size - 1);           // a run ends at module i
  const Bits start = (Up1(end) & inLine) | BitOf<Bits>(0);  // a run starts at module i
  // eL, bit p: modules p .. p + L - 1 have one colour; each from shorter ones
  // that overlap by a module.
  const Bits e2 = same;
  const Bits e3 = e2 & (same >> 1);
  const Bits e4 = e3 & (same >> 2);
  const Bits e6 = e4 & (e3 >> 3);
  const Bits e9 = e6 & (e4 >> 5);
  const Bits e12 = e9 & (e4 >> 8);

  RunScores scores;
  // A run of L >= 6 holds L - 5 windows of six and one start: L - 2 points.
  scores.runPenalty = CountOf<Count>(e6) + 3 * CountOf<Count>(e6 & start);
  if (!finder) return scores;
  if (AnyOf(e12)) {
    scores.finderLike = walk();
    return scores;
  }
  // xL, bit q: modules q .. q + L - 1 have one colour and a run ends at the last.
  const Bits x1 = inLine & end, x2 = e2 & (end >> 1), x3 = e3 & (end >> 2), x6 = e6 & (end >> 5),
             x9 = e9 & (end >> 8);
  // The pattern's first run has the colour of the line's first module.
  const Bits first = FirstColour(bits, inLine);
  // A start begins one run only, so the three units never share a bit.
  const Bits found = (x1 & (x1 >> 1) & (x3 >> 2) & (x1 >> 5) & (x1 >> 6)) |
                     (x2 & (x2 >> 2) & (x6 >> 4) & (x2 >> 10) & (x2 >> 12)) |
                     (x3 & (x3 >> 3) & (x9 >> 6) & (x3 >> 15) & (x3 >> 18));
  scores.finderLike = CountOf<Count>(start & first & found);
  return scores;
}

// The lines the rules read and rule 2's mark planes, size of each.
struct Lines {
  int size;
  std::span<const Line> rows, columns;
};
struct Marks {
  std::span<Line> one, two;
};

// Rule 2's search at one marked cell over windows of up to 64 columns: the
// rows of both planes from the cell's column on, one word each.
struct Window64 {
  std::array<std::uint64_t, kQrMaxSide> one, two;
};

// The rectangle search reads and writes the first W words of each mark line only: the
// others are not cleared for symbols of one word a side.
template <int W>
bool TestBit(const Line& l, int i) { return ((l.words[i >> 6] >> (i & 63)) & 1u) != 0; }

// Bits c .. c + 63 of the line (bits past word W - 1 clear).
template <int W>
std::uint64_t WordFrom(const Line& l, int c) {
  const int k = c >> 6, s = c & 63;
  const std::uint64_t lo = l.words[k] >> s;
  return s != 0 && k + 1 < W ? lo | (l.words[k + 1] << (64 - s)) : lo;
}

// The number of set bits from bit c on before the first clear one.
template <int W>
int OnesFrom(const Line& l, int c) {
  int n = 0;
  for (int k = c >> 6, shift = c & 63; k < W; ++k, shift = 0) {
    const int ones = std::countr_one(l.words[k] >> shift);
    n += ones;
    if (ones < 64 - shift) break;
  }
  return n;
}

// Bits c .. c + w - 1 set.
Line Window(int c, int w) { return LowBits(c + w) & ~LowBits(c); }

// Bits c .. c + w - 1 of the line, in word k.
std::uint64_t WindowWord(int c, int w, int k) {
  const int lo = std::max(c - 64 * k, 0), hi = std::min(c + w - 64 * k, 64);
  if (hi <= lo) return 0;
  const std::uint64_t below = hi == 64 ? ~std::uint64_t{0} : (std::uint64_t{1} << hi) - 1;
  return below & ~((std::uint64_t{1} << lo) - 1);
}

// The mark sum of the rectangle h x w at (r, c): a 1 counts 1, a 2 counts 2.
template <typename Count>
int RectangleSum(const Marks& m, int r, int c, int h, int w) {
  const int first = c >> 6, last = (c + w - 1) >> 6;
  int sum = 0;
  for (int k = first; k <= last; ++k) {
    const std::uint64_t window = WindowWord(c, w, k);
    for (int i = r; i < r + h; ++i)
      sum += Count::Of(m.one[i].words[k] & window) + 2 * Count::Of(m.two[i].words[k] & window);
  }
  return sum;
}

// Rule 2's rectangle search at a marked cell whose plane has marks right of it and
// below it: the largest rectangle (tallest first, then widest) from (r, c)
// whose mark sum is that of a one-coloured rectangle; its marks are cleared.
template <int W, typename Count>
int ScoreRectangleAt(int size, const Marks& m, Window64& rows, int r, int c) {
  const std::span<Line> plane = TestBit<W>(m.one[r], c) ? m.one : m.two;
  const int w = OnesFrom<W>(plane[r], c);  // marks lie inside the symbol
  int h = 2;
  while (r + h < size && TestBit<W>(plane[r + h], c)) ++h;
  const auto clear = [&](int hh, std::uint64_t cols) {
    // The window covers word k from bit s on and, past its end, the next word.
    const int k = c >> 6, s = c & 63;
    const std::uint64_t here = ~(cols << s), past = s != 0 ? ~(cols >> (64 - s)) : ~std::uint64_t{0};
    for (int i = r; i < r + hh; ++i) {
      m.one[i].words[k] &= here, m.two[i].words[k] &= here;
      if (k + 1 < W) m.one[i].words[k + 1] &= past, m.two[i].words[k + 1] &= past;
    }
  };
  if (h == 2 && w == 2) {
    // Most rectangles are a lone block. Three of its marks are the cell's
    // plane; the sum is 4 or 8 exactly when the fourth is too.
    if (!TestBit<W>(plane[r + 1], c + 1)) return 0;
    clear(2, 3);
    return 3;
  }
  if (w > 64) {  // wider than a word: count across the words
    for (int hh = h; hh >= 2; --hh)
      for (int ww = w; ww >= 2; --ww) {
        const int sum = RectangleSum<Count>(m, r, c, hh, ww);
        if (sum != hh * ww && sum != 2 * hh * ww) continue;
        const Line keep = ~Window(c, ww);
        for (int i = r; i < r + hh; ++i) m.one[i] = m.one[i] & keep, m.two[i] = m.two[i] & keep;
        return 3 * (hh - 1) * (ww - 1);
      }
    return 0;
  }
  for (int i = 0; i < h; ++i) rows.one[i] = WordFrom<W>(m.one[r + i], c), rows.two[i] = WordFrom<W>(m.two[r + i], c);
  for (int hh = h; hh >= 2; --hh)
    for (int ww = w; ww >= 2; --ww) {
      const std::uint64_t cols = LowBitsOf<std::uint64_t>(ww);
      int sum = 0;
      for (int i = 0; i < hh; ++i) sum += Count::Of(rows.one[i] & cols) + 2 * Count::Of(rows.two[i] & cols);
      if (sum != hh * ww && sum != 2 * hh * ww) continue;
      clear(hh, cols);
      return 3 * (hh - 1) * (ww - 1);
    }
  return 0;
}

// Stops after the row where the penalty reaches budget.
template <typename Bits, typename Count>
int PenaltyBlocks(const Lines& s, const Marks& marks, int budget) {
  const int size = s.size;
  // Marking: the modules of all-light 2 x 2 blocks (plane one) and of all-dark
  // ones (plane two), from the top-left corners of the blocks.
  const Bits inside = LowBitsOf<Bits>(size - 1), inLine = LowBitsOf<Bits>(size);
  Bits belowOne{}, belowTwo{};  // cells the blocks of the row above marked
  for (int r = 0; r + 1 < size; ++r) {
    const Bits top = Load<Bits>(s.rows[r]), next = Load<Bits>(s.rows[r + 1]);
    const Bits bothDark = top & next, bothLight = ~(top | next) & inLine;
    const Bits dark = bothDark & (bothDark >> 1) & inside, light = bothLight & (bothLight >> 1) & inside;
    const Bits darkCells = dark | Up1(dark), lightCells = light | Up1(light);
    Store(marks.one[r], belowOne | lightCells), Store(marks.two[r], belowTwo | darkCells);
    belowOne = lightCells, belowTwo = darkCells;
  }
  Store(marks.one[size - 1], belowOne), Store(marks.two[size - 1], belowTwo);

  // The rectangle search in raster order over the marked cells. A cell without a mark of
  // its own plane to its right and below scores nothing and changes nothing,
  // so only the others are visited; a scored rectangle clears marks further
  // on, so the word is searched afresh after every cell.
  constexpr int W = std::is_same_v<Bits, Line> ? 3 : 1;
  Window64 rows;
  int penalty = 0;
  for (int r = 0; r + 1 < size; ++r) {
    const auto& one = marks.one[r].words;
    const auto& two = marks.two[r].words;
    const auto& oneBelow = marks.one[r + 1].words;
    const auto& twoBelow = marks.two[r + 1].words;
    for (int k = 0; k < W; ++k)
      for (int from = 0; from < 64;) {
        const std::uint64_t oneRight = (one[k] >> 1) | (k + 1 < W ? one[k + 1] << 63 : 0);
        const std::uint64_t twoRight = (two[k] >> 1) | (k + 1 < W ? two[k + 1] << 63 : 0);
        const std::uint64_t heads =
            ((one[k] & oneRight & oneBelow[k]) | (two[k] & twoRight & twoBelow[k])) & (~std::uint64_t{0} << from);
        if (heads == 0) break;
        const int b = std::countr_zero(heads);
        penalty += ScoreRectangleAt<W, Count>(size, marks, rows, r, 64 * k + b);
        from = b + 1;
      }
    if (penalty >= budget) break;
  }
  return penalty;
}

// The sum of the four rules, or once it is known to reach bound, a value
// not below bound: every rule adds a non-negative amount.
template <typename Bits, typename Count>
int Total(const Lines& packed, const Marks& marks, int bound) {
  const int size = packed.size;
  const Bits inLine = LowBitsOf<Bits>(size), exceptLast = LowBitsOf<Bits>(size - 1);
  int runs = 0, finderLike = 0, dark = 0;
  for (int i = 0; i < size; ++i) {
    // The three finder patterns account for 18 matches in every symbol: the
    // rule adds 40 from the 19th on, and further matches change nothing.
    const bool finder = finderLike < 19;
    const Line& rowLine = packed.rows[i];
    const Line& columnLine = packed.columns[i];
    const Bits row = Load<Bits>(rowLine), column = Load<Bits>(columnLine);
    const auto walkRow = [&] { return ScoreRuns(rowLine, size).finderLike; };
    const auto walkColumn = [&] { return ScoreRuns(columnLine, size).finderLike; };
#if defined(QR_PAIR_LINES)
    if constexpr (std::is_same_v<Bits, std::uint64_t>) {
      const Pair both{_mm_set_epi64x(static_cast<long long>(column), static_cast<long long>(row))};
      const RunScores scores = ScoreRunsByWords<Pair, Count>(both, LowBitsOf<Pair>(size), LowBitsOf<Pair>(size - 1),
                                                             size, finder, [&] { return walkRow() + walkColumn(); });
      runs += scores.runPenalty, finderLike += scores.finderLike;
      dark += CountOf<Count>(row);
      continue;
    }
#endif
    const RunScores across = ScoreRunsByWords<Bits, Count>(row, inLine, exceptLast, size, finder, walkRow);
    const RunScores down = ScoreRunsByWords<Bits, Count>(column, inLine, exceptLast, size, finder, walkColumn);
    runs += across.runPenalty + down.runPenalty, finderLike += across.finderLike + down.finderLike;
    dark += CountOf<Count>(row);
  }
  const int finderPenalty = finderLike >= 19 ? 40 : 0;
  // Rule 4: 10 for every full 5 % by which the dark share departs from one half.
  const double q = static_cast<double>(dark) / (size * size);
  const int balance = 10 * static_cast<int>(std::fabs(q - 0.5) * 20);
  const int others = runs + finderPenalty + balance;
  if (others >= bound) return others;
  return others + PenaltyBlocks<Bits, Count>(packed, marks, bound - others);
}

template <typename Count>
int TotalOfWidth(const Lines& packed, const Marks& marks, int bound) {
  return packed.size <= 64 ? Total<std::uint64_t, Count>(packed, marks, bound)
                           : Total<Line, Count>(packed, marks, bound);
}

#if defined(__x86_64__) && !defined(__POPCNT__) && (defined(__GNUC__) || defined(__clang__))
#define QR_POPCOUNT_DISPATCH 1
// Everything inlined into a copy compiled for processors with a popcount
// instruction, chosen at run time.
__attribute__((target("popcnt"), flatten)) int TotalWithPopcount(const Lines& packed, const Marks& marks,
                                                                  int bound) {
  return TotalOfWidth<HardCount>(packed, marks, bound);
}
#endif

// The modules row[0 .. size - 1] (1 dark, anything else light) into line.
void PackRowInto(Line& line, const std::uint8_t* row, int size) {
  // Each word gathered in a local: or-ing into memory bit by bit would chain
  // every bit on the previous store.
  for (int w = 0; w < 3; ++w) {
    const int end = std::clamp(size - 64 * w, 0, 64);
    const std::uint8_t* from = row + 64 * w;
    std::uint64_t bits = 0;
    int k = 0;
#if defined(__SSE2__)
    // Sixteen modules a step: a byte compare and its mask of top bits.
    const __m128i dark = _mm_set1_epi8(1);
    for (; k + 16 <= end; k += 16) {
      const __m128i bytes = _mm_loadu_si128(reinterpret_cast<const __m128i*>(from + k));
      const auto mask = static_cast<std::uint32_t>(_mm_movemask_epi8(_mm_cmpeq_epi8(bytes, dark)));
      bits |= std::uint64_t{mask} << k;
    }
#endif
    for (; k < end; ++k) bits |= std::uint64_t{from[k] == 1} << k;
    line.words[w] = bits;
  }
}

}  // namespace

QrModuleLine QrPackRow(int size, std::span<const std::uint8_t> modules, int r) {
  Line line;
  PackRowInto(line, modules.data() + static_cast<std::size_t>(r) * size, size);
  return line;
}

void QrPackRows(int size, std::span<const std::uint8_t> modules, std::span<QrModuleLine> rows) {
  for (int r = 0; r < size; ++r) PackRowInto(rows[r], modules.data() + static_cast<std::size_t>(r) * size, size);
}

void QrPackColumns(QrPackedSymbol& packed) {
  QrPackColumns(packed.size, std::span(packed.rows).first(packed.size), packed.columns);
}

void QrPackColumns(int size, std::span<const QrModuleLine> rows, std::span<QrModuleLine> columns) {
  // Block (i, j) of 64 x 64 modules of the rows is block (j, i) of the
  // columns, transposed.
  const int words = (size + 63) / 64;
  for (int c = 0; c < size; ++c) columns[c] = {};
  std::uint64_t block[64];
  for (int i = 0; i < words; ++i)
    for (int j = 0; j < words; ++j) {
      for (int k = 0; k < 64; ++k) block[k] = 64 * i + k < size ? rows[64 * i + k].words[j] : 0;
      QrTranspose64(block);
      for (int k = 0; k < 64 && 64 * j + k < size; ++k) columns[64 * j + k].words[i] = block[k];
    }
}

int QrPackedPenaltyTotal(const QrPackedSymbol& packed) {
  QrBlockMarks marks;
  return QrPackedPenaltyTotal(packed, marks);
}

int QrPackedPenaltyTotal(const QrPackedSymbol& packed, QrBlockMarks& marks) {
  return QrPackedPenaltyTotal(packed.size, packed.rows, packed.columns, marks.one, marks.two,
                              std::numeric_limits<int>::max());
}

int QrPackedPenaltyTotal(int size, std::span<const QrModuleLine> rows, std::span<const QrModuleLine> columns,
                         std::span<QrModuleLine> marksOne, std::span<QrModuleLine> marksTwo, int bound) {
  const Lines packed{size, rows, columns};
  const Marks marks{marksOne, marksTwo};
#if defined(__POPCNT__)
  return TotalOfWidth<HardCount>(packed, marks, bound);
#else
#if defined(QR_POPCOUNT_DISPATCH)
  if (QrDispatchIsa().popcnt) return TotalWithPopcount(packed, marks, bound);
#endif
  return TotalOfWidth<SoftCount>(packed, marks, bound);
#endif
}

}  // namespace qr2d::engine
