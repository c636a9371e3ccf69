// SPDX-License-Identifier: Apache-2.0
// Template search for an alignment pattern's centre over a summed-area table
// of light pixels.
#include <algorithm>
#include <cstddef>
#include <limits>

#include "engine/isa.h"
#include "engine/locator/alignment.h"

#if defined(__SSE2__)
#include <emmintrin.h>
#endif
#if (defined(__x86_64__) || defined(__i386__)) && (defined(__GNUC__) || defined(__clang__))
#include <immintrin.h>
#define QR_REFINE_AVX2 1
#endif

namespace qr2d::engine {

namespace {

#if QR_REFINE_AVX2
bool HasAvx2() { return QrDispatchIsa().avx2; }

// Thirty-two pixels of a table row at a time from window column c on, as in
// TableRow; returns the first column left over.
template <bool kAbove>
__attribute__((target("avx2"))) std::int64_t TableRowAvx2(std::int32_t* row, const std::int32_t* above,
                                                          const std::uint8_t* canvasRow, std::int64_t col0,
                                                          std::int64_t c, std::int64_t inLast, std::int32_t& sum) {
  const __m256i zero = _mm256_setzero_si256(), one = _mm256_set1_epi8(1), last = _mm256_set1_epi8(15);
  for (; c + 32 <= inLast; c += 32) {
    const __m256i pixels = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(canvasRow + (col0 + c)));
    __m256i p = _mm256_andnot_si256(_mm256_cmpeq_epi8(pixels, zero), one);
    p = _mm256_add_epi8(p, _mm256_slli_si256(p, 1));  // the shifts stay within each half
    p = _mm256_add_epi8(p, _mm256_slli_si256(p, 2));
    p = _mm256_add_epi8(p, _mm256_slli_si256(p, 4));
    p = _mm256_add_epi8(p, _mm256_slli_si256(p, 8));
    // The upper half adds the lower half's total.
    p = _mm256_add_epi8(p, _mm256_permute2x128_si256(_mm256_shuffle_epi8(p, last), p, 0x08));
    const __m256i base = _mm256_set1_epi32(sum);
    const __m128i low = _mm256_castsi256_si128(p), high = _mm256_extracti128_si256(p, 1);
    const __m256i eighth[4] = {_mm256_cvtepu8_epi32(low), _mm256_cvtepu8_epi32(_mm_srli_si128(low, 8)),
                               _mm256_cvtepu8_epi32(high), _mm256_cvtepu8_epi32(_mm_srli_si128(high, 8))};
    for (int k = 0; k < 4; ++k) {
      __m256i q = _mm256_add_epi32(eighth[k], base);
      if (kAbove) q = _mm256_add_epi32(q, _mm256_loadu_si256(reinterpret_cast<const __m256i*>(above + c + 8 * k)));
      _mm256_storeu_si256(reinterpret_cast<__m256i*>(row + c + 8 * k), q);
    }
    sum += _mm_extract_epi8(high, 15);
  }
  return c;
}
#endif

std::int64_t FloorDiv(std::int64_t a, std::int64_t b) {
  const std::int64_t q = a / b;
  return (a % b != 0 && (a < 0) != (b < 0)) ? q - 1 : q;
}

// One window row of the table: entry c is the row's light pixels in columns
// 0..c plus the entry above (when there is a row above). canvasRow is the canvas
// row (nullptr for a row beyond the canvas), window column c lying at its
// column col0 + c; the window is over the canvas in columns [inFirst, inLast).
template <bool kAbove>
void TableRow(std::int32_t* row, const std::int32_t* above, const std::uint8_t* canvasRow, std::int64_t col0,
              std::int64_t inFirst, std::int64_t inLast, std::int64_t side, bool avx2) {
  auto plus = [&](std::int64_t c) { return kAbove ? above[c] : 0; };
  std::int32_t sum = 0;
  std::int64_t c = 0;
  if (canvasRow != nullptr) {
    for (; c < inFirst; ++c) row[c] = ++sum + plus(c);
#if QR_REFINE_AVX2
    if (avx2) c = TableRowAvx2<kAbove>(row, above, canvasRow, col0, c, inLast, sum);
#else
    (void)avx2;
#endif
#if defined(__SSE2__)
    // Sixteen pixels at a time: their light flags summed up in bytes by
    // doubling shifts, then widened and added to the running count.
    const __m128i zero = _mm_setzero_si128(), one = _mm_set1_epi8(1);
    for (; c + 16 <= inLast; c += 16) {
      const __m128i pixels = _mm_loadu_si128(reinterpret_cast<const __m128i*>(canvasRow + (col0 + c)));
      __m128i p = _mm_andnot_si128(_mm_cmpeq_epi8(pixels, zero), one);
      p = _mm_add_epi8(p, _mm_slli_si128(p, 1));
      p = _mm_add_epi8(p, _mm_slli_si128(p, 2));
      p = _mm_add_epi8(p, _mm_slli_si128(p, 4));
      p = _mm_add_epi8(p, _mm_slli_si128(p, 8));
      const __m128i base = _mm_set1_epi32(sum);
      const __m128i low = _mm_unpacklo_epi8(p, zero), high = _mm_unpackhi_epi8(p, zero);
      const __m128i quarter[4] = {_mm_unpacklo_epi16(low, zero), _mm_unpackhi_epi16(low, zero),
                                  _mm_unpacklo_epi16(high, zero), _mm_unpackhi_epi16(high, zero)};
      for (int k = 0; k < 4; ++k) {
        __m128i q = _mm_add_epi32(quarter[k], base);
        if (kAbove) q = _mm_add_epi32(q, _mm_loadu_si128(reinterpret_cast<const __m128i*>(above + c + 4 * k)));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(row + c + 4 * k), q);
      }
      sum += _mm_extract_epi16(high, 7);
    }
#endif
    for (; c < inLast; ++c) row[c] = (sum += canvasRow[col0 + c] != 0 ? 1 : 0) + plus(c);
  }
  for (; c < side; ++c) row[c] = ++sum + plus(c);
}

