#include "engine/locator/dark_bits.h"

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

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
