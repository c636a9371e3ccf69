// SPDX-License-Identifier: Apache-2.0
#include "engine/locator/binarize_grey.h"

#include <cstddef>

#include "engine/locator/binarize.h"

#if defined(__x86_64__) || defined(__i386__)
#include <immintrin.h>
#define QR_GREY_X86 1
#endif

namespace qr2d::engine {

namespace {

// Pixels converted before they are summed: the grey bytes are still in the
// first-level cache when the sums read them.
constexpr std::size_t kChunk = 2048;

// The weights of the first and the third byte of a pixel (the second's is
// 19235 either way).
struct OuterWeights {
  int first, third;
};

OuterWeights WeightsOf(QrGreyWeights weights) {
  return weights == QrGreyWeights::kLuma ? OuterWeights{3735, 9798} : OuterWeights{9798, 3735};
}

void GreyScalar(const std::uint8_t* bgr, std::uint8_t* grey, std::size_t n, OuterWeights w) {
  for (std::size_t i = 0; i < n; ++i)
    grey[i] = static_cast<std::uint8_t>((w.first * bgr[3 * i] + 19235 * bgr[3 * i + 1] + w.third * bgr[3 * i + 2]) >> 15);
}

#ifdef QR_GREY_X86

// Four pixels from the first 12 of 16 loaded bytes: the first two bytes of
// each pixel as a pair of 16-bit words and the third beside a zero word, so
// that one multiply-add per pair gives 9798 b0 + 19235 b1 and 3735 b2 in
// 32 bits (the sum needs 24).
#define QR_GREY_SHUFFLES(w)                                                                               \
  const __m128i pairs = _mm_setr_epi8(0, -1, 1, -1, 3, -1, 4, -1, 6, -1, 7, -1, 9, -1, 10, -1);          \
  const __m128i thirds = _mm_setr_epi8(2, -1, -1, -1, 5, -1, -1, -1, 8, -1, -1, -1, 11, -1, -1, -1);       \
  const __m128i pairWeights = _mm_set1_epi32(static_cast<std::int16_t>((w).first) | (19235 << 16));         \
  const __m128i thirdWeights = _mm_set1_epi32((w).third)

__attribute__((target("ssse3"))) inline __m128i Grey4(const std::uint8_t* p, __m128i pairs, __m128i thirds,
                                                      __m128i pairWeights, __m128i thirdWeights) {
  const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
  const __m128i s = _mm_add_epi32(_mm_madd_epi16(_mm_shuffle_epi8(v, pairs), pairWeights),
                                  _mm_madd_epi16(_mm_shuffle_epi8(v, thirds), thirdWeights));
  return _mm_srli_epi32(s, 15);
}

// The vector loops return how many of the n pixels they converted, leaving
// the rest to the scalar loop. A load reads 4 bytes past its 4 pixels, so
// they stop two pixels short of the readable ones.
__attribute__((target("ssse3"))) std::size_t GreySsse3(const std::uint8_t* bgr, std::uint8_t* grey,
                                                       std::size_t n, std::size_t readable, OuterWeights w) {
  QR_GREY_SHUFFLES(w);
  std::size_t i = 0;
  for (; i + 16 <= n && i + 18 <= readable; i += 16) {
    const std::uint8_t* p = bgr + 3 * i;
    const __m128i a = Grey4(p, pairs, thirds, pairWeights, thirdWeights);
    const __m128i b = Grey4(p + 12, pairs, thirds, pairWeights, thirdWeights);
    const __m128i c = Grey4(p + 24, pairs, thirds, pairWeights, thirdWeights);
    const __m128i d = Grey4(p + 36, pairs, thirds, pairWeights, thirdWeights);
    _mm_storeu_si128(reinterpret_cast<__m128i*>(grey + i),
                     _mm_packus_epi16(_mm_packs_epi32(a, b), _mm_packs_epi32(c, d)));
  }
  return i;
}

// Eight pixels from one load that starts 4 bytes before them: four from
// the end of the lower half, four from the start of the upper one. The
// weights are doubled, b1's split over both pairs to stay within 16 bits,
// so that each 32-bit lane holds the level in its upper half.
__attribute__((target("avx2"))) inline __m256i DoubledSums8(const std::uint8_t* p, __m256i pairs, __m256i others,
                                                            __m256i pairWeights, __m256i otherWeights) {
  const __m256i v = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(p - 4));
  return _mm256_add_epi32(_mm256_madd_epi16(_mm256_shuffle_epi8(v, pairs), pairWeights),
                          _mm256_madd_epi16(_mm256_shuffle_epi8(v, others), otherWeights));
}

__attribute__((target("avx2"))) std::int64_t Total(__m256i v) {
  alignas(32) std::int64_t lanes[4];
  _mm256_store_si256(reinterpret_cast<__m256i*>(lanes), v);
  return lanes[0] + lanes[1] + lanes[2] + lanes[3];
}

// Also adds the converted levels to sums at kQrFirstThreshold, from the
// registers. Needs 4 readable bytes before bgr; n at most 32 * 255, so that
// a byte lane's count of levels above the threshold cannot overflow.
template <bool kSums>
__attribute__((target("avx2"))) std::size_t GreyAvx2(const std::uint8_t* bgr, std::uint8_t* grey,
                                                     std::size_t n, std::size_t readable, QrGreySums& sums,
                                                     OuterWeights w) {
  // (b0, b1) and (b2, b1) of each pixel as 16-bit pairs, weighted
  // (2 * first, 19235) and (2 * third, 19235).
  const __m256i pairs = _mm256_setr_epi8(4, -1, 5, -1, 7, -1, 8, -1, 10, -1, 11, -1, 13, -1, 14, -1,  //
                                         0, -1, 1, -1, 3, -1, 4, -1, 6, -1, 7, -1, 9, -1, 10, -1);
  const __m256i others = _mm256_setr_epi8(6, -1, 5, -1, 9, -1, 8, -1, 12, -1, 11, -1, 15, -1, 14, -1,  //
                                          2, -1, 1, -1, 5, -1, 4, -1, 8, -1, 7, -1, 11, -1, 10, -1);
  const __m256i pairWeights = _mm256_set1_epi32(2 * w.first | (19235 << 16));
  const __m256i otherWeights = _mm256_set1_epi32(2 * w.third | (19235 << 16));
  // After the pack, a half's bytes come from a, b, a, b ... c, d, c, d ...;
  // this gathers them by source, and the last step puts the four-pixel
  // groups of both halves in order.
  const __m256i bySource = _mm256_setr_epi8(0, 2, 4, 6, 1, 3, 5, 7, 8, 10, 12, 14, 9, 11, 13, 15,  //
                                            0, 2, 4, 6, 1, 3, 5, 7, 8, 10, 12, 14, 9, 11, 13, 15);
  const __m256i order = _mm256_setr_epi32(0, 4, 1, 5, 2, 6, 3, 7);
  // Unsigned compare as a signed one, both sides offset by 128.
  const __m256i offset = _mm256_set1_epi8(static_cast<char>(0x80));
  const __m256i limit = _mm256_set1_epi8(static_cast<char>(kQrFirstThreshold ^ 0x80));
  const __m256i zero = _mm256_setzero_si256();
  __m256i above = zero, sumBelow = zero, sum = zero;
  std::size_t i = 0;
  for (; i + 32 <= n && i + 34 <= readable; i += 32) {
    const std::uint8_t* p = bgr + 3 * i;
    const __m256i a = DoubledSums8(p, pairs, others, pairWeights, otherWeights);
    const __m256i b = DoubledSums8(p + 24, pairs, others, pairWeights, otherWeights);
    const __m256i c = DoubledSums8(p + 48, pairs, others, pairWeights, otherWeights);
    const __m256i d = DoubledSums8(p + 72, pairs, others, pairWeights, otherWeights);
    // Levels of a and c into the lower halves of the lanes beside those of b and d.
    const __m256i ab = _mm256_blend_epi16(_mm256_srli_epi32(a, 16), b, 0xaa);
    const __m256i cd = _mm256_blend_epi16(_mm256_srli_epi32(c, 16), d, 0xaa);
    const __m256i packed = _mm256_shuffle_epi8(_mm256_packus_epi16(ab, cd), bySource);
    const __m256i levels = _mm256_permutevar8x32_epi32(packed, order);
    _mm256_storeu_si256(reinterpret_cast<__m256i*>(grey + i), levels);
    if constexpr (!kSums) continue;
    const __m256i high = _mm256_cmpgt_epi8(_mm256_xor_si256(levels, offset), limit);
    above = _mm256_sub_epi8(above, high);
    sumBelow = _mm256_add_epi64(sumBelow, _mm256_sad_epu8(_mm256_andnot_si256(high, levels), zero));
    sum = _mm256_add_epi64(sum, _mm256_sad_epu8(levels, zero));
  }
  if constexpr (!kSums) return i;
  sums.count += static_cast<std::int64_t>(i);
  sums.countBelow += static_cast<std::int64_t>(i) - Total(_mm256_sad_epu8(above, zero));
  sums.sumBelow += Total(sumBelow);
  sums.sum += Total(sum);
  return i;
}

#undef QR_GREY_SHUFFLES

#endif  // QR_GREY_X86

}  // namespace

