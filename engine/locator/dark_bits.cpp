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
  if (n == 64 && threshold > 0) {
    // Dark is level <= threshold - 1, that is min(level, threshold - 1) == level.
    const __m128i limit = _mm_set1_epi8(static_cast<char>(threshold > 255 ? 255 : threshold - 1));
    std::uint64_t bits = 0;
    for (int k = 0; k < 4; ++k) {
      const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(row + 16 * k));
      const __m128i dark = _mm_cmpeq_epi8(_mm_min_epu8(v, limit), v);
      bits |= static_cast<std::uint64_t>(static_cast<std::uint16_t>(_mm_movemask_epi8(dark))) << (16 * k);
    }
    return bits;
  }
#endif
  return QrDarkBitsPortable(row, n, threshold);
}
