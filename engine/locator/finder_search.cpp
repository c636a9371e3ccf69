// SPDX-License-Identifier: Apache-2.0
// Finder search: run scans in both directions, crossing pixels, clusters,
// ranking, centres, corner and orientation.
#include <algorithm>
#include <array>
#include <bit>
#include <cmath>
#include <cstddef>
#include <cstring>
#include <new>
#include <span>
#include <type_traits>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "engine/isa.h"
#include "engine/locator/finder.h"
#include "engine/locator/finder_bits.h"

namespace qr2d::engine {

namespace {

// A 1:1:3:1:1 match along a line: the scan's run state machine, fed the run
// lengths of a line, accepts at most one candidate per dark run j, the
// pattern's first; the runs j .. j + 4 alternate dark, light, dark (the
// centre), light, dark. A candidate opens at the light-to-dark edge after
// run j + 1 when its two runs are within a factor of two, passes the centre
// at the next edge, reaches the last dark run at the edge after that (Opens),
// and is accepted at the end of run j + 4 (Closes). Only a candidate that
// reaches its last dark run holds the machine past the next light-to-dark
// edge, so the machine starts over at every other candidate; it needs
// stepping only where Opens holds, which is rare outside symbols.
//
// Products are cast back to T: the caller picks a T that holds them, and
// narrow lanes let the compiler test more runs per instruction.
template <typename T>
int WithinTwo(T a, T b) {
  return int(a < T(2 * b)) & int(T(2 * a) > b);
}

// The first four runs of a candidate: the pair (d1, l1) opens it, the centre
// d3 is 1.5 to 4.5 times l1, and l2 is within a factor of two of the unit
// (d1 + l1) / 2 with d3 1.5 to 4.5 times l2.
template <typename T>
int Opens(T d1, T l1, T d3, T l2) {
  const T unit = T(d1 + l1) >> 1;  // runs are positive
  const T d3x2 = T(2 * d3);
  return WithinTwo(l1, d1) & int(T(3 * l1) < d3x2) & int(d3x2 < T(9 * l1)) & int(T(9 * l2) > d3x2) &
         int(T(3 * l2) < d3x2) & WithinTwo(l2, unit);
}

// Its last dark run d4 within a factor of two of l2.
template <typename T>
bool Closes(T l2, T d4) {
  return WithinTwo(d4, l2) != 0;
}

// Runs tested together: whole blocks, so that short lines need no
// one-at-a-time remainder.
constexpr int kOpeningsBlock = 16;

// opens[j] = Opens for the runs from edge j on, for j < limit rounded up to
// whole blocks, both colours; edge needs 4 readable entries beyond that.
template <typename T>
void MarkOpenings(const T* __restrict edge, int limit, std::uint8_t* __restrict opens) {
  for (int j0 = 0; j0 < limit; j0 += kOpeningsBlock) {
    for (int i = 0; i < kOpeningsBlock; ++i) {
      const int j = j0 + i;
      const T d1 = T(edge[j + 1] - edge[j]), l1 = T(edge[j + 2] - edge[j + 1]);
      const T d3 = T(edge[j + 3] - edge[j + 2]), l2 = T(edge[j + 4] - edge[j + 3]);
      opens[j] = static_cast<std::uint8_t>(Opens(d1, l1, d3, l2));
    }
  }
}

// Counts of set bits: by word arithmetic, without a library call where the
// target has no instruction for it, or by the instruction in the copy of the
// scans compiled for processors that have it.
struct SoftCount {
  static int Of(std::uint64_t x) {
#if defined(__POPCNT__)
    return std::popcount(x);
#else
    x = x - ((x >> 1) & 0x5555555555555555ull);
    x = (x & 0x3333333333333333ull) + ((x >> 2) & 0x3333333333333333ull);
    x = (x + (x >> 4)) & 0x0F0F0F0F0F0F0F0Full;
    return static_cast<int>((x * 0x0101010101010101ull) >> 56);
#endif
  }
};
struct HardCount {
  static int Of(std::uint64_t x) { return __builtin_popcountll(x); }
};

// Positions of the set bits of every byte value, eight entries each (the
// unused ones 0), and their number.
struct BytePositions {
  std::array<std::array<std::int16_t, 8>, 256> at{};
  std::array<std::uint8_t, 256> count{};
};

constexpr BytePositions MakeBytePositions() {
  BytePositions t;
  for (int v = 0; v < 256; ++v) {
    int n = 0;
    for (int b = 0; b < 8; ++b)
      if ((v >> b) & 1) t.at[v][n++] = static_cast<std::int16_t>(b);
    t.count[v] = static_cast<std::uint8_t>(n);
  }
  return t;
}

inline constexpr BytePositions kBytePositions = MakeBytePositions();

// Appends the positions k + b of the set bits b of `edges` to out and
// returns their number; out needs room for 72 more. Four at a time whatever
// their number, so the branch goes the same way for most words; a word of
// more edges, as in noise, goes a byte at a time through the table instead
// of one long chain of lowest-bit removals.
template <typename Count, typename T>
int AppendEdges(std::uint64_t edges, std::int64_t k, T* out) {
  const int count = Count::Of(edges);
#if defined(__SSE2__)
  if constexpr (std::is_same_v<T, std::int16_t>) {
    if (count > 8) {
      T* o = out;
      for (int b = 0; b < 8; ++b) {
        const auto byte = static_cast<unsigned>(edges >> (8 * b)) & 255;
        const __m128i at = _mm_loadu_si128(reinterpret_cast<const __m128i*>(kBytePositions.at[byte].data()));
        const __m128i from = _mm_set1_epi16(static_cast<std::int16_t>(k + 8 * b));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(o), _mm_add_epi16(at, from));
        o += kBytePositions.count[byte];
      }
      return count;
    }
  }
#endif
  for (int done = 0; done < count; done += 4) {
    for (int i = 0; i < 4; ++i) {
      // The top bit only keeps the count defined once edges runs out: it
      // cannot be lower than a set bit.
      out[done + i] = static_cast<T>(k + std::countr_zero(edges | (std::uint64_t{1} << 63)));
      edges &= edges - 1;
    }
  }
  return count;
}

// Edges of the line's pixels k .. end - 1 (k a multiple of 64; end a
// multiple of 64 or the line's end) into out; carry is the pixel before k.
// onWords: the line starts on a word.
template <typename Count, bool onWords, typename T>
int ExtractEdges(const std::uint64_t* plane, std::int64_t at, std::int64_t k, std::int64_t end,
                 std::uint64_t& carry, T* out) {
  int count = 0;
  std::uint64_t before = carry;  // a local, not through the reference, in the loop
  for (; k + 64 <= end; k += 64) {
    const std::uint64_t word = onWords ? plane[(at + k) >> 6] : QrPlaneWord(plane, at + k);
    const std::uint64_t edges = word ^ ((word << 1) | before);
    before = word >> 63;
    if (edges != 0) count += AppendEdges<Count>(edges, k, out + count);  // most words of a picture hold no edge
  }
  carry = before;
  if (k < end) {
    const std::uint64_t word = QrPlaneWord(plane, at + k);
    const std::uint64_t edges = (word ^ ((word << 1) | carry)) & ((std::uint64_t{1} << (end - k)) - 1);
    count += AppendEdges<Count>(edges, k, out + count);
  }
  return count;
}

// Bit i set for the flags (0 or 1) at[i] that are 1, i < 64.
inline std::uint64_t FlagBits(const std::uint8_t* at) {
  std::uint64_t bits = 0;
#if defined(__SSE2__)
  for (int k = 0; k < 4; ++k) {
    // The flag bit moved to the top of its byte: nothing crosses into the next.
    const __m128i v = _mm_slli_epi16(_mm_loadu_si128(reinterpret_cast<const __m128i*>(at + 16 * k)), 7);
    bits |= static_cast<std::uint64_t>(static_cast<std::uint32_t>(_mm_movemask_epi8(v))) << (16 * k);
  }
#else
  for (int i = 0; i < 64; ++i) bits |= static_cast<std::uint64_t>(at[i]) << i;
#endif
  return bits;
}

// Run edges kept for one piece of a line: positions where a run starts.
constexpr int kEdgeChunk = 1024;

// Scans one line of n pixels (bits `at` .. at + n - 1 of the plane) and calls
// accept(start, end) with the centre run of every match, in order.
// zeroAfterAccept: a match's last dark run may not open the next candidate
// (the horizontal scan). T holds 9 n.
template <typename Count, typename T, bool zeroAfterAccept, typename Accept>
void ScanLineAs(const std::uint64_t* plane, std::int64_t at, std::int64_t n, Accept& accept) {
  // edge[k] is the first pixel of the line's run base + k; edge[0] of the
  // line is 0 and a final edge n closes the last run.
  // Room for a word's edges beyond the chunk and for the last block's reads.
  T edge[kEdgeChunk + 64 + kOpeningsBlock + 8];
  std::uint8_t opens[kEdgeChunk + 64 + 64 + 8];
  std::int64_t base = 0;  // line index of edge[0]
  int count = 0;
  edge[count++] = 0;
  const std::uint64_t first = (plane[at >> 6] >> (at & 63)) & 1;
  const std::int64_t darkParity = first ? 0 : 1;  // run j is dark when j + darkParity is even
  std::int64_t lastHeld = -8, lastAccepted = -8;  // line indices of candidates

  // Candidates j < limit (piece indices) have all their edges in the piece.
  auto process = [&](int limit) {
    // Runs of length 0 beyond the held edges open nothing.
    std::fill(edge + count, edge + limit + kOpeningsBlock + 4, edge[count - 1]);
    MarkOpenings<T>(edge, limit, opens);
    std::memset(opens + limit, 0, 64);
    for (int j0 = 0; j0 < limit; j0 += 64) {
      // Only dark runs open a candidate: every other bit, by the parity of
      // the run j0.
      std::uint64_t flagged =
          FlagBits(opens + j0) & (((base + j0 + darkParity) & 1) == 0 ? 0x5555555555555555ull : 0xAAAAAAAAAAAAAAAAull);
      while (flagged != 0) {
        const int j = j0 + std::countr_zero(flagged);
        flagged &= flagged - 1;
        const std::int64_t line = base + j;  // a dark run
        if (line == lastHeld + 2) continue;  // the machine is on candidate lastHeld
        if (zeroAfterAccept && line == lastAccepted + 4) continue;  // its last dark run counts as 0
        lastHeld = line;
        if (Closes(T(edge[j + 4] - edge[j + 3]), T(edge[j + 5] - edge[j + 4]))) {
          lastAccepted = line;
          accept(std::int64_t{edge[j + 2]}, std::int64_t{edge[j + 3]});
        }
      }
    }
  };

  std::uint64_t carry = first;  // no edge before pixel 0
  for (std::int64_t k = 0; k < n;) {
    // As many words as surely fit.
    const std::int64_t end = std::min(n, k + 64 * ((kEdgeChunk + 64 - count) / 64));
    count += (at & 63) == 0 ? ExtractEdges<Count, true>(plane, at, k, end, carry, edge + count)
                            : ExtractEdges<Count, false>(plane, at, k, end, carry, edge + count);
    k = end;
    if (count >= kEdgeChunk) {
      // Every edge held is an edge of the line: candidates up to the sixth
      // last can be decided; the last five edges start the next piece.
      process(count - 5);
      std::memmove(edge, edge + count - 5, 5 * sizeof edge[0]);
      base += count - 5;
      count = 5;
    }
  }
  edge[count++] = static_cast<T>(n);
  // The final edge n is no edge of the line: a candidate needs its edge
  // j + 5 inside it.
  if (count >= 7) process(count - 6);
}

template <typename Count, bool zeroAfterAccept, typename Accept>
void ScanLine(const std::uint64_t* plane, std::int64_t at, std::int64_t n, Accept& accept) {
  // The narrowest arithmetic that holds 9 n.
  if (n <= 3640)
    ScanLineAs<Count, std::int16_t, zeroAfterAccept>(plane, at, n, accept);
  else if (n < (std::int64_t{1} << 27))
    ScanLineAs<Count, std::int32_t, zeroAfterAccept>(plane, at, n, accept);
  else
    ScanLineAs<Count, std::int64_t, zeroAfterAccept>(plane, at, n, accept);
}

// Sets (value true) or clears the bits begin .. end - 1 of the plane: the
// end words under masks, whole words between them.
void FillBits(std::uint64_t* plane, std::int64_t begin, std::int64_t end, bool value) {
  if (begin >= end) return;
  const std::int64_t first = begin >> 6, last = (end - 1) >> 6;
  const std::uint64_t head = ~std::uint64_t{0} << (begin & 63), tail = ~std::uint64_t{0} >> (63 - ((end - 1) & 63));
  auto apply = [&](std::int64_t q, std::uint64_t mask) { plane[q] = value ? plane[q] | mask : plane[q] & ~mask; };
  if (first == last) {
    apply(first, head & tail);
    return;
  }
  apply(first, head);
  std::fill(plane + first + 1, plane + last, value ? ~std::uint64_t{0} : 0);
  apply(last, tail);
}

struct VerticalMatches {
  std::int64_t sizeSum = 0;
  std::int64_t count = 0;
};

// Vertical scan over the column plane; each column's pixels, once read, are
// replaced by the centre runs of its matches.
template <typename Count>
VerticalMatches ScanVertical(std::uint64_t* columns, std::int64_t stride, std::int64_t w, std::int64_t h,
                             std::uint64_t* centreRows) {
  VerticalMatches m;
  for (std::int64_t x = 0; x < w; ++x) {
    const std::int64_t at = x * stride;
    std::int64_t done = 0;  // pixels of the column already rewritten
    auto accept = [&](std::int64_t start, std::int64_t end) {
      m.sizeSum += (end - start) + 1;
      ++m.count;
      // Matches are reported behind the scan, so only read pixels change.
      FillBits(columns, at + done, at + start, false);
      FillBits(columns, at + start, at + end, true);
      FillBits(centreRows, start, end, true);
      done = end;
    };
    ScanLine<Count, false>(columns, at, h, accept);
    FillBits(columns, at + done, at + h, false);
  }
  return m;
}

bool TestBit(const std::uint64_t* plane, std::int64_t i) { return (plane[i >> 6] >> (i & 63)) & 1; }

// Horizontal scan over the row plane: the pixels of a match's centre run
// that lie on a vertical centre run are the crossing pixels, listed in
// picture order (stored row, then column).
template <typename Count>
void ScanHorizontal(const std::uint64_t* rows, const std::uint64_t* verticalCentres, const std::uint64_t* centreRows,
                    const QrBitPlaneLayout& l, std::int64_t w, std::int64_t h, std::vector<QrPoint>& crossings) {
  for (std::int64_t y = 0; y < h; ++y) {
    // A row no vertical centre run crosses has no crossing pixels: its
    // scan would find nothing else.
    if (!TestBit(centreRows, y)) continue;
    auto accept = [&](std::int64_t start, std::int64_t end) {
      for (std::int64_t x = start; x < end; ++x)
        if (TestBit(verticalCentres, x * l.columnStride + y))
          crossings.push_back({static_cast<std::int32_t>(x), static_cast<std::int32_t>(y)});
    };
    ScanLine<Count, true>(rows, y * l.rowStride, w, accept);
  }
}

// The search's bit planes and their layout.
struct Planes {
  const std::uint64_t* rows;
  std::uint64_t* columns;
  std::uint64_t* centreRows;
  QrBitPlaneLayout layout;
};

// Both scans; the crossings only when there are three vertical matches or
// more (the search ends otherwise).
template <typename Count>
VerticalMatches ScanBoth(const Planes& p, std::int64_t w, std::int64_t h, std::vector<QrPoint>& crossings) {
  std::fill(p.centreRows, p.centreRows + h / 64 + 1, 0);
  const VerticalMatches matches = ScanVertical<Count>(p.columns, p.layout.columnStride, w, h, p.centreRows);
  if (matches.count >= 3) ScanHorizontal<Count>(p.rows, p.columns, p.centreRows, p.layout, w, h, crossings);
  return matches;
}

#if (defined(__x86_64__) || defined(__i386__)) && (defined(__GNUC__) || defined(__clang__))
#define QR_FINDER_DISPATCH 1
// Copies with everything inlined, compiled for processors with a popcount
// instruction, and with AVX2 (run tests) and BMI (lowest bits) as well;
// chosen at run time.
__attribute__((target("popcnt"), flatten)) VerticalMatches ScanBothPopcount(
    const Planes& p, std::int64_t w, std::int64_t h, std::vector<QrPoint>& crossings) {
  return ScanBoth<HardCount>(p, w, h, crossings);
}
__attribute__((target("popcnt,avx2,bmi"), flatten)) VerticalMatches ScanBothAvx2(
    const Planes& p, std::int64_t w, std::int64_t h, std::vector<QrPoint>& crossings) {
  return ScanBoth<HardCount>(p, w, h, crossings);
}
#endif

VerticalMatches ScanPlanes(const Planes& p, std::int64_t w, std::int64_t h, std::vector<QrPoint>& crossings,
                           bool portable) {
#if defined(QR_FINDER_DISPATCH)
  if (portable) return ScanBoth<SoftCount>(p, w, h, crossings);
  const QrIsa& isa = QrDispatchIsa();
  if (isa.avx2 && isa.popcnt && isa.bmi) return ScanBothAvx2(p, w, h, crossings);
  if (isa.popcnt) return ScanBothPopcount(p, w, h, crossings);
#else
  (void)portable;
#endif
  return ScanBoth<SoftCount>(p, w, h, crossings);
}

// Ranking by size, where the later-created of two equal clusters ranks
// higher: the indices of the three highest, highest first. Picked in one pass
// rather than sorted, so no buffer is needed per frame.
std::array<std::size_t, 3> LargestThree(const std::vector<FinderCluster>& clusters) {
  std::array<std::size_t, 3> top = {0, 0, 0};
  std::size_t found = 0;
  for (std::size_t i = 0; i < clusters.size(); ++i) {
    // Rank of i among the kept ones: it beats any with a count not above its own.
    std::size_t slot = std::min<std::size_t>(found, 3);
    while (slot > 0 && clusters[top[slot - 1]].count <= clusters[i].count) --slot;
    if (slot >= 3) continue;
    for (std::size_t k = 2; k > slot; --k) top[k] = top[k - 1];
    top[slot] = i;
    found = std::min<std::size_t>(found + 1, 3);
  }
  return top;
}

std::int64_t FloorHalf(std::int64_t d) { return d >= 0 ? d / 2 : -((1 - d) / 2); }

// Offset from (x, y) to the first light pixel in direction (dx, dy). When
// there is none the offset runs to just beyond the last pixel going right or
// up (w - x, h - y) but only to pixel 0 going left or down (x, y).
std::int64_t OffsetToLight(const std::uint8_t* picture, std::int64_t w, std::int64_t h,
                           std::int64_t x, std::int64_t y, int dx, int dy) {
  for (std::int64_t k = 1;; ++k) {
    const std::int64_t px = x + k * dx, py = y + k * dy;
    if (px < 0 || py < 0) return k - 1;
    if (px >= w || py >= h) return k;
    if (QrIsLightRun(picture[py * w + px])) return k;
  }
}

// Centre of a cluster moved to the middle of its dark run, first in x,
// then in y at the new x; widest dark run in maxWidth.
QrPoint CentreOfCluster(const std::uint8_t* picture, std::int64_t w, std::int64_t h,
                        const FinderCluster& c, std::int64_t& maxWidth) {
  std::int64_t cx = c.sumX / c.count, cy = c.sumY / c.count;
  std::int64_t right = 0, left = 0;
  if (!QrIsLightRun(picture[cy * w + cx])) {
    right = OffsetToLight(picture, w, h, cx, cy, 1, 0);
    left = OffsetToLight(picture, w, h, cx, cy, -1, 0);
  }
  cx += FloorHalf(right - left);
  maxWidth = std::max(maxWidth, right + left - 1);
  std::int64_t up = 0, down = 0;
  if (!QrIsLightRun(picture[cy * w + cx])) {
    up = OffsetToLight(picture, w, h, cx, cy, 0, 1);
    down = OffsetToLight(picture, w, h, cx, cy, 0, -1);
  }
  cy += FloorHalf(up - down);
  maxWidth = std::max(maxWidth, up + down - 1);
  return {static_cast<std::int32_t>(cx), static_cast<std::int32_t>(cy)};
}

// Truncated length of an integer vector.
std::int64_t Length(std::int64_t dx, std::int64_t dy) {
  return static_cast<std::int64_t>(std::sqrt(static_cast<double>(dx * dx + dy * dy)));
}
std::int64_t Distance(const QrPoint& a, const QrPoint& b) {
  return Length(std::int64_t{b.x} - a.x, std::int64_t{b.y} - a.y);
}

// The corner pattern is the one opposite the longest side; it is moved to p1.
void ChooseCorner(QrPoint& p1, QrPoint& p2, QrPoint& p3) {
  const std::int64_t d12 = Distance(p1, p2), d13 = Distance(p1, p3), d23 = Distance(p2, p3);
  if (d23 >= std::max(d12, d13)) return;
  if (d12 > d13)
    std::swap(p1, p3);
  else
    std::swap(p1, p2);
}

// Order the other two so that q2 - q1 is the quarter turn (-dy, dx) of
// q3 - q1, which with bottom-up rows puts q2 top-right.
void Orient(const QrPoint& p1, const QrPoint& p2, const QrPoint& p3, QrFinderResult& r) {
  const std::int64_t dx = std::int64_t{p2.x} - p1.x, dy = std::int64_t{p2.y} - p1.y;
  const std::int64_t e = Length(p3.x - (p1.x - dy), p3.y - (p1.y + dx));
  const std::int64_t limit = (Distance(p1, p3) + Distance(p2, p3)) / 4;
  r.q1 = p1;
  if (e < limit)
    r.q2 = p3, r.q3 = p2;
  else
    r.q2 = p2, r.q3 = p3;
}

}  // namespace