QrGreySums QrGreyLevels(QrSimdPath path, std::span<const std::uint8_t> bgr, std::span<std::uint8_t> grey,
                        QrGreyWeights weights) {
  const OuterWeights w = WeightsOf(weights);
  static_assert(kChunk <= 32 * 255);
  const std::size_t n = grey.size();
  QrGreySums sums;
  for (std::size_t start = 0; start < n; start += kChunk) {
    const std::size_t count = n - start < kChunk ? n - start : kChunk;
    const std::uint8_t* p = bgr.data() + 3 * start;
    std::uint8_t* g = grey.data() + start;
#ifdef QR_GREY_X86
    if (path == QrSimdPath::kAvx2) {
      // The first two pixels alone, for the bytes the vector loads read before their pixels.
      const std::size_t head = start > 0 ? 0 : count < 2 ? count : 2;
      GreyScalar(p, g, head, w);
      QrAddGreySums(path, {g, head}, kQrFirstThreshold, sums);
      const std::size_t done =
          head + GreyAvx2<true>(p + 3 * head, g + head, count - head, n - start - head, sums, w);
      GreyScalar(p + 3 * done, g + done, count - done, w);
      QrAddGreySums(path, {g + done, count - done}, kQrFirstThreshold, sums);
      continue;
    }
#endif
    std::size_t done = 0;
#ifdef QR_GREY_X86
    if (path == QrSimdPath::kSsse3) done = GreySsse3(p, g, count, n - start, w);
#endif
    GreyScalar(p + 3 * done, g + done, count - done, w);
    QrAddGreySums(path, {g, count}, kQrFirstThreshold, sums);
  }
  return sums;
}

void QrGreyLevelsOnly(QrSimdPath path, std::span<const std::uint8_t> bgr, std::span<std::uint8_t> grey,
                      QrGreyWeights weights) {
  const OuterWeights w = WeightsOf(weights);
  const std::size_t n = grey.size();
  const std::uint8_t* p = bgr.data();
  std::uint8_t* g = grey.data();
  std::size_t done = 0;
#ifdef QR_GREY_X86
  if (path == QrSimdPath::kAvx2) {
    // The first two pixels alone, for the bytes the vector loads read before their pixels.
    const std::size_t head = n < 2 ? n : 2;
    GreyScalar(p, g, head, w);
    QrGreySums unused;
    done = head + GreyAvx2<false>(p + 3 * head, g + head, n - head, n - head, unused, w);
  } else if (path == QrSimdPath::kSsse3) {
    done = GreySsse3(p, g, n, n, w);
  }
#else
  (void)path;
#endif
  GreyScalar(p + 3 * done, g + done, n - done, w);
}

}  // namespace qr2d::engine
