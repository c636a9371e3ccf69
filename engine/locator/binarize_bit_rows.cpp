// SPDX-License-Identifier: Apache-2.0
#include "engine/locator/binarize_bit_rows.h"

#include <array>
#include <cstddef>
#include <cstring>

#include "engine/locator/binarize.h"
#include "engine/locator/binarize_dark_plane.h"
#include "engine/locator/top_bits.h"

#if defined(__SSE2__)
#include <emmintrin.h>
#endif
#if defined(__x86_64__) || defined(__i386__)
#include <immintrin.h>
#define QR_BIT_ROWS_AVX2 1
#endif

namespace qr2d::engine {

namespace {

// Bit j of word k is pixel 64 k + j of the row; 1 is light.
using Word = std::uint64_t;
constexpr std::ptrdiff_t kMaxWords = (kQrBitRowMaxWidth + 63) / 64;
// A row's words are preceded by one zero word and followed by zero words up
// to a multiple of four and one more, so that the vector loop reads its
// neighbours and runs over whole groups of four words.
constexpr std::ptrdiff_t kGuard = 4;
constexpr std::ptrdiff_t kStride = kMaxWords + 2 * kGuard;

// One row's work. grey/binary rows have w bytes; bit rows have (w + 63) / 64
// words, the bits past w zero.
struct RowKernels {
  void (*threshold)(const std::uint8_t* grey, std::ptrdiff_t w, int threshold, Word* bits);
  void (*pack)(const std::uint8_t* binary, std::ptrdiff_t w, Word* bits);
  void (*unpack)(const Word* bits, std::ptrdiff_t w, std::uint8_t* binary);
  // Writes, for each word, the flip chain's steps solved within the word:
  // flips[k] as if no flip came in from the left, stops[k] the bits whose
  // flip does not depend on the incoming one.
  void (*chain)(const Word* up, const Word* row, const Word* down, const Word* inside, std::ptrdiff_t words,
                Word* flips, Word* stops);
};

// Portable kernels (SSE2 where the target has it, which x86-64 always does).

#if defined(__SSE2__)
// Bits of 64 bytes at p: above the threshold, and the top bit, respectively.
Word ThresholdWordSse2(const std::uint8_t* p, int threshold) {
  // Unsigned compare as a signed one, both sides offset by 128.
  const __m128i offset = _mm_set1_epi8(static_cast<char>(0x80));
  const __m128i limit = _mm_set1_epi8(static_cast<char>(threshold ^ 0x80));
  Word word = 0;
  for (int part = 0; part < 4; ++part) {
    const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + 16 * part));
    const int mask = _mm_movemask_epi8(_mm_cmpgt_epi8(_mm_xor_si128(v, offset), limit));
    word |= static_cast<Word>(static_cast<unsigned>(mask)) << (16 * part);
  }
  return word;
}

Word PackWordSse2(const std::uint8_t* p) { return QrTopBits64(p); }

// The last, partial word of a row through a zero-padded copy: a byte loop
// there costs more than the vector loop over the rest of a row.
template <typename WordOf>
void TailWord(const std::uint8_t* p, std::ptrdiff_t n, Word* out, WordOf&& wordOf) {
  std::array<std::uint8_t, 64> tail{};
  std::memcpy(tail.data(), p, static_cast<std::size_t>(n));
  *out = wordOf(tail.data()) & ((Word{1} << n) - 1);
}
#endif

void ThresholdRowPortable(const std::uint8_t* grey, std::ptrdiff_t w, int threshold, Word* bits) {
  std::ptrdiff_t x = 0;
#if defined(__SSE2__)
  const auto word = [threshold](const std::uint8_t* p) { return ThresholdWordSse2(p, threshold); };
  for (; x + 64 <= w; x += 64) bits[x >> 6] = word(grey + x);
  if (x < w) TailWord(grey + x, w - x, bits + (x >> 6), word);
#else
  for (; x < w; x += 64) {
    Word word = 0;
    const std::ptrdiff_t n = w - x < 64 ? w - x : 64;
    for (std::ptrdiff_t j = 0; j < n; ++j) word |= static_cast<Word>(grey[x + j] > threshold) << j;
    bits[x >> 6] = word;
  }
#endif
}

