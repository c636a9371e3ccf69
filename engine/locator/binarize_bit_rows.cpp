#include "engine/locator/binarize_bit_rows.h"

#include <array>
#include <cstddef>

#include "engine/locator/binarize.h"

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace {

// Bit j of word k is pixel 64 k + j of the row; 1 is light.
using Word = std::uint64_t;
constexpr std::ptrdiff_t kMaxWords = (kQrBitRowMaxWidth + 63) / 64;

// Row of grey levels to bits: light above the threshold (0 .. 255).
void ThresholdRow(const std::uint8_t* grey, std::ptrdiff_t w, int threshold, Word* bits) {
  std::ptrdiff_t x = 0;
#if defined(__SSE2__)
  // Unsigned compare as a signed one, both sides offset by 128.
  const __m128i offset = _mm_set1_epi8(static_cast<char>(0x80));
  const __m128i limit = _mm_set1_epi8(static_cast<char>(threshold ^ 0x80));
  for (; x + 64 <= w; x += 64) {
    Word word = 0;
    for (int part = 0; part < 4; ++part) {
      const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(grey + x + 16 * part));
      const int mask = _mm_movemask_epi8(_mm_cmpgt_epi8(_mm_xor_si128(v, offset), limit));
      word |= static_cast<Word>(static_cast<unsigned>(mask)) << (16 * part);
    }
    bits[x >> 6] = word;
  }
#endif
  for (; x < w; x += 64) {
    Word word = 0;
    const std::ptrdiff_t n = w - x < 64 ? w - x : 64;
    for (std::ptrdiff_t j = 0; j < n; ++j) word |= static_cast<Word>(grey[x + j] > threshold) << j;
    bits[x >> 6] = word;
  }
}

// Row of 0/255 bytes to bits.
void PackRow(const std::uint8_t* binary, std::ptrdiff_t w, Word* bits) {
  std::ptrdiff_t x = 0;
#if defined(__SSE2__)
  for (; x + 64 <= w; x += 64) {
    Word word = 0;
    for (int part = 0; part < 4; ++part) {
      const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(binary + x + 16 * part));
      word |= static_cast<Word>(static_cast<unsigned>(_mm_movemask_epi8(v))) << (16 * part);
    }
    bits[x >> 6] = word;
  }
#endif
  for (; x < w; x += 64) {
    Word word = 0;
    const std::ptrdiff_t n = w - x < 64 ? w - x : 64;
    for (std::ptrdiff_t j = 0; j < n; ++j) word |= static_cast<Word>(binary[x + j] >> 7) << j;
    bits[x >> 6] = word;
  }
}

// Bits back to 0/255 bytes.
void UnpackRow(const Word* bits, std::ptrdiff_t w, std::uint8_t* binary) {
  std::ptrdiff_t x = 0;
#if defined(__SSE2__)
  // Each of 16 bytes picks its own bit of a 16-bit group spread over them.
  const __m128i select = _mm_set1_epi64x(static_cast<long long>(0x8040201008040201ull));
  for (; x + 16 <= w; x += 16) {
    const unsigned group = static_cast<unsigned>(bits[x >> 6] >> (x & 63)) & 0xffffu;
    __m128i v = _mm_cvtsi32_si128(static_cast<int>(group));
    v = _mm_unpacklo_epi8(v, v);
    v = _mm_unpacklo_epi16(v, v);
    v = _mm_unpacklo_epi32(v, v);
    v = _mm_cmpeq_epi8(_mm_and_si128(v, select), select);
    _mm_storeu_si128(reinterpret_cast<__m128i*>(binary + x), v);
  }
#endif
  for (; x < w; ++x) binary[x] = ((bits[x >> 6] >> (x & 63)) & 1u) != 0 ? kQrLight : kQrDark;
}

