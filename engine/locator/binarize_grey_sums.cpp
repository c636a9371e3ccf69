// SPDX-License-Identifier: Apache-2.0
#include "engine/locator/binarize_grey_sums.h"

#include <cstddef>
#include <cstring>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif
#if defined(__x86_64__) || defined(__i386__)
#include <immintrin.h>
#define QR_GREY_SUMS_AVX2 1
#endif

namespace qr2d::engine {

namespace {

// Vectors counted in byte lanes before the lanes are added up: a lane
// counts at most one level a vector.
constexpr std::size_t kLaneLimit = 255;

// kTotals: also the count and sum of all levels, which the threshold
// iteration knows after its first sums.
template <bool kTotals>
void AddScalar(const std::uint8_t* grey, std::size_t n, int threshold, QrGreySums& sums) {
  for (std::size_t i = 0; i < n; ++i) {
    const bool below = grey[i] <= threshold;
    sums.countBelow += below;
    sums.sumBelow += below ? grey[i] : 0;
    if constexpr (kTotals) sums.sum += grey[i];
  }
  if constexpr (kTotals) sums.count += static_cast<std::int64_t>(n);
}

#if defined(__SSE2__)

std::int64_t Total(__m128i v) {
  alignas(16) std::int64_t lanes[2];
  _mm_store_si128(reinterpret_cast<__m128i*>(lanes), v);
  return lanes[0] + lanes[1];
}

// Returns how many levels it took, a multiple of 16.
template <bool kTotals>
std::size_t AddSse2(const std::uint8_t* grey, std::size_t n, int threshold, QrGreySums& sums) {
  // Unsigned compare as a signed one, both sides offset by 128.
  const __m128i offset = _mm_set1_epi8(static_cast<char>(0x80));
  const __m128i limit = _mm_set1_epi8(static_cast<char>(threshold ^ 0x80));
  const __m128i zero = _mm_setzero_si128();
  __m128i above = zero, sumBelow = zero, sum = zero;
  std::size_t i = 0;
  while (i + 16 <= n) {
    __m128i lanes = zero;  // levels above the threshold, per byte lane
    for (std::size_t k = 0; k < kLaneLimit && i + 16 <= n; ++k, i += 16) {
      const __m128i g = _mm_loadu_si128(reinterpret_cast<const __m128i*>(grey + i));
      const __m128i high = _mm_cmpgt_epi8(_mm_xor_si128(g, offset), limit);
      lanes = _mm_sub_epi8(lanes, high);
      sumBelow = _mm_add_epi64(sumBelow, _mm_sad_epu8(_mm_andnot_si128(high, g), zero));
      if constexpr (kTotals) sum = _mm_add_epi64(sum, _mm_sad_epu8(g, zero));
    }
    above = _mm_add_epi64(above, _mm_sad_epu8(lanes, zero));
  }
  if constexpr (kTotals) sums.count += static_cast<std::int64_t>(i), sums.sum += Total(sum);
  sums.countBelow += static_cast<std::int64_t>(i) - Total(above);
  sums.sumBelow += Total(sumBelow);
  return i;
}

#endif  // __SSE2__

#ifdef QR_GREY_SUMS_AVX2

__attribute__((target("avx2"))) std::int64_t Total(__m256i v) {
  alignas(32) std::int64_t lanes[4];
  _mm256_store_si256(reinterpret_cast<__m256i*>(lanes), v);
  return lanes[0] + lanes[1] + lanes[2] + lanes[3];
}

__attribute__((target("avx2"))) std::size_t AddAvx2(const std::uint8_t* grey, std::size_t n, int threshold,
                                                    QrGreySums& sums) {
  const __m256i offset = _mm256_set1_epi8(static_cast<char>(0x80));
  const __m256i limit = _mm256_set1_epi8(static_cast<char>(threshold ^ 0x80));
  const __m256i zero = _mm256_setzero_si256();
  __m256i above = zero, sumBelow = zero, sum = zero;
  std::size_t i = 0;
  while (i + 32 <= n) {
    __m256i lanes = zero;
    for (std::size_t k = 0; k < kLaneLimit && i + 32 <= n; ++k, i += 32) {
      const __m256i g = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(grey + i));
      const __m256i high = _mm256_cmpgt_epi8(_mm256_xor_si256(g, offset), limit);
      lanes = _mm256_sub_epi8(lanes, high);
      sumBelow = _mm256_add_epi64(sumBelow, _mm256_sad_epu8(_mm256_andnot_si256(high, g), zero));
      sum = _mm256_add_epi64(sum, _mm256_sad_epu8(g, zero));
    }
    above = _mm256_add_epi64(above, _mm256_sad_epu8(lanes, zero));
  }
  sums.count += static_cast<std::int64_t>(i);
  sums.countBelow += static_cast<std::int64_t>(i) - Total(above);
  sums.sumBelow += Total(sumBelow);
  sums.sum += Total(sum);
  return i;
}

// The levels at or below the threshold only, 64 a step: a level
// clipped to the threshold is itself where it lies at or below it, and the
// clipped levels add up to the sum below plus the threshold for each level
// above.
__attribute__((target("avx2"))) std::size_t AddBelowAvx2(const std::uint8_t* grey, std::size_t n, int threshold,
                                                         QrGreySums& sums) {
  const __m256i top = _mm256_set1_epi8(static_cast<char>(threshold));
  const __m256i zero = _mm256_setzero_si256();
  __m256i below = zero, clipped = zero;
  std::size_t i = 0;
  while (i + 64 <= n) {
    __m256i lanes = zero;  // levels at or below, per byte lane: at most two a step
    for (std::size_t k = 0; k < kLaneLimit / 2 && i + 64 <= n; ++k, i += 64) {
      const __m256i a = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(grey + i));
      const __m256i b = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(grey + i + 32));
      const __m256i ca = _mm256_min_epu8(a, top), cb = _mm256_min_epu8(b, top);
      lanes = _mm256_sub_epi8(_mm256_sub_epi8(lanes, _mm256_cmpeq_epi8(ca, a)), _mm256_cmpeq_epi8(cb, b));
      clipped = _mm256_add_epi64(clipped, _mm256_add_epi64(_mm256_sad_epu8(ca, zero), _mm256_sad_epu8(cb, zero)));
    }
    below = _mm256_add_epi64(below, _mm256_sad_epu8(lanes, zero));
  }
  const std::int64_t countBelow = Total(below);
  sums.countBelow += countBelow;
  sums.sumBelow += Total(clipped) - std::int64_t{threshold} * (static_cast<std::int64_t>(i) - countBelow);
  return i;
}