void PackRowPortable(const std::uint8_t* binary, std::ptrdiff_t w, Word* bits) {
  std::ptrdiff_t x = 0;
#if defined(__SSE2__)
  for (; x + 64 <= w; x += 64) bits[x >> 6] = PackWordSse2(binary + x);
  if (x < w) TailWord(binary + x, w - x, bits + (x >> 6), PackWordSse2);
#else
  for (; x < w; x += 64) {
    Word word = 0;
    const std::ptrdiff_t n = w - x < 64 ? w - x : 64;
    for (std::ptrdiff_t j = 0; j < n; ++j) word |= static_cast<Word>(binary[x + j] >> 7) << j;
    bits[x >> 6] = word;
  }
#endif
}

void UnpackRowTail(const Word* bits, std::ptrdiff_t x, std::ptrdiff_t w, std::uint8_t* binary) {
  for (; x < w; ++x) binary[x] = ((bits[x >> 6] >> (x & 63)) & 1u) != 0 ? kQrLight : kQrDark;
}

void UnpackRowPortable(const Word* bits, std::ptrdiff_t w, std::uint8_t* binary) {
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
  UnpackRowTail(bits, x, w, binary);
}

// The despeckle of row R between the final row above (U) and the original
// row below (D). A pixel flips when both vertical neighbours differ,
// v = (U ^ R) & (D ^ R), or when both horizontal ones do; its left neighbour
// has its final value, so the flip f[x] = v | (b & (a ^ f[x - 1])) with
// a = R[x - 1] ^ R[x], b = R[x + 1] ^ R[x]. That is f[x] = c ^ (m & f[x - 1])
// with m = b & ~v, c = v | (b & a): a chain of affine steps, composed over a
// word by a prefix scan in six doubling steps on c and n = ~m. Positions
// before the word are identity steps (m = 1, c = 0), so that m ends as the
// product from bit 0 on and the flip coming in from the left applies
// afterwards.
void ChainPortable(const Word* up, const Word* row, const Word* down, const Word* inside, std::ptrdiff_t words,
                   Word* flips, Word* stops) {
  for (std::ptrdiff_t k = 0; k < words; ++k) {
    const Word r = row[k];
    const Word left = (r << 1) | (row[k - 1] >> 63);
    const Word right = (r >> 1) | (row[k + 1] << 63);
    const Word v = (up[k] ^ r) & (down[k] ^ r);
    const Word a = left ^ r;
    const Word b = right ^ r;
    Word n = ~(b & ~v & inside[k]);
    Word c = (v | (b & a)) & inside[k];
    for (int s = 1; s < 64; s <<= 1) {
      c ^= (c << s) & ~n;
      n |= n << s;
    }
    flips[k] = c;
    stops[k] = n;
  }
}

constexpr RowKernels kPortable{ThresholdRowPortable, PackRowPortable, UnpackRowPortable, ChainPortable};

#ifdef QR_BIT_ROWS_AVX2

// Bits of the 64 levels at p above the threshold (offset and limit as in
// the SSE2 word), and the top bits of 64 bytes.
__attribute__((target("avx2"))) inline Word ThresholdWordAvx2(const std::uint8_t* p, __m256i offset, __m256i limit) {
  const __m256i lo = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(p));
  const __m256i hi = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(p + 32));
  const unsigned l = static_cast<unsigned>(_mm256_movemask_epi8(_mm256_cmpgt_epi8(_mm256_xor_si256(lo, offset), limit)));
  const unsigned h = static_cast<unsigned>(_mm256_movemask_epi8(_mm256_cmpgt_epi8(_mm256_xor_si256(hi, offset), limit)));
  return (static_cast<Word>(h) << 32) | l;
}

