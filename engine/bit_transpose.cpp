#include "engine/bit_transpose.h"

#include <type_traits>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

void QrTranspose64(std::uint64_t (&a)[64]) {
  // Swap the off-diagonal halves of ever smaller square blocks: in each
  // 2j x 2j block, the top-right j x j part (rows k, high columns) trades
  // places with the bottom-left one (rows k + j, low columns). The stages
  // swap different bits of the row and column numbers, so their order is free.
#if defined(__SSE2__)
  // Rows i and i + 32 share a register: the 32-stage is one dword shuffle
  // within it, the others pair registers.
  __m128i v[32];
  for (int i = 0; i < 32; ++i)
    v[i] = _mm_unpacklo_epi64(_mm_loadl_epi64(reinterpret_cast<const __m128i*>(a + i)),
                              _mm_loadl_epi64(reinterpret_cast<const __m128i*>(a + i + 32)));
  // Row i's high half and row i + 32's low half change places.
  for (int i = 0; i < 32; ++i) v[i] = _mm_shuffle_epi32(v[i], _MM_SHUFFLE(3, 1, 2, 0));
  auto stage = [&v](auto shift, std::uint64_t mask) {
    constexpr int j = decltype(shift)::value;
    const __m128i m = _mm_set1_epi64x(static_cast<long long>(mask));
    for (int k0 = 0; k0 < 32; k0 += 2 * j) {
      for (int k = k0; k < k0 + j; ++k) {
        const __m128i t = _mm_and_si128(_mm_xor_si128(_mm_srli_epi64(v[k], j), v[k + j]), m);
        v[k] = _mm_xor_si128(v[k], _mm_slli_epi64(t, j));
        v[k + j] = _mm_xor_si128(v[k + j], t);
      }
    }
  };
  stage(std::integral_constant<int, 16>{}, 0x0000FFFF0000FFFFull);
  stage(std::integral_constant<int, 8>{}, 0x00FF00FF00FF00FFull);
  stage(std::integral_constant<int, 4>{}, 0x0F0F0F0F0F0F0F0Full);
  stage(std::integral_constant<int, 2>{}, 0x3333333333333333ull);
  stage(std::integral_constant<int, 1>{}, 0x5555555555555555ull);
  for (int i = 0; i < 32; ++i) {
    _mm_storel_epi64(reinterpret_cast<__m128i*>(a + i), v[i]);
    _mm_storel_epi64(reinterpret_cast<__m128i*>(a + i + 32), _mm_unpackhi_epi64(v[i], v[i]));
  }
#else
  constexpr std::uint64_t kMasks[6] = {0x00000000FFFFFFFFull, 0x0000FFFF0000FFFFull, 0x00FF00FF00FF00FFull,
                                       0x0F0F0F0F0F0F0F0Full, 0x3333333333333333ull, 0x5555555555555555ull};
  for (int stage = 0, j = 32; j != 0; ++stage, j >>= 1) {
    const std::uint64_t m = kMasks[stage];
    for (int k0 = 0; k0 < 64; k0 += 2 * j) {
      for (int k = k0; k < k0 + j; ++k) {
        const std::uint64_t t = ((a[k] >> j) ^ a[k + j]) & m;
        a[k] ^= t << j;
        a[k + j] ^= t;
      }
    }
  }
#endif
}