// Points come row by row, so a cluster whose last row lies s0 + 1 or more
// rows behind can take no more: only the others are tried, still in the
// order they were made.
void QrClusterCrossings(std::span<const QrPoint> crossings, std::int64_t s0, std::vector<FinderCluster>& clusters) {
  clusters.clear();
  std::array<std::uint16_t, kQrMaxFinderClusters> live;
  std::size_t liveCount = 0;
  std::int64_t row = -1;
  for (const QrPoint& p : crossings) {
    if (p.y != row) {
      // A new row: drop the clusters it has left behind.
      row = p.y;
      std::size_t kept = 0;
      for (std::size_t i = 0; i < liveCount; ++i)
        if (p.y < clusters[live[i]].maxY + s0 + 1) live[kept++] = live[i];
      liveCount = kept;
    }
    FinderCluster* found = nullptr;
    for (std::size_t i = 0; i < liveCount; ++i) {
      FinderCluster& c = clusters[live[i]];
      if (c.minX - s0 - 1 < p.x && p.x < c.maxX + s0 + 1) {
        found = &c;
        break;
      }
    }
    if (found != nullptr) {
      FinderCluster& c = *found;
      ++c.count;
      c.sumX += p.x, c.sumY += p.y;
      c.minX = std::min(c.minX, p.x), c.maxX = std::max(c.maxX, p.x);
      c.minY = std::min(c.minY, p.y), c.maxY = std::max(c.maxY, p.y);
    } else if (clusters.size() < kQrMaxFinderClusters) {
      live[liveCount++] = static_cast<std::uint16_t>(clusters.size());
      clusters.push_back({p.x, p.x, p.y, p.y, p.x, p.y, 1});
    } else {
      return;
    }
  }
}