__attribute__((target("avx2"))) inline Word PackWordAvx2(const std::uint8_t* p) {
  const unsigned l = static_cast<unsigned>(_mm256_movemask_epi8(_mm256_loadu_si256(reinterpret_cast<const __m256i*>(p))));
  const unsigned h =
      static_cast<unsigned>(_mm256_movemask_epi8(_mm256_loadu_si256(reinterpret_cast<const __m256i*>(p + 32))));
  return (static_cast<Word>(h) << 32) | l;
}

__attribute__((target("avx2"))) void ThresholdRowAvx2(const std::uint8_t* grey, std::ptrdiff_t w, int threshold,
                                                      Word* bits) {
  const __m256i offset = _mm256_set1_epi8(static_cast<char>(0x80));
  const __m256i limit = _mm256_set1_epi8(static_cast<char>(threshold ^ 0x80));
  std::ptrdiff_t x = 0;
  for (; x + 64 <= w; x += 64) bits[x >> 6] = ThresholdWordAvx2(grey + x, offset, limit);
  // The last, partial word from the row's last 64 levels, shifted down to it.
  if (x < w && w >= 64)
    bits[x >> 6] = ThresholdWordAvx2(grey + w - 64, offset, limit) >> (64 - (w - x));
  else if (x < w)
    ThresholdRowPortable(grey + x, w - x, threshold, bits + (x >> 6));
}

__attribute__((target("avx2"))) void PackRowAvx2(const std::uint8_t* binary, std::ptrdiff_t w, Word* bits) {
  std::ptrdiff_t x = 0;
  for (; x + 64 <= w; x += 64) bits[x >> 6] = PackWordAvx2(binary + x);
  // The last, partial word from the row's last 64 bytes, shifted down to it.
  if (x < w && w >= 64)
    bits[x >> 6] = PackWordAvx2(binary + w - 64) >> (64 - (w - x));
  else if (x < w)
    PackRowPortable(binary + x, w - x, bits + (x >> 6));
}

__attribute__((target("avx2"))) void UnpackRowAvx2(const Word* bits, std::ptrdiff_t w, std::uint8_t* binary) {
  // Byte i of a 32-byte half takes byte i / 8 of its 32 bits, then its own
  // bit of it; a word spread over all lanes serves both halves.
  const __m256i lower = _mm256_setr_epi8(0, 0, 0, 0, 0, 0, 0, 0, 1, 1, 1, 1, 1, 1, 1, 1,  //
                                         2, 2, 2, 2, 2, 2, 2, 2, 3, 3, 3, 3, 3, 3, 3, 3);
  const __m256i upper = _mm256_add_epi8(lower, _mm256_set1_epi8(4));
  const __m256i select = _mm256_set1_epi64x(static_cast<long long>(0x8040201008040201ull));
  std::ptrdiff_t x = 0;
  for (; x + 64 <= w; x += 64) {
    const __m256i word = _mm256_set1_epi64x(static_cast<long long>(bits[x >> 6]));
    const __m256i lo = _mm256_and_si256(_mm256_shuffle_epi8(word, lower), select);
    const __m256i hi = _mm256_and_si256(_mm256_shuffle_epi8(word, upper), select);
    _mm256_storeu_si256(reinterpret_cast<__m256i*>(binary + x), _mm256_cmpeq_epi8(lo, select));
    _mm256_storeu_si256(reinterpret_cast<__m256i*>(binary + x + 32), _mm256_cmpeq_epi8(hi, select));
  }
  if (x + 32 <= w) {
    const __m256i word = _mm256_set1_epi64x(static_cast<long long>(bits[x >> 6]));
    const __m256i lo = _mm256_and_si256(_mm256_shuffle_epi8(word, lower), select);
    _mm256_storeu_si256(reinterpret_cast<__m256i*>(binary + x), _mm256_cmpeq_epi8(lo, select));
    x += 32;
  }
  if (x < w && w >= 32) {
    // The row's last 32 pixels, written over the ones before the tail with
    // the same bytes: their bits from the one or two words they lie in.
    const std::ptrdiff_t from = w - 32, first = from >> 6, last = (w - 1) >> 6;
    Word group = bits[first] >> (from & 63);
    if (last != first) group |= bits[last] << (64 - (from & 63));
    const __m256i word = _mm256_set1_epi64x(static_cast<long long>(group));
    const __m256i lo = _mm256_and_si256(_mm256_shuffle_epi8(word, lower), select);
    _mm256_storeu_si256(reinterpret_cast<__m256i*>(binary + from), _mm256_cmpeq_epi8(lo, select));
  } else {
    UnpackRowTail(bits, x, w, binary);
  }
}

