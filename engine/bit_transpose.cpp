// SPDX-License-Identifier: Apache-2.0
#include "engine/bit_transpose.h"

#include <array>
#include <type_traits>

#include "engine/isa.h"

#if defined(__SSE2__)
#include <emmintrin.h>
#endif
#if defined(__x86_64__) || defined(__i386__)
#include <immintrin.h>
#define QR_TRANSPOSE_AVX2 1
#endif

namespace qr2d::engine {

void QrTranspose64Plain(std::uint64_t (&a)[64]) {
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

#ifdef QR_TRANSPOSE_AVX2

namespace {

// Rows k and k + j, 4 <= j, lie in registers r and r + j / 4 of four rows
// each: the swap of QrTranspose64Plain between whole registers.
template <int j>
__attribute__((target("avx2"))) inline void SwapAcross(__m256i& low, __m256i& high, __m256i m) {
  const __m256i t = _mm256_and_si256(_mm256_xor_si256(_mm256_srli_epi64(low, j), high), m);
  low = _mm256_xor_si256(low, _mm256_slli_epi64(t, j));
  high = _mm256_xor_si256(high, t);
}

// Rows k and k + j, j = 2 or 1, lie in one register: the partner brings row
// k + j beside row k (for j = 2 the register's halves swapped, for j = 1
// each half's words). m holds the mask in the lanes of the rows k only, so
// that t is theirs; the rows k + j take it back through the partner.
template <int j>
__attribute__((target("avx2"))) inline __m256i Partner(__m256i v) {
  if constexpr (j == 2) return _mm256_permute4x64_epi64(v, 0x4E);
  return _mm256_shuffle_epi32(v, 0x4E);
}

template <int j>
__attribute__((target("avx2"))) inline __m256i SwapWithin(__m256i v, __m256i m) {
  const __m256i t = _mm256_and_si256(_mm256_xor_si256(_mm256_srli_epi64(v, j), Partner<j>(v)), m);
  return _mm256_xor_si256(v, _mm256_or_si256(_mm256_slli_epi64(t, j), Partner<j>(t)));
}

// Four rows a register. After the 32-stage the two halves of the block are
// apart, so each goes through the other stages in eight registers.
__attribute__((target("avx2"))) void Transpose64Avx2(std::uint64_t (&a)[64]) {
  auto* rows = reinterpret_cast<__m256i*>(a);
  const __m256i m32 = _mm256_set1_epi64x(0x00000000FFFFFFFFll);
  for (int r = 0; r < 8; ++r) {
    __m256i low = _mm256_loadu_si256(rows + r), high = _mm256_loadu_si256(rows + r + 8);
    SwapAcross<32>(low, high, m32);
    _mm256_storeu_si256(rows + r, low), _mm256_storeu_si256(rows + r + 8, high);
  }
  const __m256i m16 = _mm256_set1_epi64x(0x0000FFFF0000FFFFll), m8 = _mm256_set1_epi64x(0x00FF00FF00FF00FFll);
  const __m256i m4 = _mm256_set1_epi64x(0x0F0F0F0F0F0F0F0Fll);
  const long long m2 = 0x3333333333333333ll, m1 = 0x5555555555555555ll;
  const __m256i m2Low = _mm256_setr_epi64x(m2, m2, 0, 0), m1Low = _mm256_setr_epi64x(m1, 0, m1, 0);
  for (int half = 0; half < 16; half += 8) {
    __m256i v[8];
    for (int r = 0; r < 8; ++r) v[r] = _mm256_loadu_si256(rows + half + r);
    for (int r = 0; r < 4; ++r) SwapAcross<16>(v[r], v[r + 4], m16);
    for (int r : std::array{0, 1, 4, 5}) SwapAcross<8>(v[r], v[r + 2], m8);
    for (int r = 0; r < 8; r += 2) SwapAcross<4>(v[r], v[r + 1], m4);
    for (__m256i& x : v) x = SwapWithin<1>(SwapWithin<2>(x, m2Low), m1Low);
    for (int r = 0; r < 8; ++r) _mm256_storeu_si256(rows + half + r, v[r]);
  }
}

}  // namespace

#endif  // QR_TRANSPOSE_AVX2

void QrTranspose64(std::uint64_t (&block)[64]) {
#ifdef QR_TRANSPOSE_AVX2
  if (QrDispatchIsa().avx2) return Transpose64Avx2(block);
#endif
  QrTranspose64Plain(block);
}

bool QrTranspose64Avx2(std::uint64_t (&block)[64]) {
#ifdef QR_TRANSPOSE_AVX2
  if (!QrProcessorIsa().avx2) return false;
  Transpose64Avx2(block);
  return true;
#else
  (void)block;
  return false;
#endif
}

}  // namespace qr2d::engine
