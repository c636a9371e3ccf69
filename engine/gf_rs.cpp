#include "engine/gf_rs.h"

#include <algorithm>
#include <array>
#include <new>
#include <vector>

#include "engine/scratch.h"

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

QrResult RsEncodeBlock(std::span<const std::uint8_t> data, std::span<std::uint8_t> out, RsBlockSpec blockSpec) {
  const int n = blockSpec.n;
  const int k = blockSpec.k;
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

int RsSyndromes(std::span<const std::uint8_t> powerOrder, std::span<std::uint8_t> syndromes, RsBlockSpec blockSpec) {
  // S_i = r(alpha^i) = sum over j of r_j alpha^(i j). The coefficients'
  // logarithms are looked up once; then four syndromes at a time walk the
  // block, each keeping i j modulo 255 by one subtraction a step: a table
  // lookup and a few additions a term, all in registers.
  const auto& log = GfTables256.log;
  const int n = blockSpec.n, count = 2 * blockSpec.t;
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

QrResult RsDecodeBlock(std::span<const std::uint8_t> in, std::span<std::uint8_t> out, RsBlockSpec blockSpec) {
  const int n = blockSpec.n;
  const int t = blockSpec.t;
  try {
    // Held in place for every block size of the symbol, so that a decode
    // allocates nothing.
    QrScratch<std::uint8_t, 256> rBuffer(n), sBuffer(2 * t);
    const std::span<std::uint8_t> r = rBuffer.Span(), S = sBuffer.Span();
    GfReverseCopy(in, r, n - 1);
    if (RsSyndromes(r, S, blockSpec) == 0) {
      std::copy(in.begin(), in.begin() + n, out.begin());
      return 0;
    }

    // Key equation: sum_j Lambda_{j+1} S_{t-1+i-j} = S_{t+i}.
    QrScratch<std::uint8_t, 1024> aBuffer(t * t);
    QrScratch<std::uint8_t, 256> bBuffer(t), lambdaBuffer(t);
    const std::span<std::uint8_t> A = aBuffer.Span(), b = bBuffer.Span(), lambda = lambdaBuffer.Span();
    for (int i = 0; i < t; ++i) {
      for (int j = 0; j < t; ++j) A[i * t + j] = S[t - 1 + i - j];
      b[i] = S[t + i];
    }
    int nu = 0;
    GfSolveLinear(A, b, lambda, nu, t);
    if (nu == 0) return QR_ERR_CODED_DATA;

    // Error positions: every i with Lambda(alpha^-i) = 0.
    QrScratch<int, 128> positionBuffer(t);
    const std::span<int> positions = positionBuffer.Span();
    int found = 0;
    for (int i = 0; i < n; ++i) {
      const std::uint8_t xinv = GfExp(-i);
      std::uint8_t value = 1;
      std::uint8_t power = 1;
      for (int j = 1; j <= nu; ++j) {
        power = GfMul(power, xinv);
        value ^= GfMul(lambda[j - 1], power);
      }
      if (value == 0) {
        if (found == t) return QR_ERR_CODED_DATA;
        positions[found++] = i;
      }
    }
    // A locator whose roots do not number nu means more errors than t.
    if (found != nu) return QR_ERR_CODED_DATA;

    // Error values: sum_l Y_l X_l^(j+1) = S_{j+1}.
    QrScratch<std::uint8_t, 1024> vBuffer(nu * nu);
    QrScratch<std::uint8_t, 256> rhsBuffer(nu), yBuffer(nu);
    const std::span<std::uint8_t> V = vBuffer.Span(), rhs = rhsBuffer.Span(), Y = yBuffer.Span();
    for (int j = 0; j < nu; ++j) {
      for (int l = 0; l < nu; ++l) V[j * nu + l] = GfPow(GfExp(positions[l]), j + 1);
      rhs[j] = S[j + 1];
    }
    int rank = 0;
    GfSolveLinear(V, rhs, Y, rank, nu);

    QrScratch<std::uint8_t, 256> correctedBuffer(n);
    const std::span<std::uint8_t> corrected = correctedBuffer.Span();
    std::copy_n(in.begin(), n, corrected.begin());
    for (int l = 0; l < nu; ++l) corrected[n - 1 - positions[l]] ^= Y[l];

    // Reject a miscorrection: the corrected block must be a codeword.
    GfReverseCopy(corrected, r, n - 1);
    if (RsSyndromes(r, S, blockSpec) != 0) return QR_ERR_CODED_DATA;
    std::copy(corrected.begin(), corrected.end(), out.begin());
    return nu;
  } catch (const std::bad_alloc&) {
    return QR_ERR_MEMORY;
  }
}
