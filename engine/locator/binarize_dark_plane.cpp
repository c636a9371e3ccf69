#include "engine/locator/binarize_dark_plane.h"

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

void QrAppendDarkRow(const std::uint8_t* row, std::int64_t width, QrDarkPlaneWriter& plane) {
  std::int64_t x = 0;
#if defined(__SSE2__)
  for (; x + 64 <= width; x += 64) {
    std::uint64_t light = 0;
    for (int part = 0; part < 4; ++part) {
      const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(row + x + 16 * part));
      light |= static_cast<std::uint64_t>(static_cast<unsigned>(_mm_movemask_epi8(v))) << (16 * part);
    }
    plane.Append(~light, 64);
  }
#endif
  for (; x < width; x += 64) {
    const int n = width - x < 64 ? static_cast<int>(width - x) : 64;
    std::uint64_t dark = 0;
    for (int j = 0; j < n; ++j) dark |= static_cast<std::uint64_t>(row[x + j] < 128) << j;
    plane.Append(dark, n);
  }
  plane.EndRow(width);
}
