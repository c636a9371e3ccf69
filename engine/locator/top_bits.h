// SPDX-License-Identifier: Apache-2.0
// The top bits of 64 bytes as one word, the packing step of the bit planes:
// a light pixel of a 0/255 binary picture has it set, a dark one not.
#pragma once

#include <cstdint>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace qr2d::engine {

// Bit i set where p[i] has its top bit set, i < 64.
inline std::uint64_t QrTopBits64(const std::uint8_t* p) {
  std::uint64_t bits = 0;
#if defined(__SSE2__)
  for (int k = 0; k < 4; ++k) {
    const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + 16 * k));
    bits |= static_cast<std::uint64_t>(static_cast<std::uint32_t>(_mm_movemask_epi8(v))) << (16 * k);
  }
#else
  for (int i = 0; i < 64; ++i) bits |= static_cast<std::uint64_t>(p[i] >> 7) << i;
#endif
  return bits;
}

}  // namespace qr2d::engine
