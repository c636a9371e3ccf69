#include "engine/locator/binarize_grey.h"

#include <cstddef>

#include "engine/locator/binarize.h"

#if defined(__x86_64__) || defined(__i386__)
#include <immintrin.h>
#define QR_GREY_X86 1
#endif

namespace {

// Pixels converted before they are summed: the grey bytes are still in the
// first-level cache when the sums read them.
constexpr std::size_t kChunk = 2048;

void GreyScalar(const std::uint8_t* bgr, std::uint8_t* grey, std::size_t n) {
  for (std::size_t i = 0; i < n; ++i)
    grey[i] = static_cast<std::uint8_t>(QrGreyLevel(bgr[3 * i], bgr[3 * i + 1], bgr[3 * i + 2]));
}

#ifdef QR_GREY_X86

// Four pixels from the first 12 of 16 loaded bytes: the first two bytes of
// each pixel as a pair of 16-bit words and the third beside a zero word, so
// that one multiply-add per pair gives 9798 b0 + 19235 b1 and 3735 b2 in
// 32 bits (the sum needs 24).
#define QR_GREY_SHUFFLES                                                                            \
  const __m128i pairs = _mm_setr_epi8(0, -1, 1, -1, 3, -1, 4, -1, 6, -1, 7, -1, 9, -1, 10, -1);    \
  const __m128i thirds = _mm_setr_epi8(2, -1, -1, -1, 5, -1, -1, -1, 8, -1, -1, -1, 11, -1, -1, -1); \
  const __m128i pairWeights = _mm_setr_epi16(9798, 19235, 9798, 19235, 9798, 19235, 9798, 19235);   \
  const __m128i thirdWeights = _mm_setr_epi16(3735, 0, 3735, 0, 3735, 0, 3735, 0)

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
                                                       std::size_t n, std::size_t readable) {
  QR_GREY_SHUFFLES;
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
// the end of the lower half, four from the start of the upper one.
__attribute__((target("avx2"))) inline __m256i Grey8(const std::uint8_t* p, __m256i pairs, __m256i thirds,
                                                     __m256i pairWeights, __m256i thirdWeights) {
  const __m256i v = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(p - 4));
  const __m256i s = _mm256_add_epi32(_mm256_madd_epi16(_mm256_shuffle_epi8(v, pairs), pairWeights),
                                     _mm256_madd_epi16(_mm256_shuffle_epi8(v, thirds), thirdWeights));
  return _mm256_srli_epi32(s, 15);
}

// The first two pixels go by the scalar loop when nothing can be read
// before bgr.
__attribute__((target("avx2"))) std::size_t GreyAvx2(const std::uint8_t* bgr, std::uint8_t* grey,
                                                     std::size_t n, std::size_t readable, bool readableBefore) {
  const __m256i pairs2 = _mm256_setr_epi8(4, -1, 5, -1, 7, -1, 8, -1, 10, -1, 11, -1, 13, -1, 14, -1,  //
                                          0, -1, 1, -1, 3, -1, 4, -1, 6, -1, 7, -1, 9, -1, 10, -1);
  const __m256i thirds2 = _mm256_setr_epi8(6, -1, -1, -1, 9, -1, -1, -1, 12, -1, -1, -1, 15, -1, -1, -1,  //
                                           2, -1, -1, -1, 5, -1, -1, -1, 8, -1, -1, -1, 11, -1, -1, -1);
  const __m256i pairWeights2 = _mm256_set1_epi32(9798 | (19235 << 16));
  const __m256i thirdWeights2 = _mm256_set1_epi32(3735);
  // The packs work within halves; this puts the four-pixel groups back in order.
  const __m256i order = _mm256_setr_epi32(0, 4, 1, 5, 2, 6, 3, 7);
  std::size_t i = 0;
  if (!readableBefore) {
    i = n < 2 ? n : 2;
    GreyScalar(bgr, grey, i);
  }
  for (; i + 32 <= n && i + 34 <= readable; i += 32) {
    const std::uint8_t* p = bgr + 3 * i;
    const __m256i a = Grey8(p, pairs2, thirds2, pairWeights2, thirdWeights2);
    const __m256i b = Grey8(p + 24, pairs2, thirds2, pairWeights2, thirdWeights2);
    const __m256i c = Grey8(p + 48, pairs2, thirds2, pairWeights2, thirdWeights2);
    const __m256i d = Grey8(p + 72, pairs2, thirds2, pairWeights2, thirdWeights2);
    const __m256i packed = _mm256_packus_epi16(_mm256_packs_epi32(a, b), _mm256_packs_epi32(c, d));
    _mm256_storeu_si256(reinterpret_cast<__m256i*>(grey + i), _mm256_permutevar8x32_epi32(packed, order));
  }
  return i;
}

#undef QR_GREY_SHUFFLES

#endif  // QR_GREY_X86

}  // namespace

QrGreySums QrGreyLevels(QrSimdPath path, std::span<const std::uint8_t> bgr, std::span<std::uint8_t> grey) {
  const std::size_t n = grey.size();
  QrGreySums sums;
  for (std::size_t start = 0; start < n; start += kChunk) {
    const std::size_t count = n - start < kChunk ? n - start : kChunk;
    const std::uint8_t* p = bgr.data() + 3 * start;
    std::uint8_t* g = grey.data() + start;
    std::size_t done = 0;
#ifdef QR_GREY_X86
    if (path == QrSimdPath::kAvx2)
      done = GreyAvx2(p, g, count, n - start, start > 0);
    else if (path == QrSimdPath::kSsse3)
      done = GreySsse3(p, g, count, n - start);
#endif
    GreyScalar(p + 3 * done, g + done, count - done);
    QrAddGreySums(path, {g, count}, kQrFirstThreshold, sums);
  }
  return sums;
}
