#include "engine/locator/finder_bits.h"

#include <algorithm>
#include <cstring>
#include <type_traits>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace {

// Dark bits of 64 pixels: light pixels have the top bit set.
std::uint64_t PackWord(const std::uint8_t* p) {
#if defined(__SSE2__)
  std::uint64_t light = 0;
  for (int k = 0; k < 4; ++k) {
    const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + 16 * k));
    light |= static_cast<std::uint64_t>(static_cast<std::uint32_t>(_mm_movemask_epi8(v))) << (16 * k);
  }
  return ~light;
#else
  std::uint64_t dark = 0;
  for (int b = 0; b < 64; ++b) dark |= static_cast<std::uint64_t>(p[b] < 128) << b;
  return dark;
#endif
}

// ORs 64 bits into the plane from bit position `at` on.
void OrBits(std::uint64_t* plane, std::int64_t at, std::uint64_t v) {
  std::uint64_t* p = plane + (at >> 6);
  const unsigned r = static_cast<unsigned>(at & 63);
  p[0] |= v << r;
  p[1] |= (v >> 1) >> (63 - r);
}

}  // namespace

void QrPackDarkPixels(std::span<const std::uint8_t> pixels, std::int32_t width, std::int32_t height,
                      std::int64_t rowStride, std::span<std::uint64_t> dark) {
  const std::uint8_t* p = pixels.data();
  auto packTail = [](const std::uint8_t* from, std::int64_t count) {
    std::uint64_t bits = 0;
    for (std::int64_t i = 0; i < count; ++i) bits |= static_cast<std::uint64_t>(from[i] < 128) << i;
    return bits;
  };
  const std::int64_t w = width, h = height;
  if (rowStride == w) {
    // One stream: rows follow each other without a gap.
    const std::int64_t n = w * h, full = n / 64;
    for (std::int64_t k = 0; k < full; ++k) dark[k] = PackWord(p + 64 * k);
    dark[full] = n > 64 * full ? packTail(p + 64 * full, n - 64 * full) : 0;
    std::fill(dark.begin() + full + 1, dark.end(), 0);
    return;
  }
  // Rows on whole words.
  const std::int64_t full = w / 64, stride = rowStride / 64;
  for (std::int64_t y = 0; y < h; ++y) {
    const std::uint8_t* row = p + y * w;
    std::uint64_t* out = dark.data() + y * stride;
    for (std::int64_t k = 0; k < full; ++k) out[k] = PackWord(row + 64 * k);
    if (w > 64 * full) out[full] = packTail(row + 64 * full, w - 64 * full);
  }
  std::fill(dark.begin() + h * stride, dark.end(), 0);
}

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

void QrTransposeBitPlane(std::span<const std::uint64_t> rows, std::int64_t rowStride, std::int32_t width,
                         std::int32_t height, std::span<std::uint64_t> columns, std::int64_t columnStride) {
  const std::int64_t w = width, h = height;
  // Columns on whole words take whole-word stores; otherwise the columns run
  // into each other and pieces are ORed into a cleared plane.
  const bool wholeWords = columnStride % 64 == 0;
  if (!wholeWords)
    std::fill(columns.begin(), columns.end(), 0);
  else
    std::fill(columns.begin() + static_cast<std::ptrdiff_t>(w * columnStride / 64), columns.end(), 0);
  std::uint64_t block[64];
  for (std::int64_t y0 = 0; y0 < h; y0 += 64) {
    const int nRows = static_cast<int>(std::min<std::int64_t>(64, h - y0));
    for (std::int64_t x0 = 0; x0 < w; x0 += 64) {
      const int nCols = static_cast<int>(std::min<std::int64_t>(64, w - x0));
      // Pieces of short rows run into the next row or the padding: those
      // bits land in columns beyond nCols, which are not written.
      if (rowStride % 64 == 0) {
        for (int r = 0; r < nRows; ++r) block[r] = rows[((y0 + r) * rowStride + x0) / 64];
      } else {
        for (int r = 0; r < nRows; ++r) block[r] = QrReadBits(rows.data(), (y0 + r) * rowStride + x0);
      }
      std::fill(block + nRows, block + 64, 0);
      QrTranspose64(block);
      // Bits beyond nRows are clear: a whole word ends the column with
      // clear padding, and ORing one into a column that ends inside it
      // leaves the next column as it is.
      if (wholeWords) {
        for (int c = 0; c < nCols; ++c) columns[((x0 + c) * columnStride + y0) / 64] = block[c];
      } else {
        for (int c = 0; c < nCols; ++c) OrBits(columns.data(), (x0 + c) * columnStride + y0, block[c]);
      }
    }
  }
}