// The despeckle of row R between the final row above (U) and the original
// row below (D). A pixel flips when both vertical neighbours differ,
// v = (U ^ R) & (D ^ R), or when both horizontal ones do; its left neighbour
// has its final value, so the flip f[x] = v | (b & (a ^ f[x - 1])) with
// a = R[x - 1] ^ R[x], b = R[x + 1] ^ R[x]. That is f[x] = c ^ (m & f[x - 1])
// with m = b & ~v, c = v | (b & a): a chain of affine steps, composed over a
// word by a prefix scan in six doubling steps. Columns 0 and width - 1 keep.
void DespeckleRow(const Word* up, const Word* row, const Word* down, Word* out, std::ptrdiff_t words,
                  std::ptrdiff_t w) {
  const std::ptrdiff_t last = w - 1;  // the last column; w >= 3
  Word before = 0;                     // the original word to the left
  Word carry = 0;                      // flip of the pixel to the left
  for (std::ptrdiff_t k = 0; k < words; ++k) {
    const Word r = row[k];
    const Word after = k + 1 < words ? row[k + 1] : 0;
    const Word left = (r << 1) | (before >> 63);
    const Word right = (r >> 1) | (after << 63);
    const Word v = (up[k] ^ r) & (down[k] ^ r);
    const Word a = left ^ r;
    const Word b = right ^ r;
    // Pixels that may flip: from column 1 to column w - 2.
    const std::ptrdiff_t first = 64 * k;
    Word inside = first + 64 <= last ? ~Word{0} : first >= last ? 0 : (Word{1} << (last - first)) - 1;
    if (k == 0) inside &= ~Word{1};
    Word m = b & ~v & inside;
    Word c = (v | (b & a)) & inside;
    // Positions before the word are identity steps (m = 1, c = 0), so that
    // m ends as the product from bit 0 and the incoming flip applies after.
    for (int s = 1; s < 64; s <<= 1) {
      c ^= m & (c << s);
      m &= (m << s) | ((Word{1} << s) - 1);
    }
    const Word f = c ^ (m & (Word{0} - carry));
    carry = f >> 63;
    out[k] = r ^ f;
    before = r;
  }
}

// Rows 0 .. height - 1 read by load(y, bits), the despeckled ones written by
// store(y, bits); the outermost rows go to edge(y, bits) unchanged. Only
// three original rows and one result are held: row y is final once row
// y + 1 is read, and its bytes are no longer needed by then.
template <typename Load, typename Store, typename Edge>
void DespeckleRows(std::ptrdiff_t w, std::ptrdiff_t h, Load load, Store store, Edge edge) {
  const std::ptrdiff_t words = (w + 63) / 64;
  std::array<Word, 4 * kMaxWords> storage;
  Word* above = storage.data();
  Word* row = above + kMaxWords;
  Word* below = row + kMaxWords;
  Word* out = below + kMaxWords;
  load(0, above);
  edge(0, above);
  load(1, row);
  for (std::ptrdiff_t y = 1; y + 1 < h; ++y) {
    load(y + 1, below);
    DespeckleRow(above, row, below, out, words, w);
    store(y, out);
    Word* const freed = above;
    above = out;
    out = freed;
    Word* const next = row;
    row = below;
    below = next;
  }
  edge(h - 1, row);
}

}  // namespace

void QrThresholdAndDespeckleBitRows(std::span<std::uint8_t> picture, std::int32_t width, std::int32_t height,
                                    int threshold) {
  const std::ptrdiff_t w = width, h = height;
  std::uint8_t* const base = picture.data();
  if (w < 3 || h < 3) {  // nothing to despeckle
    for (std::ptrdiff_t i = 0; i < w * h; ++i) base[i] = base[i] > threshold ? kQrLight : kQrDark;
    return;
  }
  const auto load = [&](std::ptrdiff_t y, Word* bits) { ThresholdRow(base + y * w, w, threshold, bits); };
  const auto store = [&](std::ptrdiff_t y, const Word* bits) { UnpackRow(bits, w, base + y * w); };
  DespeckleRows(w, h, load, store, store);
}

void QrDespeckleBitRows(std::span<std::uint8_t> binary, std::int32_t width, std::int32_t height) {
  const std::ptrdiff_t w = width, h = height;
  if (w < 3 || h < 3) return;
  std::uint8_t* const base = binary.data();
  const auto load = [&](std::ptrdiff_t y, Word* bits) { PackRow(base + y * w, w, bits); };
  const auto store = [&](std::ptrdiff_t y, const Word* bits) { UnpackRow(bits, w, base + y * w); };
  DespeckleRows(w, h, load, store, [](std::ptrdiff_t, const Word*) {});
}
