// SPDX-License-Identifier: Apache-2.0
// GF(2^m) arithmetic (m = 4, 5, 8) and the Reed-Solomon block codec of QR Code.
#pragma once

#include <array>
#include <cstdint>
#include <span>

#include "engine/result.h"
#include "engine/tables.h"

namespace qr2d::engine {

// Field tables: exp[i] = alpha^i for i = 0..2^m-2 and a final 0; log[alpha^i] = i,
// log[0] = 0 as an unused placeholder. alpha = 2.
template <int M>
struct GfTables {
  std::array<std::uint8_t, (1 << M)> exp{};
  std::array<std::uint8_t, (1 << M)> log{};
};

namespace gf_detail {
template <int M>
constexpr GfTables<M> BuildTables(unsigned primitive) {
  GfTables<M> t{};
  unsigned x = 1;
  for (int i = 0; i < (1 << M) - 1; ++i) {
    t.exp[i] = static_cast<std::uint8_t>(x);
    t.log[x] = static_cast<std::uint8_t>(i);
    x <<= 1;
    if (x & (1u << M)) x ^= primitive;
  }
  t.exp[(1 << M) - 1] = 0;
  return t;
}
}  // namespace gf_detail

inline constexpr GfTables<4> GfTables16 = gf_detail::BuildTables<4>(0x13);    // x^4+x+1
inline constexpr GfTables<5> GfTables32 = gf_detail::BuildTables<5>(0x25);    // x^5+x^2+1
inline constexpr GfTables<8> GfTables256 = gf_detail::BuildTables<8>(0x11D);  // x^8+x^4+x^3+x^2+1

// The tables of field width m; empty spans for an unsupported m.
std::span<const std::uint8_t> GfExpTable(int m);
std::span<const std::uint8_t> GfLogTable(int m);

constexpr std::uint8_t GfAdd(std::uint8_t a, std::uint8_t b) { return a ^ b; }
std::uint8_t GfMul(std::uint8_t a, std::uint8_t b, int m = 8);
std::uint8_t GfDiv(std::uint8_t a, std::uint8_t b, int m = 8);  // division by 0 yields 0
std::uint8_t GfExp(int e, int m = 8);                           // alpha^e, e >= -(2^m - 1)
std::uint8_t GfPow(std::uint8_t a, int p, int m = 8);           // 1 for p <= 0

// dst[i] = src[last - i] for i = 0..last.
void GfReverseCopy(std::span<const std::uint8_t> src, std::span<std::uint8_t> dst, int last);
// out[i] = a[i] ^ b[i] for i = 0..max(degA, degB).
void GfPolyAdd(std::span<const std::uint8_t> a, int degA, std::span<const std::uint8_t> b, int degB,
               std::span<std::uint8_t> out, int m = 8);
// Long division of a by the monic g (coefficients by power). quotient may be empty.
QrResult GfPolyMod(std::span<const std::uint8_t> a, int degA, std::span<const std::uint8_t> g, int degG,
                   std::span<std::uint8_t> quotient, std::span<std::uint8_t> remainder, int m = 8);
// Solves the t x t system A.x = b (A row-major; A and b are modified). Writes
// the rank found and the solution of the leading rank x rank part.
void GfSolveLinear(std::span<std::uint8_t> A, std::span<std::uint8_t> b, std::span<std::uint8_t> x,
                   int& rank, int t, int m = 8);

// Generator polynomials g(x) = (x - a^0)...(x - a^(e-1)): RsGeneratorIndex[e] is
// the offset of its e+1 exponents (constant term first) in RsGeneratorExponents,
// or -1 where none is kept.
inline constexpr std::array<int, 32> kRsGeneratorDegrees = {
    7, 10, 13, 15, 16, 17, 18, 20, 22, 24, 26, 28, 30, 32, 34, 36,
    40, 42, 44, 46, 48, 50, 52, 54, 56, 58, 60, 62, 64, 66, 68, 0};

namespace gf_detail {
constexpr int GeneratorCount() { return 31; }
constexpr int ExponentCount() {
  int total = 0;
  for (int i = 0; i < GeneratorCount(); ++i) total += kRsGeneratorDegrees[i] + 1;
  return total;
}
constexpr std::array<std::int32_t, 69> BuildGeneratorIndex() {
  std::array<std::int32_t, 69> index{};
  for (auto& v : index) v = -1;
  int offset = 0;
  for (int i = 0; i < GeneratorCount(); ++i) {
    index[kRsGeneratorDegrees[i]] = offset;
    offset += kRsGeneratorDegrees[i] + 1;
  }
  return index;
}
constexpr std::array<std::uint8_t, ExponentCount()> BuildGeneratorExponents() {
  std::array<std::uint8_t, ExponentCount()> out{};
  // Plain arrays keep the compile-time evaluation within every compiler's step limit.
  std::uint8_t exp[256] = {};
  std::uint8_t log[256] = {};
  for (int i = 0; i < 256; ++i) {
    exp[i] = GfTables256.exp[i];
    log[i] = GfTables256.log[i];
  }
  int offset = 0;
  for (int i = 0; i < GeneratorCount(); ++i) {
    const int e = kRsGeneratorDegrees[i];
    std::uint8_t c[69] = {};  // coefficients by power
    c[0] = 1;
    for (int r = 0; r < e; ++r) {  // multiply by (x + alpha^r)
      for (int j = r + 1; j > 0; --j) {
        const std::uint8_t prod = (c[j] == 0) ? 0 : exp[(log[c[j]] + r) % 255];
        c[j] = static_cast<std::uint8_t>(c[j - 1] ^ prod);
      }
      c[0] = (c[0] == 0) ? 0 : exp[(log[c[0]] + r) % 255];
    }
    for (int j = 0; j <= e; ++j) out[offset + j] = log[c[j]];
    offset += e + 1;
  }
  return out;
}
}  // namespace gf_detail

inline constexpr std::array<std::int32_t, 69> RsGeneratorIndex = gf_detail::BuildGeneratorIndex();
inline constexpr auto RsGeneratorExponents = gf_detail::BuildGeneratorExponents();

// Systematic encoding: out = the k data codewords followed by n-k error correction codewords.
QrResult RsEncodeBlock(std::span<const std::uint8_t> data, std::span<std::uint8_t> out, RsBlockSize blockSize);
// The logarithms of g(x)'s coefficients for any degree 1..68 (constant term
// first, degree + 1 of them), built on demand; QR_ERR_UNDEFINED beyond.
QrResult RsGeneratorLogs(int degree, std::span<std::uint8_t> logs);
// RsEncodeBlock for any number of error correction codewords 1..68: the kept
// generators where they exist, others built (rMQR uses 8, 9, 12 and 14 too).
QrResult RsEncodeBlockAnyDegree(std::span<const std::uint8_t> data, std::span<std::uint8_t> out,
                                RsBlockSize blockSize);
// S_i = r(alpha^i) for i = 0..2t-1 of a block in power order; 1 if any is non-zero.
// All of them in byte lanes with AVX2 where the processor has it, else the
// plain twin, which computes four at a time in registers.
int RsSyndromes(std::span<const std::uint8_t> powerOrder, std::span<std::uint8_t> syndromes, RsBlockSize blockSize);
int RsSyndromesPlain(std::span<const std::uint8_t> powerOrder, std::span<std::uint8_t> syndromes, RsBlockSize blockSize);
// Corrects a received block (transmission order): the error locator by
// Berlekamp-Massey, its roots by trying every position, the values by
// Forney, and the corrected block checked to be a codeword. Returns the
// number of corrected codewords, or QR_ERR_CODED_DATA / QR_ERR_MEMORY.
QrResult RsDecodeBlock(std::span<const std::uint8_t> in, std::span<std::uint8_t> out, RsBlockSize blockSize);

}  // namespace qr2d::engine