__attribute__((target("avx2"))) inline __m256i Load4(const Word* p) {
  return _mm256_loadu_si256(reinterpret_cast<const __m256i*>(p));
}

__attribute__((target("avx2"))) void ChainAvx2(const Word* up, const Word* row, const Word* down, const Word* inside,
                                                std::ptrdiff_t words, Word* flips, Word* stops) {
  // Runs over whole groups of four: the words past the row are zero and
  // have no inside bits.
  for (std::ptrdiff_t k = 0; k < words; k += 4) {
    const __m256i r = Load4(row + k);
    const __m256i left = _mm256_or_si256(_mm256_slli_epi64(r, 1), _mm256_srli_epi64(Load4(row + k - 1), 63));
    const __m256i right = _mm256_or_si256(_mm256_srli_epi64(r, 1), _mm256_slli_epi64(Load4(row + k + 1), 63));
    const __m256i v = _mm256_and_si256(_mm256_xor_si256(Load4(up + k), r), _mm256_xor_si256(Load4(down + k), r));
    const __m256i a = _mm256_xor_si256(left, r);
    const __m256i b = _mm256_xor_si256(right, r);
    const __m256i in = Load4(inside + k);
    __m256i n = _mm256_xor_si256(_mm256_and_si256(_mm256_andnot_si256(v, b), in), _mm256_set1_epi64x(-1));
    __m256i c = _mm256_and_si256(_mm256_or_si256(v, _mm256_and_si256(b, a)), in);
#define QR_CHAIN_STEP(s)                                                   \
  c = _mm256_xor_si256(c, _mm256_andnot_si256(n, _mm256_slli_epi64(c, s))); \
  n = _mm256_or_si256(n, _mm256_slli_epi64(n, s))
    QR_CHAIN_STEP(1);
    QR_CHAIN_STEP(2);
    QR_CHAIN_STEP(4);
    QR_CHAIN_STEP(8);
    QR_CHAIN_STEP(16);
    QR_CHAIN_STEP(32);
#undef QR_CHAIN_STEP
    _mm256_storeu_si256(reinterpret_cast<__m256i*>(flips + k), c);
    _mm256_storeu_si256(reinterpret_cast<__m256i*>(stops + k), n);
  }
}

constexpr RowKernels kAvx2{ThresholdRowAvx2, PackRowAvx2, UnpackRowAvx2, ChainAvx2};

#endif  // QR_BIT_ROWS_AVX2

const RowKernels& KernelsFor(QrSimdPath path) {
#ifdef QR_BIT_ROWS_AVX2
  if (path == QrSimdPath::kAvx2) return kAvx2;
#else
  (void)path;
#endif
  return kPortable;
}

enum class Source { kGrey, kBinary };

// A final row into the dark pixels' plane, if there is one.
void AppendDark(const Word* bits, std::ptrdiff_t w, QrDarkPlaneWriter* dark) {
  if (dark == nullptr) return;
  dark->AppendRow(bits, w);
}

