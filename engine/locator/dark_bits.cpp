// SPDX-License-Identifier: Apache-2.0
#include "engine/locator/dark_bits.h"

#include "engine/isa.h"

#if defined(__SSE2__)
#include <emmintrin.h>
#endif
#if defined(__x86_64__) || defined(__i386__)
#include <immintrin.h>
#define QR_DARK_BITS_AVX2 1
#endif

namespace qr2d::engine {

std::uint64_t QrDarkBitsPortable(const std::uint8_t* row, int n, int threshold) {
  std::uint64_t bits = 0;
  for (int i = 0; i < n; ++i) bits |= static_cast<std::uint64_t>(row[i] < threshold) << i;
  return bits;
}

std::uint64_t QrDarkBits(const std::uint8_t* row, int n, int threshold) {
#if defined(__SSE2__)
  if (threshold > 0) {
    // Dark is level <= threshold - 1, that is min(level, threshold - 1) == level.
    const __m128i limit = _mm_set1_epi8(static_cast<char>(threshold > 255 ? 255 : threshold - 1));
    const auto darkOf16 = [&](const std::uint8_t* p) {
      const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
      return static_cast<std::uint64_t>(static_cast<std::uint16_t>(_mm_movemask_epi8(_mm_cmpeq_epi8(_mm_min_epu8(v, limit), v))));
    };
    std::uint64_t bits = 0;
    int i = 0;
    for (; i + 16 <= n; i += 16) bits |= darkOf16(row + i) << i;
    // The last few levels (a row's width is seldom a multiple of 64) through
    // a copy, so that no load reads past the row; the copy's padding is cut off.
    if (i < n) {
      alignas(16) std::uint8_t tail[16] = {};
      for (int k = 0; k < n - i; ++k) tail[k] = row[i + k];
      bits |= (darkOf16(tail) & ((std::uint64_t{1} << (n - i)) - 1)) << i;
    }
    return bits;
  }
#endif
  return QrDarkBitsPortable(row, n, threshold);
}

namespace {

#ifdef QR_DARK_BITS_AVX2
// Dark is level <= limit, that is min(level, limit) == level.
__attribute__((target("avx2"))) inline std::uint64_t DarkWordAvx2(const std::uint8_t* p, __m256i limit) {
  const __m256i lo = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(p));
  const __m256i hi = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(p + 32));
  const auto l = static_cast<std::uint32_t>(_mm256_movemask_epi8(_mm256_cmpeq_epi8(_mm256_min_epu8(lo, limit), lo)));
  const auto h = static_cast<std::uint32_t>(_mm256_movemask_epi8(_mm256_cmpeq_epi8(_mm256_min_epu8(hi, limit), hi)));
  return (static_cast<std::uint64_t>(h) << 32) | l;
}

// Rows of 64 levels or more whose threshold leaves some level light.
__attribute__((target("avx2"))) void DarkRowBitsAvx2(const std::uint8_t* row, int w, int threshold,
                                                    std::uint64_t* words) {
  const __m256i limit = _mm256_set1_epi8(static_cast<char>(threshold - 1));
  int x = 0;
  for (; x + 64 <= w; x += 64) words[x >> 6] = DarkWordAvx2(row + x, limit);
  // The last, partial word from the row's last 64 levels, shifted down to it.
  if (x < w) words[x >> 6] = DarkWordAvx2(row + w - 64, limit) >> (64 - (w - x));
}
#endif

}  // namespace

void QrDarkRowBits(const std::uint8_t* row, int w, int threshold, std::uint64_t* words) {
#ifdef QR_DARK_BITS_AVX2
  if (w >= 64 && threshold > 0 && threshold <= 255 && QrDispatchIsa().avx2) return DarkRowBitsAvx2(row, w, threshold, words);
#endif
  for (int x = 0; x < w; x += 64) words[x >> 6] = QrDarkBits(row + x, w - x < 64 ? w - x : 64, threshold);
}

}  // namespace qr2d::engine