#endif  // QR_GREY_SUMS_AVX2

// Eight partial tables keep runs of near-equal levels from waiting on each
// other's counters; 32-bit counts halve the tables' cache footprint.
struct PartialHistograms {
  std::array<std::array<std::uint32_t, 256>, 8> t{};

  void Count(const std::uint8_t* grey, std::size_t n) {
    std::size_t i = 0;
    for (; i + 8 <= n; i += 8) {
      std::uint64_t v;
      std::memcpy(&v, grey + i, 8);
      ++t[0][v & 255];
      ++t[1][(v >> 8) & 255];
      ++t[2][(v >> 16) & 255];
      ++t[3][(v >> 24) & 255];
      ++t[4][(v >> 32) & 255];
      ++t[5][(v >> 40) & 255];
      ++t[6][(v >> 48) & 255];
      ++t[7][v >> 56];
    }
    for (; i < n; ++i) ++t[0][grey[i]];
  }

  void AddTo(std::array<std::int64_t, 256>& histogram) {
    for (int g = 0; g < 256; ++g) {
      std::int64_t sum = 0;
      for (auto& table : t) {
        sum += table[g];
        table[g] = 0;
      }
      histogram[g] += sum;
    }
  }
};

template <bool kTotals>
void AddSums(QrSimdPath path, std::span<const std::uint8_t> grey, int threshold, QrGreySums& sums) {
  std::size_t done = 0;
#ifdef QR_GREY_SUMS_AVX2
  if (path == QrSimdPath::kAvx2)
    done = kTotals ? AddAvx2(grey.data(), grey.size(), threshold, sums)
                   : AddBelowAvx2(grey.data(), grey.size(), threshold, sums);
#else
  (void)path;
#endif
#if defined(__SSE2__)
  done += AddSse2<kTotals>(grey.data() + done, grey.size() - done, threshold, sums);
#endif
  AddScalar<kTotals>(grey.data() + done, grey.size() - done, threshold, sums);
}

}  // namespace

void QrAddGreySums(QrSimdPath path, std::span<const std::uint8_t> grey, int threshold, QrGreySums& sums) {
  AddSums<true>(path, grey, threshold, sums);
}

void QrAddGreySumsBelow(QrSimdPath path, std::span<const std::uint8_t> grey, int threshold, QrGreySums& sums) {
  AddSums<false>(path, grey, threshold, sums);
}

void QrGreyHistogram(std::span<const std::uint8_t> grey, std::array<std::int64_t, 256>& histogram) {
  histogram.fill(0);
  PartialHistograms partial;
  // Flushed before a 32-bit count can overflow.
  constexpr std::size_t kFlush = std::size_t{1} << 31;
  for (std::size_t start = 0; start < grey.size(); start += kFlush) {
    const std::size_t n = grey.size() - start < kFlush ? grey.size() - start : kFlush;
    partial.Count(grey.data() + start, n);
    partial.AddTo(histogram);
  }
}

}  // namespace qr2d::engine