// Rows read from grey levels (then written back whole) or from 0/255 bytes
// (the outermost rows then left as they are). Only the final row above, the
// row, the original row below and the result are held: row y is final once
// row y + 1 is read, and its bytes are no longer needed by then.
void DespeckleRows(const RowKernels& kernels, Source source, std::uint8_t* picture, std::ptrdiff_t w,
                   std::ptrdiff_t h, int threshold, QrDarkPlaneWriter* dark) {
  const std::ptrdiff_t words = (w + 63) / 64;
  // Zeroed once: the guard and padding words must read as zero.
  alignas(32) std::array<Word, 6 * kStride> storage{};
  Word* above = storage.data() + kGuard;
  Word* row = above + kStride;
  Word* below = row + kStride;
  Word* out = below + kStride;
  Word* stops = out + kStride;
  Word* inside = stops + kStride;
  // Pixels that may flip: columns 1 to w - 2.
  for (std::ptrdiff_t k = 0; k < words; ++k) inside[k] = ~Word{0};
  inside[0] &= ~Word{1};
  const std::ptrdiff_t last = w - 1;
  inside[last >> 6] &= (Word{1} << (last & 63)) - 1;

  const auto load = [&](std::ptrdiff_t y, Word* bits) {
    if (source == Source::kGrey)
      kernels.threshold(picture + y * w, w, threshold, bits);
    else
      kernels.pack(picture + y * w, w, bits);
  };
  load(0, above);
  if (source == Source::kGrey) kernels.unpack(above, w, picture);
  AppendDark(above, w, dark);
  load(1, row);
  for (std::ptrdiff_t y = 1; y + 1 < h; ++y) {
    load(y + 1, below);
    kernels.chain(above, row, below, inside, words, out, stops);
    Word carry = 0;  // flip of the pixel to the left
    for (std::ptrdiff_t k = 0; k < words; ++k) {
      const Word c = out[k], n = stops[k];
      out[k] = row[k] ^ c ^ (~n & (Word{0} - carry));
      // Only the last bit goes on: two steps in the chain from word to word.
      carry = (c >> 63) ^ (~n >> 63 & carry);
    }
    kernels.unpack(out, w, picture + y * w);
    AppendDark(out, w, dark);
    Word* const freed = above;
    above = out;
    out = freed;
    Word* const next = row;
    row = below;
    below = next;
  }
  if (source == Source::kGrey) kernels.unpack(row, w, picture + (h - 1) * w);
  AppendDark(row, w, dark);
}

}  // namespace

void QrThresholdAndDespeckleBitRowsBy(QrSimdPath path, std::span<std::uint8_t> picture, std::int32_t width,
                                      std::int32_t height, int threshold, QrDarkPlaneWriter* dark) {
  const std::ptrdiff_t w = width, h = height;
  std::uint8_t* const base = picture.data();
  if (w < 3 || h < 3) {  // nothing to despeckle
    for (std::ptrdiff_t i = 0; i < w * h; ++i) base[i] = base[i] > threshold ? kQrLight : kQrDark;
    if (dark != nullptr)
      for (std::ptrdiff_t y = 0; y < h; ++y) QrAppendDarkRow(base + y * w, w, *dark);
    return;
  }
  DespeckleRows(KernelsFor(path), Source::kGrey, base, w, h, threshold, dark);
}

void QrDespeckleBitRowsBy(QrSimdPath path, std::span<std::uint8_t> binary, std::int32_t width, std::int32_t height) {
  if (width < 3 || height < 3) return;
  DespeckleRows(KernelsFor(path), Source::kBinary, binary.data(), width, height, 0, nullptr);
}

void QrThresholdAndDespeckleBitRows(std::span<std::uint8_t> picture, std::int32_t width, std::int32_t height,
                                    int threshold) {
  QrThresholdAndDespeckleBitRowsBy(QrBestSimdPath(), picture, width, height, threshold);
}

void QrDespeckleBitRows(std::span<std::uint8_t> binary, std::int32_t width, std::int32_t height) {
  QrDespeckleBitRowsBy(QrBestSimdPath(), binary, width, height);
}

}  // namespace qr2d::engine