// Entry (r, c) of counts counts the light pixels of window rows 0..r and
// columns 0..c, the window's (0, 0) lying at canvas (col0, row0). Pixels
// beyond the canvas are light.
void BuildLightTable(const QrCanvasView& canvas, std::int32_t* counts, std::int64_t side, std::int64_t col0,
                     std::int64_t row0, bool avx2) {
  // The window columns over the canvas: [inFirst, inLast).
  const std::int64_t inFirst = std::clamp<std::int64_t>(-col0, 0, side);
  const std::int64_t inLast = std::clamp<std::int64_t>(canvas.width - col0, inFirst, side);
  for (std::int64_t r = 0; r < side; ++r) {
    const std::int64_t y = row0 + r;
    const std::uint8_t* line = y >= 0 && y < canvas.height ? canvas.pixels.data() + y * canvas.width : nullptr;
    std::int32_t* row = counts + r * side;
    if (r == 0)
      TableRow<false>(row, nullptr, line, col0, inFirst, inLast, side, avx2);
    else
      TableRow<true>(row, row - side, line, col0, inFirst, inLast, side, avx2);
  }
}

// Candidates are scored a stretch of a row at a time.
constexpr std::int64_t kStretch = 64;

// Where in the table a stretch's scores come from, for the boxes of radius
// 3/2 s, s/2 and 5/2 s in turn: each box's bottom and top rows (the spare
// row above it) at its right and left columns (the spare column), as offsets
// of the stretch's first candidate.
struct StretchTaps {
  std::int64_t at[12];
};

// Scores of the stretch's n candidates; returns the best of them.
[[gnu::always_inline]] inline std::int32_t ScoreStretchOf(const std::int32_t* table, const StretchTaps& t,
                                                          std::int64_t n, std::int32_t* __restrict score) {
  const std::int32_t *a0 = table + t.at[0], *a1 = table + t.at[1], *a2 = table + t.at[2], *a3 = table + t.at[3];
  const std::int32_t *b0 = table + t.at[4], *b1 = table + t.at[5], *b2 = table + t.at[6], *b3 = table + t.at[7];
  const std::int32_t *c0 = table + t.at[8], *c1 = table + t.at[9], *c2 = table + t.at[10], *c3 = table + t.at[11];
  std::int32_t top = std::numeric_limits<std::int32_t>::min();
  for (std::int64_t i = 0; i < n; ++i) {
    const std::int32_t le = (a0[i] - a1[i]) - (a2[i] - a3[i]);
    const std::int32_t lf = (b0[i] - b1[i]) - (b2[i] - b3[i]);
    const std::int32_t lg = (c0[i] - c1[i]) - (c2[i] - c3[i]);
    score[i] = 2 * le - 2 * lf - lg;
    top = std::max(top, score[i]);
  }
  return top;
}

std::int32_t ScoreStretch(const std::int32_t* table, const StretchTaps& t, std::int64_t n, std::int32_t* score) {
  return ScoreStretchOf(table, t, n, score);
}

#if QR_REFINE_AVX2
// The same loop in eight lanes.
__attribute__((target("avx2"))) std::int32_t ScoreStretchAvx2(const std::int32_t* table, const StretchTaps& t,
                                                              std::int64_t n, std::int32_t* score) {
  return ScoreStretchOf(table, t, n, score);
}
#endif

}  // namespace

