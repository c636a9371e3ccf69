// SPDX-License-Identifier: Apache-2.0
#include "engine/locator/rectify.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstring>

#include "engine/isa.h"
#include "engine/locator/binarize.h"

#if (defined(__x86_64__) || defined(__i386__)) && (defined(__GNUC__) || defined(__clang__))
#include <immintrin.h>
#define QR_RECTIFY_AVX2 1
#endif

namespace qr2d::engine {

std::int64_t QrFixedPoint(float a) {
  // Coefficients this large map every canvas pixel far outside any picture;
  // saturating keeps the arithmetic defined (NaN too) without changing that.
  constexpr double kLimit = 1e12;
  double scaled = static_cast<double>(a) * 32768.0;
  if (!(std::fabs(scaled) < kLimit)) scaled = std::signbit(scaled) ? -kLimit : kLimit;
  if (a > 1e-7) {
    const auto q = static_cast<std::int64_t>(scaled + 0.5);
    return q == 32768 ? 32767 : q;
  }
  return static_cast<std::int64_t>(scaled - 0.5);
}

QrFixedAffine QrFixedAffineOf(const AffineMap& map) {
  return {QrFixedPoint(map.a[0]), QrFixedPoint(map.a[1]), QrFixedPoint(map.a[2]), QrFixedPoint(map.a[3]),
          // One whole pixel is carried in the start values.
          QrFixedPoint(map.a[4]) + 32768, QrFixedPoint(map.a[5]) + 32768};
}

QrMappedCanvas QrMapCanvas(std::span<const std::uint8_t> picture, std::int32_t w, std::int32_t h,
                           const AffineMap& map) {
  return {picture.data(), w, h, std::min(w, h), QrFixedAffineOf(map)};
}

namespace {

// Floor of a / b for b > 0.
std::int64_t FloorDiv(std::int64_t a, std::int64_t b) { return a >= 0 ? a / b : -((b - 1 - a) / b); }

// The canvas pixels u in [first, last) of one row.
struct PixelRange {
  std::int64_t first = 0;
  std::int64_t last = 0;
};

// The u in [0, m) whose position a + u q (17.15 fixed point) rounds down
// into 1 .. limit - 1, that is 32768 <= a + u q < 32768 limit. Solved once
// per row, so that the loop over the row needs no bounds checks.
PixelRange Inside(std::int64_t a, std::int64_t q, std::int64_t limit, std::int64_t m) {
  const std::int64_t lo = 32768, hi = limit * 32768;
  PixelRange r{0, m};
  if (q > 0) {
    r.first = -FloorDiv(a - lo, q);  // ceil((lo - a) / q)
    r.last = -FloorDiv(a - hi, q);   // ceil((hi - a) / q)
  } else if (q < 0) {
    r.first = FloorDiv(a - hi, -q) + 1;
    r.last = FloorDiv(a - lo, -q) + 1;
  } else if (a < lo || a >= hi) {
    r.last = 0;
  }
  r.first = std::clamp<std::int64_t>(r.first, 0, m);
  r.last = std::clamp<std::int64_t>(r.last, r.first, m);
  return r;
}

// The map in fixed point; row v starts at (x0 + v q1, y0 + v q3) and steps
// by (q0, q2) per canvas pixel.
using FixedMap = QrFixedAffine;

// One canvas row's pixels inside the picture, their first source position
// and the first source row they read.
struct RowSamples {
  std::int64_t first = 0, last = 0;
  std::int64_t xq = 0, yq = 0;
  std::int64_t yMin = 0;
};

RowSamples RowOf(const FixedMap& f, std::int64_t v, std::int64_t w, std::int64_t h, std::int64_t m) {
  const std::int64_t rowX = f.x0 + v * f.q1, rowY = f.y0 + v * f.q3;
  const PixelRange inX = Inside(rowX, f.q0, w, m), inY = Inside(rowY, f.q2, h, m);
  RowSamples r;
  r.first = std::max(inX.first, inY.first);
  r.last = std::max(r.first, std::min(inX.last, inY.last));
  r.xq = rowX + r.first * f.q0, r.yq = rowY + r.first * f.q2;
  // Positions are linear along the row: the extremes are at its ends.
  if (r.last > r.first) r.yMin = std::min(r.yq >> 15, (r.yq + (r.last - 1 - r.first) * f.q2) >> 15);
  return r;
}

// Canvas row v overwrites picture row v, and rows are written in order, so
// a row reading only picture rows below its own may read the picture itself;
// the others read the copy.
bool ReadsCopy(const RowSamples& r, std::int64_t v) { return r.last > r.first && r.yMin <= v; }

std::uint8_t Tone(std::uint8_t p) { return p > 200 ? kQrLight : kQrDark; }

void SampleRowPortable(const std::uint8_t* src, std::uint8_t* out, std::int64_t count, std::int64_t xq,
                       std::int64_t yq, std::int64_t q0, std::int64_t q2, std::int64_t w) {
  for (std::int64_t u = 0; u < count; ++u, xq += q0, yq += q2) out[u] = Tone(src[(yq >> 15) * w + (xq >> 15)]);
}

#if QR_RECTIFY_AVX2
// Eight pixels: positions in vector lanes, the bytes loaded one by one.
__attribute__((target("avx2"))) inline void SampleEightAvx2(const std::uint8_t* src, std::uint8_t* out, __m256i x,
                                                            __m256i y, __m256i width) {
  alignas(32) std::int32_t at[8];
  const __m256i row = _mm256_mullo_epi32(_mm256_srai_epi32(y, 15), width);
  _mm256_store_si256(reinterpret_cast<__m256i*>(at), _mm256_add_epi32(row, _mm256_srai_epi32(x, 15)));
  const __m128i bytes = _mm_setr_epi8(static_cast<char>(src[at[0]]), static_cast<char>(src[at[1]]),
                                      static_cast<char>(src[at[2]]), static_cast<char>(src[at[3]]),
                                      static_cast<char>(src[at[4]]), static_cast<char>(src[at[5]]),
                                      static_cast<char>(src[at[6]]), static_cast<char>(src[at[7]]), 0, 0, 0, 0, 0,
                                      0, 0, 0);
  const __m128i light = _mm_cmpgt_epi8(_mm_xor_si128(bytes, _mm_set1_epi8(-128)), _mm_set1_epi8(200 - 128));
  _mm_storel_epi64(reinterpret_cast<__m128i*>(out), light);
}

// The sixteen source bytes at lanes (x0, x1), (y0, y1) of 17.15 positions
// that lie within columns left .. left + 15 and rows low .. low + span,
// span < Rows, picked by byte shuffles out of one sixteen-byte window per
// row; a lane's index has its top bit set in the shuffles of the rows it
// does not read, which makes it zero there.
template <int Rows>
__attribute__((target("avx2"), always_inline)) inline __m128i PickSixteen(const std::uint8_t* src, std::int64_t w,
                                                                          __m256i x0, __m256i x1, __m256i y0,
                                                                          __m256i y1, std::int64_t left,
                                                                          std::int64_t low, std::int64_t span) {
  // Puts the column bytes, then the row bytes, of lanes 0..15 in order after
  // the two packs' interleaving.
  const __m256i order = _mm256_setr_epi32(0, 4, 1, 5, 2, 6, 3, 7);
  const __m128i top = _mm_set1_epi8(-128);
  // Columns and rows fit 16 bits; made relative to the windows there.
  const __m256i columns = _mm256_sub_epi16(_mm256_packs_epi32(_mm256_srai_epi32(x0, 15), _mm256_srai_epi32(x1, 15)),
                                           _mm256_set1_epi16(static_cast<std::int16_t>(left)));
  const __m256i rows = _mm256_sub_epi16(_mm256_packs_epi32(_mm256_srai_epi32(y0, 15), _mm256_srai_epi32(y1, 15)),
                                        _mm256_set1_epi16(static_cast<std::int16_t>(low)));
  const __m256i packed = _mm256_permutevar8x32_epi32(_mm256_packs_epi16(columns, rows), order);
  const __m128i column = _mm256_castsi256_si128(packed), row = _mm256_extracti128_si256(packed, 1);
  // A span of fewer rows repeats its last one, which no lane then reads.
  const std::uint8_t* const line0 = src + low * w + left;
  const std::uint8_t* const line1 = line0 + (span > 0 ? w : 0);
  const std::uint8_t* const lineLast = line0 + span * w;
  const __m128i pick0 = _mm_or_si128(column, _mm_andnot_si128(_mm_cmpeq_epi8(row, _mm_setzero_si128()), top));
  const __m128i pick1 = _mm_or_si128(column, _mm_andnot_si128(_mm_cmpeq_epi8(row, _mm_set1_epi8(1)), top));
  __m128i bytes = _mm_or_si128(_mm_shuffle_epi8(_mm_loadu_si128(reinterpret_cast<const __m128i*>(line0)), pick0),
                               _mm_shuffle_epi8(_mm_loadu_si128(reinterpret_cast<const __m128i*>(line1)), pick1));
  if constexpr (Rows == 5) {
    const std::uint8_t* const line2 = line0 + (span > 1 ? 2 * w : span * w);
    const std::uint8_t* const line3 = line0 + (span > 2 ? 3 * w : span * w);
    const __m128i pick2 = _mm_or_si128(column, _mm_andnot_si128(_mm_cmpeq_epi8(row, _mm_set1_epi8(2)), top));
    const __m128i pick3 = _mm_or_si128(column, _mm_andnot_si128(_mm_cmpeq_epi8(row, _mm_set1_epi8(3)), top));
    bytes = _mm_or_si128(
        bytes, _mm_or_si128(_mm_shuffle_epi8(_mm_loadu_si128(reinterpret_cast<const __m128i*>(line2)), pick2),
                            _mm_shuffle_epi8(_mm_loadu_si128(reinterpret_cast<const __m128i*>(line3)), pick3)));
  }
  const __m128i pickLast =
      _mm_or_si128(column, _mm_andnot_si128(_mm_cmpeq_epi8(row, _mm_set1_epi8(Rows - 1)), top));
  return _mm_or_si128(bytes, _mm_shuffle_epi8(_mm_loadu_si128(reinterpret_cast<const __m128i*>(lineLast)), pickLast));
}

// Sixteen pixels a time. Where their positions span at most sixteen columns
// and Rows neighbouring rows (a magnified, mildly turned symbol: nearly every
// stretch with three rows; a symbol turned by up to about thirty degrees
// needs five), they are picked by byte shuffles.
template <int Rows>
__attribute__((target("avx2"))) void SampleRowAvx2(const std::uint8_t* src, std::uint8_t* out, std::int64_t count,
                                                   std::int64_t xq, std::int64_t yq, std::int64_t q0,
                                                   std::int64_t q2, std::int64_t w) {
  const __m256i lowLanes = _mm256_setr_epi32(0, 1, 2, 3, 4, 5, 6, 7);
  const __m256i highLanes = _mm256_add_epi32(lowLanes, _mm256_set1_epi32(8));
  const __m256i stepX = _mm256_set1_epi32(static_cast<std::int32_t>(q0));
  const __m256i stepY = _mm256_set1_epi32(static_cast<std::int32_t>(q2));
  const __m256i xLow = _mm256_mullo_epi32(lowLanes, stepX), xHigh = _mm256_mullo_epi32(highLanes, stepX);
  const __m256i yLow = _mm256_mullo_epi32(lowLanes, stepY), yHigh = _mm256_mullo_epi32(highLanes, stepY);
  const __m256i width = _mm256_set1_epi32(static_cast<std::int32_t>(w));
  const __m128i top = _mm_set1_epi8(-128), threshold = _mm_set1_epi8(200 - 128);
  const __m256i stride = _mm256_set1_epi32(static_cast<std::int32_t>(16 * q0));
  const __m256i strideY = _mm256_set1_epi32(static_cast<std::int32_t>(16 * q2));
  // Steps under a pixel in x and fifteen steps in y within Rows - 1 pixels
  // keep every stretch within sixteen columns and Rows rows; then no stretch
  // is checked.
  constexpr std::int64_t kMaxStepY = (Rows - 1) * 32768 / 15;
  const bool everyStretch = w >= 16 && q0 >= -32768 && q0 <= 32768 && q2 >= -kMaxStepY && q2 <= kMaxStepY;
  __m256i x0 = _mm256_add_epi32(_mm256_set1_epi32(static_cast<std::int32_t>(xq)), xLow);
  __m256i x1 = _mm256_add_epi32(_mm256_set1_epi32(static_cast<std::int32_t>(xq)), xHigh);
  __m256i y0 = _mm256_add_epi32(_mm256_set1_epi32(static_cast<std::int32_t>(yq)), yLow);
  __m256i y1 = _mm256_add_epi32(_mm256_set1_epi32(static_cast<std::int32_t>(yq)), yHigh);
  std::int64_t u = 0;
  for (; u + 16 <= count; u += 16, xq += 16 * q0, yq += 16 * q2) {
    // The lanes of the next stretch; they may wrap beyond the row's last
    // one, whose lanes are never used.
    const __m256i nx0 = _mm256_add_epi32(x0, stride), nx1 = _mm256_add_epi32(x1, stride);
    const __m256i ny0 = _mm256_add_epi32(y0, strideY), ny1 = _mm256_add_epi32(y1, strideY);
    const std::int64_t xa = xq >> 15, xb = (xq + 15 * q0) >> 15;
    const std::int64_t ya = yq >> 15, yb = (yq + 15 * q2) >> 15;
    const std::int64_t low = std::min(ya, yb), span = ya + yb - 2 * low;
    if (!everyStretch && (w < 16 || xb - xa >= 16 || xa - xb >= 16 || span > Rows - 1)) {
      SampleEightAvx2(src, out + u, x0, y0, width);
      SampleEightAvx2(src, out + u + 8, x1, y1, width);
      x0 = nx0, x1 = nx1, y0 = ny0, y1 = ny1;
      continue;
    }
    // The windows stay inside their rows: every position lies within them.
    const std::int64_t left = std::min(std::min(xa, xb), w - 16);
    const __m128i bytes = PickSixteen<Rows>(src, w, x0, x1, y0, y1, left, low, span);
    x0 = nx0, x1 = nx1, y0 = ny0, y1 = ny1;
    _mm_storeu_si128(reinterpret_cast<__m128i*>(out + u), _mm_cmpgt_epi8(_mm_xor_si128(bytes, top), threshold));
  }
  if (u + 8 <= count) {
    SampleEightAvx2(src, out + u, x0, y0, width);
    u += 8, xq += 8 * q0, yq += 8 * q2;
  }
  SampleRowPortable(src, out + u, count - u, xq, yq, q0, q2, w);
}

// Sixteen canvas rows by sixteen pixels a time, for maps whose canvas
// columns walk along source rows (a quarter turn): sixteen pixels of one
// canvas column span at most sixteen columns and Rows rows when steps down
// the column are under a pixel in x and fifteen of them within Rows - 1
// pixels in y, so each column is picked by byte shuffles as a row's
// stretch is, and the sixteen columns are transposed into the rows. out is
// the band's first row at its first pixel, (xq, yq) that pixel's position;
// count is a multiple of sixteen, every position lies in the picture and
// w >= 16.
template <int Rows>
__attribute__((target("avx2"))) void SampleBandAvx2(const std::uint8_t* src, std::uint8_t* out, std::int64_t count,
                                                    std::int64_t xq, std::int64_t yq, const FixedMap& f,
                                                    std::int64_t w) {
  const __m256i lowLanes = _mm256_setr_epi32(0, 1, 2, 3, 4, 5, 6, 7);
  const __m256i highLanes = _mm256_add_epi32(lowLanes, _mm256_set1_epi32(8));
  const __m256i downX = _mm256_set1_epi32(static_cast<std::int32_t>(f.q1));
  const __m256i downY = _mm256_set1_epi32(static_cast<std::int32_t>(f.q3));
  const __m256i xLow = _mm256_mullo_epi32(lowLanes, downX), xHigh = _mm256_mullo_epi32(highLanes, downX);
  const __m256i yLow = _mm256_mullo_epi32(lowLanes, downY), yHigh = _mm256_mullo_epi32(highLanes, downY);
  const __m256i acrossX = _mm256_set1_epi32(static_cast<std::int32_t>(f.q0));
  const __m256i acrossY = _mm256_set1_epi32(static_cast<std::int32_t>(f.q2));
  const __m128i top = _mm_set1_epi8(-128), threshold = _mm_set1_epi8(200 - 128);
  __m256i x0 = _mm256_add_epi32(_mm256_set1_epi32(static_cast<std::int32_t>(xq)), xLow);
  __m256i x1 = _mm256_add_epi32(_mm256_set1_epi32(static_cast<std::int32_t>(xq)), xHigh);
  __m256i y0 = _mm256_add_epi32(_mm256_set1_epi32(static_cast<std::int32_t>(yq)), yLow);
  __m256i y1 = _mm256_add_epi32(_mm256_set1_epi32(static_cast<std::int32_t>(yq)), yHigh);
  for (std::int64_t u = 0; u < count; u += 16) {
    __m128i t[16];
    for (int j = 0; j < 16; ++j, xq += f.q0, yq += f.q2) {
      const std::int64_t xa = xq >> 15, xb = (xq + 15 * f.q1) >> 15;
      const std::int64_t ya = yq >> 15, yb = (yq + 15 * f.q3) >> 15;
      const std::int64_t low = std::min(ya, yb), span = ya + yb - 2 * low;
      t[j] = PickSixteen<Rows>(src, w, x0, x1, y0, y1, std::min(std::min(xa, xb), w - 16), low, span);
      x0 = _mm256_add_epi32(x0, acrossX), x1 = _mm256_add_epi32(x1, acrossX);
      y0 = _mm256_add_epi32(y0, acrossY), y1 = _mm256_add_epi32(y1, acrossY);
    }
    // Four rounds of interleaving halves transpose sixteen by sixteen bytes.
    for (int round = 0; round < 4; ++round) {
      __m128i n[16];
      for (int i = 0; i < 8; ++i) {
        n[2 * i] = _mm_unpacklo_epi8(t[i], t[i + 8]);
        n[2 * i + 1] = _mm_unpackhi_epi8(t[i], t[i + 8]);
      }
      for (int i = 0; i < 16; ++i) t[i] = n[i];
    }
    for (int k = 0; k < 16; ++k)
      _mm_storeu_si128(reinterpret_cast<__m128i*>(out + k * w + u),
                       _mm_cmpgt_epi8(_mm_xor_si128(t[k], top), threshold));
  }
}

bool UseAvx2(std::int64_t w, std::int64_t h, const FixedMap& f) {
  // Positions inside the picture fit 30 bits, sixteen steps 30.
  if (w >= 32768 || h >= 32768 || w < 2) return false;
  if (f.q0 <= -(1 << 26) || f.q0 >= (1 << 26) || f.q2 <= -(1 << 26) || f.q2 >= (1 << 26)) return false;
  return QrDispatchIsa().avx2;
}
#endif

#if QR_RECTIFY_AVX2
// Five rows where three hold too few stretches and some still span under
// six: fifteen steps in y of more than two rows and under five.
bool FiveRows(const FixedMap& f) {
  const std::int64_t stepY = f.q2 < 0 ? -f.q2 : f.q2;
  return stepY > 4369 && stepY <= 5 * 32768 / 15;
}
#endif

// Canvas pixels [from, to) of row v into out, all inside the picture src.
void SampleCanvasRow(const FixedMap& f, const std::uint8_t* src, std::uint8_t* out, std::int64_t v,
                     std::int64_t from, std::int64_t to, std::int64_t w, bool avx2, bool fiveRows) {
  const std::int64_t xq = f.x0 + v * f.q1 + from * f.q0, yq = f.y0 + v * f.q3 + from * f.q2;
#if QR_RECTIFY_AVX2
  if (avx2 && fiveRows)
    SampleRowAvx2<5>(src, out, to - from, xq, yq, f.q0, f.q2, w);
  else if (avx2)
    SampleRowAvx2<3>(src, out, to - from, xq, yq, f.q0, f.q2, w);
  else
#else
  (void)avx2, (void)fiveRows;
#endif
    SampleRowPortable(src, out, to - from, xq, yq, f.q0, f.q2, w);
}

void Rectify(std::span<std::uint8_t> picture, std::span<std::uint8_t> copy, std::int32_t width,
             std::int32_t height, const AffineMap& map, bool vector) {
  const std::int64_t w = width, h = height, m = std::min(w, h);
  const FixedMap f = QrFixedAffineOf(map);
  std::uint8_t* const pic = picture.data();

  // The source pixels that rows reading the copy need, copied once. Bounded
  // from the whole canvas rows, whose positions take no division: a row's
  // pixels inside the picture read within its whole row's extent, so the
  // rows reading the copy are among those whose whole extent starts at or
  // above their own row.
  std::int64_t xMin = w, xMax = -1, yMin = h, yMax = -1;
  for (std::int64_t v = 0; v < m; ++v) {
    const std::int64_t rowX = f.x0 + v * f.q1, rowY = f.y0 + v * f.q3;
    const std::int64_t xa = rowX >> 15, xb = (rowX + (m - 1) * f.q0) >> 15;
    const std::int64_t ya = rowY >> 15, yb = (rowY + (m - 1) * f.q2) >> 15;
    const std::int64_t x0 = std::max<std::int64_t>(std::min(xa, xb), 1), x1 = std::min(std::max(xa, xb), w - 1);
    const std::int64_t y0 = std::max<std::int64_t>(std::min(ya, yb), 1), y1 = std::min(std::max(ya, yb), h - 1);
    if (x0 > x1 || y0 > y1 || std::min(ya, yb) > v) continue;
    xMin = std::min(xMin, x0), xMax = std::max(xMax, x1);
    yMin = std::min(yMin, y0), yMax = std::max(yMax, y1);
  }
  for (std::int64_t y = yMin; y <= yMax; ++y)
    std::memcpy(copy.data() + y * w + xMin, pic + y * w + xMin, static_cast<std::size_t>(xMax - xMin + 1));

#if QR_RECTIFY_AVX2
  const bool avx2 = vector && UseAvx2(w, h, f);
  const bool fiveRows = FiveRows(f);
  const std::int64_t stepY = f.q2 < 0 ? -f.q2 : f.q2;
  // Bands where every canvas column's stretch can be shuffled and rows'
  // stretches sometimes cannot.
  const std::int64_t downY = f.q3 < 0 ? -f.q3 : f.q3;
  const bool fiveBandRows = downY > 4369;
  const bool bands = avx2 && w >= 16 && f.q1 >= -32768 && f.q1 <= 32768 && downY <= 8738 &&
                     !(f.q0 >= -32768 && f.q0 <= 32768 && stepY <= 8738);
#else
  (void)vector;
  const bool avx2 = false, fiveRows = false;
#endif
  // Canvas pixels [from, to) of row v, all inside the picture.
  const auto sampleRow = [&](std::int64_t v, const std::uint8_t* src, std::int64_t from, std::int64_t to) {
    SampleCanvasRow(f, src, pic + v * w + from, v, from, to, w, avx2, fiveRows);
  };
  for (std::int64_t v = 0; v < m;) {
#if QR_RECTIFY_AVX2
    if (bands && v + 16 <= m) {
      // Sixteen rows together when they all read one source that the band's
      // own writes cannot reach: the copy, or picture rows below the band.
      RowSamples r[16];
      std::int64_t from = 0, to = m;
      int copies = 0, below = 0;
      for (int k = 0; k < 16; ++k) {
        r[k] = RowOf(f, v + k, w, h, m);
        from = std::max(from, r[k].first), to = std::min(to, r[k].last);
        copies += ReadsCopy(r[k], v + k) ? 1 : 0;
        below += r[k].last > r[k].first && r[k].yMin >= v + 16 ? 1 : 0;
      }
      const std::int64_t tiles = to > from ? (to - from) / 16 : 0;
      if (tiles > 0 && (copies == 16 || below == 16)) {
        const std::uint8_t* src = copies == 16 ? copy.data() : pic;
        std::uint8_t* const out = pic + v * w + from;
        const std::int64_t xq = f.x0 + v * f.q1 + from * f.q0, yq = f.y0 + v * f.q3 + from * f.q2;
        if (fiveBandRows)
          SampleBandAvx2<5>(src, out, 16 * tiles, xq, yq, f, w);
        else
          SampleBandAvx2<3>(src, out, 16 * tiles, xq, yq, f, w);
        for (int k = 0; k < 16; ++k) {
          std::uint8_t* out = pic + (v + k) * w;
          std::memset(out, kQrLight, static_cast<std::size_t>(r[k].first));
          sampleRow(v + k, src, r[k].first, from);
          sampleRow(v + k, src, from + 16 * tiles, r[k].last);
          std::memset(out + r[k].last, kQrLight, static_cast<std::size_t>(w - r[k].last));
        }
        v += 16;
        continue;
      }
    }
#endif
    const RowSamples r = RowOf(f, v, w, h, m);
    const std::uint8_t* src = ReadsCopy(r, v) ? copy.data() : pic;
    std::uint8_t* out = pic + v * w;
    std::memset(out, kQrLight, static_cast<std::size_t>(r.first));
    sampleRow(v, src, r.first, r.last);
    std::memset(out + r.last, kQrLight, static_cast<std::size_t>(w - r.last));
    ++v;
  }
  // Rows below the canvas last: rows above may have read them.
  std::memset(pic + m * w, kQrLight, static_cast<std::size_t>((h - m) * w));
}

}  // namespace

void QrRectifyPicture(std::span<std::uint8_t> picture, std::span<std::uint8_t> copy, std::int32_t w,
                      std::int32_t h, const AffineMap& map) {
  Rectify(picture, copy, w, h, map, true);
}

void QrRectifyWindow(const QrMappedCanvas& canvas, std::int64_t col0, std::int64_t row0, std::int64_t cols,
                     std::int64_t rows, std::span<std::uint8_t> window) {
  const std::int64_t w = canvas.w, h = canvas.h, m = canvas.side;
  const FixedMap& f = canvas.f;
#if QR_RECTIFY_AVX2
  const bool avx2 = UseAvx2(w, h, f), fiveRows = FiveRows(f);
#else
  const bool avx2 = false, fiveRows = false;
#endif
  for (std::int64_t r = 0; r < rows; ++r) {
    std::uint8_t* out = window.data() + r * cols;
    const std::int64_t v = row0 + r;
    // The window's columns [from, to) that lie inside the picture; the rest is light.
    std::int64_t from = col0, to = col0;
    if (v >= 0 && v < m) {
      const RowSamples inside = RowOf(f, v, w, h, m);
      from = std::clamp(inside.first, col0, col0 + cols), to = std::clamp(inside.last, from, col0 + cols);
    }
    std::fill(out, out + (from - col0), kQrLight);
    if (from < to) SampleCanvasRow(f, canvas.picture, out + (from - col0), v, from, to, w, avx2, fiveRows);
    std::fill(out + (to - col0), out + cols, kQrLight);
  }
}

void QrRectifyPicturePortable(std::span<std::uint8_t> picture, std::span<std::uint8_t> copy, std::int32_t w,
                              std::int32_t h, const AffineMap& map) {
  Rectify(picture, copy, w, h, map, false);
}

}  // namespace qr2d::engine