namespace {

QrResult FindFinderPatterns(QrLocatorWorkspace& ws, std::int32_t width, std::int32_t height,
                            QrFinderResult& result, bool portable, bool pack) {
  const std::int64_t w = width, h = height, n = w * h;
  const QrBitPlaneLayout layout = QrFinderPlaneLayout(w, h);
  const std::size_t words = layout.words;
  if (width < 1 || height < 1 || ws.picture.size() < static_cast<std::size_t>(n) || ws.darkRows.size() < words ||
      ws.darkColumns.size() < words || ws.centreRows.size() < static_cast<std::size_t>(h / 64 + 1))
    return QR_ERR_MEMORY;  // a workspace not prepared for this picture
  const std::uint8_t* picture = ws.picture.data();
  const std::span<std::uint64_t> rows(ws.darkRows.data(), words), columns(ws.darkColumns.data(), words);
  if (pack) QrPackDarkPixels({picture, static_cast<std::size_t>(n)}, width, height, layout.rowStride, rows);
  QrTransposeBitPlane(rows, layout.rowStride, width, height, columns, layout.columnStride);
  ws.crossings.clear();
  VerticalMatches matches;
  try {
    matches = ScanPlanes({rows.data(), columns.data(), ws.centreRows.data(), layout}, w, h, ws.crossings, portable);
  } catch (const std::bad_alloc&) {
    return QR_ERR_MEMORY;
  }
  if (matches.count < 3) return QR_ERR_FINDER;
  const std::int64_t s0 = matches.sizeSum / (3 * matches.count);

  QrClusterCrossings(ws.crossings, s0, ws.clusters);
  if (ws.clusters.size() < 3) return QR_ERR_FINDER;

  const std::array<std::size_t, 3> top = LargestThree(ws.clusters);
  std::int64_t s0Width = -1;
  QrPoint p1 = CentreOfCluster(picture, w, h, ws.clusters[top[0]], s0Width);
  QrPoint p2 = CentreOfCluster(picture, w, h, ws.clusters[top[1]], s0Width);
  QrPoint p3 = CentreOfCluster(picture, w, h, ws.clusters[top[2]], s0Width);

  ChooseCorner(p1, p2, p3);
  // Pattern size scaled by the picture's shorter side over d12 (before
  // the orientation step); two centres on one pixel leave it undefined.
  const std::int64_t d12 = Distance(p1, p2);
  if (d12 == 0) return QR_ERR_FINDER;
  const float size = static_cast<float>(std::min(w, h)) / static_cast<float>(d12) *
                     static_cast<float>(s0Width);
  Orient(p1, p2, p3, result);
  result.size = static_cast<std::int64_t>(size);
  return QR_OK;
}

}  // namespace

QrResult QrFindFinderPatterns(QrLocatorWorkspace& ws, std::int32_t width, std::int32_t height,
                              QrFinderResult& result) {
  return FindFinderPatterns(ws, width, height, result, false, true);
}

QrResult QrFindFinderPatternsInDarkRows(QrLocatorWorkspace& ws, std::int32_t width, std::int32_t height,
                                        QrFinderResult& result) {
  return FindFinderPatterns(ws, width, height, result, false, false);
}

QrResult QrFindFinderPatternsPortable(QrLocatorWorkspace& ws, std::int32_t width, std::int32_t height,
                                      QrFinderResult& result) {
  return FindFinderPatterns(ws, width, height, result, true, true);
}

}  // namespace qr2d::engine
