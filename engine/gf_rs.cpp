// SPDX-License-Identifier: Apache-2.0
#include "engine/gf_rs.h"

#include <algorithm>
#include <array>
#include <new>
#include <vector>

#include "engine/isa.h"
#include "engine/scratch.h"

#if defined(__x86_64__) || defined(__i386__)
#include <immintrin.h>
#endif

namespace qr2d::engine {

namespace {

// Order of the multiplicative group, or 0 for an unsupported width.
int GroupOrder(int m) { return (m == 4 || m == 5 || m == 8) ? (1 << m) - 1 : 0; }

using Bytes = std::vector<std::uint8_t>;

}  // namespace

std::span<const std::uint8_t> GfExpTable(int m) {
  switch (m) {
    case 4: return GfTables16.exp;
    case 5: return GfTables32.exp;
    case 8: return GfTables256.exp;
    default: return {};
  }
}

std::span<const std::uint8_t> GfLogTable(int m) {
  switch (m) {
    case 4: return GfTables16.log;
    case 5: return GfTables32.log;
    case 8: return GfTables256.log;
    default: return {};
  }
}

std::uint8_t GfMul(std::uint8_t a, std::uint8_t b, int m) {
  const int q = GroupOrder(m);
  if (a == 0 || b == 0 || q == 0) return 0;
  const auto exp = GfExpTable(m);
  const auto log = GfLogTable(m);
  return exp[(log[a] + log[b]) % q];
}

std::uint8_t GfDiv(std::uint8_t a, std::uint8_t b, int m) {
  const int q = GroupOrder(m);
  if (a == 0 || b == 0 || q == 0) return 0;
  const auto exp = GfExpTable(m);
  const auto log = GfLogTable(m);
  return exp[(log[a] - log[b] + q) % q];
}

std::uint8_t GfExp(int e, int m) {
  const int q = GroupOrder(m);
  if (q == 0) return 0;
  return GfExpTable(m)[((e % q) + q) % q];
}

std::uint8_t GfPow(std::uint8_t a, int p, int m) {
  std::uint8_t r = 1;
  for (int i = 0; i < p; ++i) r = GfMul(r, a, m);
  return r;
}

void GfReverseCopy(std::span<const std::uint8_t> src, std::span<std::uint8_t> dst, int last) {
  for (int i = 0; i <= last; ++i) dst[i] = src[last - i];
}

void GfPolyAdd(std::span<const std::uint8_t> a, int degA, std::span<const std::uint8_t> b, int degB,
               std::span<std::uint8_t> out, int /*m*/) {
  const int deg = std::max(degA, degB);
  for (int i = 0; i <= deg; ++i) out[i] = a[i] ^ b[i];
}

QrResult GfPolyMod(std::span<const std::uint8_t> a, int degA, std::span<const std::uint8_t> g, int degG,
                   std::span<std::uint8_t> quotient, std::span<std::uint8_t> remainder, int m) {
  if (std::all_of(g.begin(), g.begin() + degG + 1, [](std::uint8_t c) { return c == 0; }))
    return QR_ERR_DIVIDE_BY_ZERO;
  try {
    Bytes w(a.begin(), a.begin() + degA + 1);
    for (int s = degA - degG; s >= 0; --s) {
      const std::uint8_t lead = w[s + degG];
      for (int i = 0; i <= degG; ++i) w[s + i] ^= GfMul(g[i], lead, m);
      w[s + degG] = 0;  // the leading coefficient of g counts as 1
      if (!quotient.empty()) quotient[s] = lead;
    }
    for (int i = 0; i < degG; ++i) remainder[i] = w[i];
  } catch (const std::bad_alloc&) {
    return QR_ERR_MEMORY;
  }
  return QR_OK;
}

void GfSolveLinear(std::span<std::uint8_t> A, std::span<std::uint8_t> b, std::span<std::uint8_t> x,
                   int& rank, int t, int m) {
  auto at = [&](int r, int c) -> std::uint8_t& { return A[r * t + c]; };
  rank = t;
  int i = 0;
  bool stopped = false;
  for (; i < t - 1; ++i) {
    if (at(i, i) == 0) {
      int j = i + 1;
      while (j < t && at(j, i) == 0) ++j;
      if (j == t) {
        rank = i;
        stopped = true;
        break;
      }
      for (int c = 0; c < t; ++c) std::swap(at(i, c), at(j, c));
      std::swap(b[i], b[j]);
    }
    for (int j = i + 1; j < t; ++j) {
      const std::uint8_t f = GfDiv(at(j, i), at(i, i), m);
      for (int c = 0; c < t; ++c) at(j, c) ^= GfMul(f, at(i, c), m);
      b[j] ^= GfMul(f, b[i], m);
    }
  }
  if (!stopped) i = t - 1;  // a completed elimination leaves i at the last column
  if (t > 0 && at(t - 1, t - 1) == 0) rank = i;
  if (t == 1) rank = at(0, 0) != 0 ? 1 : 0;

  if (rank == 0) return;
  x[rank - 1] = GfDiv(b[rank - 1], at(rank - 1, rank - 1), m);
  for (int r = rank - 2; r >= 0; --r) {
    std::uint8_t sum = b[r];
    for (int c = r + 1; c < rank; ++c) sum ^= GfMul(at(r, c), x[c], m);
    x[r] = GfDiv(sum, at(r, r), m);
  }
}

namespace {

// alpha^k for k = 0 .. 509, then 255 zeros. Two periods, so that a sum of
// two logarithms indexes it without a remainder by 255; the zeros take the
// syndromes' index of a zero coefficient (kZeroLog plus an exponent below
// 255), which adds nothing.
constexpr int kZeroLog = 510;
constexpr std::array<std::uint8_t, kZeroLog + 255> BuildDoubledExp() {
  std::array<std::uint8_t, kZeroLog + 255> exp{};
  for (int k = 0; k < kZeroLog; ++k) exp[k] = GfTables256.exp[k % 255];
  return exp;
}
constexpr std::array<std::uint8_t, kZeroLog + 255> kDoubledExp = BuildDoubledExp();

// Remainder of data(x) * x^e by the generator, as a shift register over the
// data in transmission order: one multiply-add row per codeword and no
// polynomial buffers, the same arithmetic as the long division.
void DivideByGenerator(std::span<const std::uint8_t> data, std::span<const std::uint8_t> generatorLogs,
                       std::span<std::uint8_t> remainder) {
  const int e = static_cast<int>(remainder.size());
  const auto& log = GfTables256.log;
  std::fill(remainder.begin(), remainder.end(), std::uint8_t{0});
  // The register's taps in register order: tap i multiplies by the
  // coefficient of x^(e-1-i).
  std::array<std::uint8_t, 68> taps{};
  for (int i = 0; i < e; ++i) taps[i] = generatorLogs[e - 1 - i];
  std::uint8_t* const reg = remainder.data();
  for (const std::uint8_t d : data) {
    const std::uint8_t lead = static_cast<std::uint8_t>(d ^ reg[0]);
    if (lead == 0) {
      std::copy(reg + 1, reg + e, reg);
      reg[e - 1] = 0;
      continue;
    }
    // Shift by one place and add lead times the generator in the same step;
    // reg[i] holds the coefficient of x^(e-1-i).
    const std::uint8_t* const product = kDoubledExp.data() + log[lead];
    for (int i = 0; i + 1 < e; ++i) reg[i] = static_cast<std::uint8_t>(reg[i + 1] ^ product[taps[i]]);
    reg[e - 1] = product[taps[e - 1]];
  }
}

}  // namespace

#if defined(__x86_64__) || defined(__i386__)
#define QR_RS_AVX2 1

namespace {

// Lane i of row b: alpha^(i + b), what a set bit b adds to lane i's product
// by alpha^i.
constexpr std::array<std::array<std::uint8_t, 32>, 8> BuildBitProducts() {
  std::array<std::array<std::uint8_t, 32>, 8> t{};
  for (int b = 0; b < 8; ++b)
    for (int i = 0; i < 32; ++i) t[b][i] = GfTables256.exp[(i + b) % 255];
  return t;
}
alignas(32) constexpr std::array<std::array<std::uint8_t, 32>, 8> kBitProducts = BuildBitProducts();

// Every syndrome at once, one to a byte lane (count <= 32), by Horner's rule
// from the highest power: a step multiplies lane i by alpha^i, a bit at a
// time, and adds the next coefficient. Shifting the 16-bit lanes by 7 - b
// brings bit b of every byte to its top, where the blend reads it.
__attribute__((target("avx2"))) int SyndromesAvx2(std::span<const std::uint8_t> powerOrder,
                                                   std::span<std::uint8_t> syndromes, int count) {
  __m256i products[8];
  for (int b = 0; b < 8; ++b)
    products[b] = _mm256_load_si256(reinterpret_cast<const __m256i*>(kBitProducts[static_cast<std::size_t>(b)].data()));
  const __m256i zero = _mm256_setzero_si256();
  __m256i acc = zero;
  for (std::size_t j = powerOrder.size(); j-- > 0;) {
    __m256i sum = _mm256_set1_epi8(static_cast<char>(powerOrder[j]));
    sum = _mm256_xor_si256(sum, _mm256_blendv_epi8(zero, products[7], acc));
    sum = _mm256_xor_si256(sum, _mm256_blendv_epi8(zero, products[6], _mm256_slli_epi16(acc, 1)));
    sum = _mm256_xor_si256(sum, _mm256_blendv_epi8(zero, products[5], _mm256_slli_epi16(acc, 2)));
    sum = _mm256_xor_si256(sum, _mm256_blendv_epi8(zero, products[4], _mm256_slli_epi16(acc, 3)));
    sum = _mm256_xor_si256(sum, _mm256_blendv_epi8(zero, products[3], _mm256_slli_epi16(acc, 4)));
    sum = _mm256_xor_si256(sum, _mm256_blendv_epi8(zero, products[2], _mm256_slli_epi16(acc, 5)));
    sum = _mm256_xor_si256(sum, _mm256_blendv_epi8(zero, products[1], _mm256_slli_epi16(acc, 6)));
    acc = _mm256_xor_si256(sum, _mm256_blendv_epi8(zero, products[0], _mm256_slli_epi16(acc, 7)));
  }
  alignas(32) std::uint8_t lanes[32];
  _mm256_store_si256(reinterpret_cast<__m256i*>(lanes), acc);
  int any = 0;
  for (int i = 0; i < count; ++i) syndromes[static_cast<std::size_t>(i)] = lanes[i], any |= lanes[i];
  return any != 0;
}

}  // namespace

#endif

int RsSyndromes(std::span<const std::uint8_t> powerOrder, std::span<std::uint8_t> syndromes, RsBlockSize blockSize) {
#ifdef QR_RS_AVX2
  const int count = 2 * blockSize.t;
  if (count <= 32 && QrDispatchIsa().avx2) return SyndromesAvx2(powerOrder.first(static_cast<std::size_t>(blockSize.n)), syndromes, count);
#endif
  return RsSyndromesPlain(powerOrder, syndromes, blockSize);
}

QrResult RsEncodeBlock(std::span<const std::uint8_t> data, std::span<std::uint8_t> out, RsBlockSize blockSize) {
  const int n = blockSize.n;
  const int k = blockSize.k;
  const int e = n - k;
  if (e < 0 || e >= static_cast<int>(RsGeneratorIndex.size()) || RsGeneratorIndex[e] < 0)
    return QR_ERR_UNDEFINED;
  const auto generatorLogs = std::span(RsGeneratorExponents).subspan(static_cast<std::size_t>(RsGeneratorIndex[e]), e + 1);
  std::array<std::uint8_t, 68> remainder{};  // the largest generator degree
  const auto ec = std::span(remainder).first(static_cast<std::size_t>(e));
  DivideByGenerator(data.first(static_cast<std::size_t>(k)), generatorLogs, ec);
  std::copy(data.begin(), data.begin() + k, out.begin());
  std::copy(ec.begin(), ec.end(), out.begin() + k);
  return QR_OK;
}

QrResult RsGeneratorLogs(int degree, std::span<std::uint8_t> logs) {
  constexpr int kLargest = 68;
  if (degree < 1 || degree > kLargest || logs.size() < static_cast<std::size_t>(degree) + 1) return QR_ERR_UNDEFINED;
  std::array<std::uint8_t, kLargest + 1> c{};  // coefficients by power
  c[0] = 1;
  for (int r = 0; r < degree; ++r) {  // multiply by (x + alpha^r)
    for (int j = r + 1; j > 0; --j) c[j] = static_cast<std::uint8_t>(c[j - 1] ^ GfMul(c[j], GfExp(r)));
    c[0] = GfMul(c[0], GfExp(r));
  }
  for (int j = 0; j <= degree; ++j) logs[j] = GfTables256.log[c[j]];
  return QR_OK;
}

QrResult RsEncodeBlockAnyDegree(std::span<const std::uint8_t> data, std::span<std::uint8_t> out,
                                RsBlockSize blockSize) {
  const int e = blockSize.n - blockSize.k;
  if (e >= 0 && e < static_cast<int>(RsGeneratorIndex.size()) && RsGeneratorIndex[e] >= 0)
    return RsEncodeBlock(data, out, blockSize);
  std::array<std::uint8_t, 69> generatorLogs{};
  if (RsGeneratorLogs(e, generatorLogs) != QR_OK) return QR_ERR_UNDEFINED;
  std::array<std::uint8_t, 68> remainder{};
  const auto ec = std::span(remainder).first(static_cast<std::size_t>(e));
  DivideByGenerator(data.first(blockSize.k), std::span(generatorLogs).first(static_cast<std::size_t>(e) + 1), ec);
  std::copy(data.begin(), data.begin() + blockSize.k, out.begin());
  std::copy(ec.begin(), ec.end(), out.begin() + blockSize.k);
  return QR_OK;
}

int RsSyndromesPlain(std::span<const std::uint8_t> powerOrder, std::span<std::uint8_t> syndromes, RsBlockSize blockSize) {
  // S_i = r(alpha^i) = sum over j of r_j alpha^(i j). The coefficients'
  // logarithms are looked up once; then four syndromes at a time walk the
  // block, each keeping i j modulo 255 by one subtraction a step: a table
  // lookup and a few additions a term, all in registers.
  const auto& log = GfTables256.log;
  const int n = blockSize.n, count = 2 * blockSize.t;
  std::array<std::uint16_t, 256> logs;  // the first n entries
  for (int j = 0; j < n; ++j) logs[j] = powerOrder[j] == 0 ? kZeroLog : log[powerOrder[j]];
  const auto step = [](int& p, int i) {
    p += i;
    if (p >= 255) p -= 255;
  };
  int any = 0;
  int i = 0;
  for (; i + 4 <= count; i += 4) {
    int p0 = 0, p1 = 0, p2 = 0, p3 = 0;
    unsigned s0 = 0, s1 = 0, s2 = 0, s3 = 0;
    for (int j = 0; j < n; ++j) {
      const int l = logs[j];
      s0 ^= kDoubledExp[l + p0], s1 ^= kDoubledExp[l + p1];
      s2 ^= kDoubledExp[l + p2], s3 ^= kDoubledExp[l + p3];
      step(p0, i), step(p1, i + 1), step(p2, i + 2), step(p3, i + 3);
    }
    syndromes[i] = static_cast<std::uint8_t>(s0), syndromes[i + 1] = static_cast<std::uint8_t>(s1);
    syndromes[i + 2] = static_cast<std::uint8_t>(s2), syndromes[i + 3] = static_cast<std::uint8_t>(s3);
    any |= static_cast<int>(s0 | s1 | s2 | s3);
  }
  for (; i < count; ++i) {
    int p = 0;
    unsigned s = 0;
    for (int j = 0; j < n; ++j) s ^= kDoubledExp[logs[j] + p], step(p, i);
    syndromes[i] = static_cast<std::uint8_t>(s);
    any |= static_cast<int>(s);
  }
  return any != 0;
}

namespace {

// The error locator Lambda(x) = 1 + Lambda_1 x + ... by Berlekamp-Massey:
// the shortest linear recurrence that generates the syndromes. Returns its
// length L, the number of errors it stands for; lambda, before (the
// locator at the last change of length) and saved need room for count + 1
// coefficients.
int ErrorLocator(std::span<const std::uint8_t> S, std::span<std::uint8_t> lambda, std::span<std::uint8_t> before,
                 std::span<std::uint8_t> saved) {
  const auto& log = GfTables256.log;
  const int count = static_cast<int>(S.size());
  std::fill(lambda.begin(), lambda.end(), std::uint8_t{0});
  std::fill(before.begin(), before.end(), std::uint8_t{0});
  lambda[0] = before[0] = 1;
  int length = 0, shift = 1;
  std::uint8_t lastDiscrepancy = 1;
  for (int k = 0; k < count; ++k) {
    // How far the recurrence so far misses S_k.
    std::uint8_t d = S[static_cast<std::size_t>(k)];
    for (int i = 1; i <= length; ++i) d ^= GfMul(lambda[static_cast<std::size_t>(i)], S[static_cast<std::size_t>(k - i)]);
    if (d == 0) {
      ++shift;
      continue;
    }
    // lambda -= (d / lastDiscrepancy) x^shift before, in the log domain.
    const int factor = log[d] + 255 - log[lastDiscrepancy];
    const bool longer = 2 * length <= k;
    if (longer) std::copy(lambda.begin(), lambda.end(), saved.begin());
    for (std::size_t i = 0; i + static_cast<std::size_t>(shift) < lambda.size(); ++i)
      if (before[i] != 0) lambda[i + static_cast<std::size_t>(shift)] ^= kDoubledExp[log[before[i]] + factor % 255];
    if (longer) {
      length = k + 1 - length;
      std::copy(saved.begin(), saved.end(), before.begin());
      lastDiscrepancy = d;
      shift = 1;
    } else {
      ++shift;
    }
  }
  return length;
}

}  // namespace

QrResult RsDecodeBlock(std::span<const std::uint8_t> in, std::span<std::uint8_t> out, RsBlockSize blockSize) {
  const int n = blockSize.n;
  const int t = blockSize.t;
  const auto& log = GfTables256.log;
  try {
    // Held in place for every block size of the symbol, so that a decode
    // allocates nothing.
    QrScratch<std::uint8_t, 256> rBuffer(n), sBuffer(2 * t);
    const std::span<std::uint8_t> r = rBuffer.Span(), S = sBuffer.Span();
    GfReverseCopy(in, r, n - 1);
    if (RsSyndromes(r, S, blockSize) == 0) {
      std::copy(in.begin(), in.begin() + n, out.begin());
      return 0;
    }

    QrScratch<std::uint8_t, 64> lambdaBuffer(2 * t + 1), beforeBuffer(2 * t + 1), savedBuffer(2 * t + 1);
    const std::span<std::uint8_t> lambda = lambdaBuffer.Span();
    const int nu = ErrorLocator(S, lambda, beforeBuffer.Span(), savedBuffer.Span());
    if (nu == 0 || nu > t) return QR_ERR_CODED_DATA;

    // Error positions: every i < n with Lambda(alpha^-i) = 0, the terms
    // Lambda_j alpha^(-i j) kept as logarithms that step down by j.
    QrScratch<int, 64> termBuffer(nu), stepBuffer(nu), positionBuffer(nu);
    const std::span<int> terms = termBuffer.Span(), steps = stepBuffer.Span(), positions = positionBuffer.Span();
    int used = 0;
    for (int j = 1; j <= nu; ++j)
      if (lambda[static_cast<std::size_t>(j)] != 0)
        terms[used] = log[lambda[static_cast<std::size_t>(j)]], steps[used] = 255 - j % 255, ++used;
    int found = 0;
    for (int i = 0; i < n; ++i) {
      unsigned value = 1;
      for (int u = 0; u < used; ++u) {
        value ^= kDoubledExp[terms[u]];
        terms[u] += steps[u];
        if (terms[u] >= 255) terms[u] -= 255;
      }
      if (value == 0) {
        // A locator with more roots than its degree is no locator.
        if (found == nu) return QR_ERR_CODED_DATA;
        positions[found++] = i;
      }
    }
    // A locator whose roots do not number nu means more errors than t.
    if (found != nu) return QR_ERR_CODED_DATA;

    // Error values by Forney: with X = alpha^position and
    // Omega(x) = S(x) Lambda(x) mod x^nu, Y = X Omega(X^-1) / Lambda'(X^-1).
    QrScratch<std::uint8_t, 64> omegaBuffer(nu);
    const std::span<std::uint8_t> omega = omegaBuffer.Span();
    for (int k = 0; k < nu; ++k) {
      std::uint8_t sum = 0;
      for (int j = 0; j <= k; ++j) sum ^= GfMul(lambda[static_cast<std::size_t>(j)], S[static_cast<std::size_t>(k - j)]);
      omega[static_cast<std::size_t>(k)] = sum;
    }
    QrScratch<std::uint8_t, 256> correctedBuffer(n);
    const std::span<std::uint8_t> corrected = correctedBuffer.Span();
    std::copy_n(in.begin(), n, corrected.begin());
    for (int l = 0; l < found; ++l) {
      const int inverse = (255 - positions[l] % 255) % 255;  // log of X^-1
      std::uint8_t numerator = 0, derivative = 0;
      for (int k = 0; k < nu; ++k)
        if (omega[static_cast<std::size_t>(k)] != 0)
          numerator ^= kDoubledExp[log[omega[static_cast<std::size_t>(k)]] + (inverse * k) % 255];
      // Lambda' keeps the odd terms only: j Lambda_j x^(j-1) with j odd.
      for (int j = 1; j <= nu; j += 2)
        if (lambda[static_cast<std::size_t>(j)] != 0)
          derivative ^= kDoubledExp[log[lambda[static_cast<std::size_t>(j)]] + (inverse * (j - 1)) % 255];
      if (derivative == 0) return QR_ERR_CODED_DATA;
      const int quotient = (log[numerator] + 255 - log[derivative]) % 255;
      const std::uint8_t value = numerator == 0 ? 0 : kDoubledExp[quotient + positions[l] % 255];
      // The syndromes of the correction, taken off the block's: all zero
      // when the corrected block is a codeword.
      if (value != 0)
        for (int i = 0; i < 2 * t; ++i)
          S[static_cast<std::size_t>(i)] ^= kDoubledExp[log[value] + (positions[l] * i) % 255];
      corrected[static_cast<std::size_t>(n - 1 - positions[l])] ^= value;
    }
    // Reject a miscorrection: the corrected block must be a codeword.
    for (const std::uint8_t s : S)
      if (s != 0) return QR_ERR_CODED_DATA;
    std::copy(corrected.begin(), corrected.end(), out.begin());
    return nu;
  } catch (const std::bad_alloc&) {
    return QR_ERR_MEMORY;
  }
}

}  // namespace qr2d::engine