// Score 2 Light(3/2 s) - 2 Light(s/2) - Light(5/2 s): the light ring between the
// 1- and 3-module boxes against the light centre and the light outer ring;
// the new centre is the mean of all best candidates, rounded to the nearest
// pixel (rounding down pulled every centre half a pixel left and down). Light(r)
// around candidate (X, Y) covers rows Y - r .. Y + r - 1 and columns
// X - r + 1 .. X + r. For a candidate row the box counts are differences of
// two table rows (the band of the box's rows), taken at the box's two edges.
void QrRefineAlignmentCentre(const QrCanvasView& canvas, std::span<std::int32_t> counts,
                             std::int32_t& x, std::int32_t& y, std::int32_t s) {
  if (s <= 0) return;
  const std::int64_t e = 3 * s / 2, f = s / 2, r5 = 5 * s / 2;
  const std::int64_t side = QrAlignmentWindowSide(s);
  const std::int64_t col0 = x - 3 * s - r5, row0 = y - 3 * s - r5;
  std::int32_t* const table = counts.data();
#if QR_REFINE_AVX2
  const bool avx2 = HasAvx2();
#else
  const bool avx2 = false;
#endif
  BuildLightTable(canvas, table, side, col0, row0, avx2);

  const std::int64_t firstX = x - 3 * s, candidates = 6 * std::int64_t{s};
  std::int64_t best = std::numeric_limits<std::int64_t>::min();
  std::int64_t sumX = 0, sumY = 0, ties = 0;
  std::int32_t score[kStretch];
  for (std::int64_t Y = y - 3 * s + 1; Y <= y + 3 * s; ++Y) {
    // The window holds one spare row and column before every box.
    auto band = [&](std::int64_t r, std::int64_t& top, std::int64_t& bottom) {
      top = (Y - r - 1 - row0) * side, bottom = (Y + r - 1 - row0) * side;
    };
    std::int64_t eTop, eBottom, fTop, fBottom, gTop, gBottom;
    band(e, eTop, eBottom), band(f, fTop, fBottom), band(r5, gTop, gBottom);
    for (std::int64_t begin = 0; begin < candidates; begin += kStretch) {
      const std::int64_t n = std::min(kStretch, candidates - begin);
      const std::int64_t c = firstX + begin - col0;  // window column of the stretch's first candidate
      auto box = [&](std::int64_t r, std::int64_t topRow, std::int64_t bottomRow, std::int64_t* at) {
        at[0] = bottomRow + c + r, at[1] = topRow + c + r, at[2] = bottomRow + c - r, at[3] = topRow + c - r;
      };
      StretchTaps taps;
      box(e, eTop, eBottom, taps.at), box(f, fTop, fBottom, taps.at + 4), box(r5, gTop, gBottom, taps.at + 8);
#if QR_REFINE_AVX2
      const std::int32_t top = avx2 ? ScoreStretchAvx2(table, taps, n, score) : ScoreStretch(table, taps, n, score);
#else
      const std::int32_t top = ScoreStretch(table, taps, n, score);
#endif
      if (top < best) continue;
      if (top > best) best = top, sumX = 0, sumY = 0, ties = 0;
      std::int32_t count = 0, columns = 0;  // at most kStretch ties, their offsets below kStretch^2
      for (std::int32_t i = 0; i < static_cast<std::int32_t>(n); ++i) {
        const std::int32_t tie = score[i] == top ? 1 : 0;
        count += tie, columns += tie * i;
      }
      sumX += count * (firstX + begin) + columns, sumY += count * Y, ties += count;
    }
  }
  x = static_cast<std::int32_t>(FloorDiv(2 * sumX + ties, 2 * ties));
  y = static_cast<std::int32_t>(FloorDiv(2 * sumY + ties, 2 * ties));
}

void QrRefineAlignmentCentre(const QrMappedCanvas& canvas, std::span<std::int32_t> counts,
                             std::span<std::uint8_t> window, std::int32_t& x, std::int32_t& y, std::int32_t s) {
  if (s <= 0) return;
  // The window the search reads, made alone and searched as a canvas of its
  // own; beyond the canvas it is light, as the search takes it.
  const std::int64_t side = QrAlignmentWindowSide(s), r5 = 5 * s / 2;
  const std::int64_t col0 = x - 3 * s - r5, row0 = y - 3 * s - r5;
  QrRectifyWindow(canvas, col0, row0, side, side, window);
  const QrCanvasView view{window.first(static_cast<std::size_t>(side * side)), static_cast<std::int32_t>(side),
                          static_cast<std::int32_t>(side)};
  std::int32_t wx = static_cast<std::int32_t>(x - col0), wy = static_cast<std::int32_t>(y - row0);
  QrRefineAlignmentCentre(view, counts, wx, wy, s);
  x = static_cast<std::int32_t>(wx + col0), y = static_cast<std::int32_t>(wy + row0);
}

}  // namespace qr2d::engine
