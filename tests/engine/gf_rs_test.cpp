// SPDX-License-Identifier: Apache-2.0
#include "engine/gf_rs.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <vector>

using namespace qr2d::engine;

namespace {

using Bytes = std::vector<std::uint8_t>;

// Checks finite-field arithmetic and the Reed-Solomon block coder that rests on it. The field
// tests compare tables, products, generators and the linear solver with hand-worked values or with
// identities. The block tests mostly build a codeword with RandomCodeword, damage it through
// Corrupt and pass it to RsDecodeBlock, whose non-negative result is the number of corrected
// bytes. The random engines have fixed seeds, so a failure can be repeated. A block size is
// written as n, k, t: total codewords, data codewords and the errors to correct.
TEST(GaloisField, TablesFollowTheirPolynomials) {
  // Doubling 128 leaves eight bits and is reduced by the field polynomial: 256 ^ 285 = 29.
  const Bytes first = {1, 2, 4, 8, 16, 32, 64, 128, 29, 58};
  for (std::size_t i = 0; i < first.size(); ++i) EXPECT_EQ(GfExpTable(8)[i], first[i]);
  EXPECT_EQ(GfLogTable(8)[2], 1);
  EXPECT_EQ(GfLogTable(8)[3], 25);
  for (int m : {4, 5, 8}) {
    // The number of non-zero elements: 15, 31 or 255. The powers 0..q-1 must reach each of them
    // once, and the log table must undo the exp table.
    const int q = (1 << m) - 1;
    EXPECT_EQ(GfExpTable(m)[q], 0) << m;  // the final entry
    std::vector<bool> seen(q + 1, false);
    for (int i = 0; i < q; ++i) {
      const int e = GfExpTable(m)[i];
      EXPECT_FALSE(seen[e]) << "m=" << m << " element repeats at " << i;
      seen[e] = true;
      EXPECT_EQ(GfLogTable(m)[e], i);
    }
  }
  EXPECT_EQ(GfExpTable(4)[4], 3);  // x^4 = x + 1
  EXPECT_EQ(GfExpTable(5)[5], 5);  // x^5 = x^2 + 1
}

TEST(GaloisField, EdgeCases) {
  EXPECT_EQ(GfDiv(77, 0), 0);
  EXPECT_EQ(GfMul(0, 77), 0);
  EXPECT_EQ(GfMul(77, 0), 0);
  // Exponents wrap modulo 255, so -1 means 254, the inverse of 2: 0x8E doubled is 0x11C, which
  // reduces to 1.
  EXPECT_EQ(GfExp(-1, 8), 0x8E);
  EXPECT_EQ(GfExp(255, 8), 1);
  EXPECT_EQ(GfPow(77, 0), 1);
  // A negative exponent is expected to give 1, as exponent 0 does, so GfPow cannot be used to form
  // inverses; GfDiv(1, a) does that.
  EXPECT_EQ(GfPow(77, -3), 1);
  EXPECT_EQ(GfMul(3, 7, 9), 0);  // unsupported width
  for (int a = 1; a < 256; ++a) {
    EXPECT_EQ(GfMul(GfDiv(1, a), a), 1) << a;
    EXPECT_EQ(GfPow(a, 255), 1) << a;
  }
  // In the 4-bit field the log of 9 is 14, so the exponent 15 must wrap to 0 and give 1. Reading
  // the table directly at 15 would give its final entry, 0.
  EXPECT_EQ(GfMul(2, 9, 4), GfExp(GfLogTable(4)[9] + 1, 4));
}

TEST(GaloisField, GeneratorPolynomials) {
  // Exponents of alpha, ordered from the constant term up. The constant is the product of the
  // roots, 0 + 1 + ... + 6 = 21, and the leading coefficient is alpha^0 = 1.
  const Bytes e7 = {21, 102, 238, 149, 146, 229, 87, 0};
  // Fatal, because a negative value marks a degree without a generator and would be used as an
  // offset below.
  ASSERT_GE(RsGeneratorIndex[7], 0);
  for (int i = 0; i <= 7; ++i) EXPECT_EQ(RsGeneratorExponents[RsGeneratorIndex[7] + i], e7[i]);
  const std::vector<int> present = {7,  10, 13, 15, 16, 17, 18, 20, 22, 24, 26, 28, 30, 32, 34, 36,
                                    40, 42, 44, 46, 48, 50, 52, 54, 56, 58, 60, 62, 64, 66, 68};
  for (int e = 0; e <= 68; ++e) {
    const bool expected = std::find(present.begin(), present.end(), e) != present.end();
    EXPECT_EQ(RsGeneratorIndex[e] >= 0, expected) << e;
    if (!expected) continue;
    // alpha^0..alpha^(e-1) are the roots.
    for (int root = 0; root < e; ++root) {
      // Sums the terms at x = alpha^root. The exponent root * i goes far beyond 255, so this leans
      // on the wrapping in GfExp.
      std::uint8_t v = 0;
      for (int i = 0; i <= e; ++i)
        v ^= GfMul(GfExp(RsGeneratorExponents[RsGeneratorIndex[e] + i]), GfExp(root * i));
      EXPECT_EQ(v, 0) << "e=" << e << " root " << root;
    }
  }
}

// The matrix is stored by rows, [0 5; 0 7]. With no pivot in the first column the expected rank is
// 0, although the second column is not zero, and x must keep its old contents.
TEST(GaloisField, SolveLinearWithZeroFirstColumnHasRankZero) {
  Bytes A = {0, 5, 0, 7};
  Bytes b = {3, 4};
  Bytes x = {0xAA, 0xBB};
  int rank = -1;
  GfSolveLinear(A, b, x, rank, 2);
  EXPECT_EQ(rank, 0);
  EXPECT_EQ(x, (Bytes{0xAA, 0xBB}));
}

TEST(GaloisField, SolveLinearFullRank) {
  // [1 2; 3 4] x = b with x = (5, 6)
  Bytes A = {1, 2, 3, 4};
  // Addition in the field is XOR, so b = (5 ^ 12, 15 ^ 24) = (9, 23). The casts are needed because
  // ^ yields an int, which braces would not narrow.
  Bytes b = {static_cast<std::uint8_t>(GfMul(1, 5) ^ GfMul(2, 6)), static_cast<std::uint8_t>(GfMul(3, 5) ^ GfMul(4, 6))};
  Bytes x(2, 0);
  int rank = 0;
  GfSolveLinear(A, b, x, rank, 2);
  EXPECT_EQ(rank, 2);
  EXPECT_EQ(x, (Bytes{5, 6}));
}

TEST(GaloisField, PolyModByZeroPolynomial) {
  // Both coefficients of the divisor are zero, so there is no leading term to divide by and an
  // error code is expected.
  Bytes a = {1, 2, 3}, g = {0, 0}, rem(1);
  EXPECT_EQ(GfPolyMod(a, 2, g, 1, {}, rem), QR_ERR_DIVIDE_BY_ZERO);
}

TEST(ReedSolomon, WorkedExampleVersion1M) {
  const Bytes data = {0x10, 0x20, 0x0C, 0x56, 0x61, 0x80, 0xEC, 0x11,
                      0xEC, 0x11, 0xEC, 0x11, 0xEC, 0x11, 0xEC, 0x11};
  Bytes out(26);
  // The code is systematic: the 16 data bytes come out unchanged and the 10 check bytes follow
  // them.
  ASSERT_EQ(RsEncodeBlock(data, out, RsBlockSize{26, 16, 4}), QR_OK);
  EXPECT_TRUE(std::equal(data.begin(), data.end(), out.begin()));
  const Bytes ec = {0xA5, 0x24, 0xD4, 0xC1, 0xED, 0x36, 0xC7, 0x87, 0x2C, 0x55};
  EXPECT_EQ(Bytes(out.begin() + 16, out.end()), ec);
}

TEST(ReedSolomon, NoGeneratorForEightCodewords) {
  // 18 - 10 = 8 check codewords, a degree missing from the generator list above. The 0x5A filling
  // shows that a refused call writes nothing.
  Bytes data(10, 1), out(18, 0x5A);
  EXPECT_EQ(RsEncodeBlock(data, out, RsBlockSize{18, 10, 4}), QR_ERR_UNDEFINED);
  EXPECT_EQ(out, Bytes(18, 0x5A));
}

TEST(ReedSolomon, CleanBlockIsCopied) {
  Bytes data(16, 0x33), block(26), out(26, 0);
  ASSERT_EQ(RsEncodeBlock(data, block, RsBlockSize{26, 16, 4}), QR_OK);
  EXPECT_EQ(RsDecodeBlock(block, out, RsBlockSize{26, 16, 4}), 0);
  EXPECT_EQ(out, block);
}

Bytes RandomCodeword(std::mt19937& rng, RsBlockSize blockSize) {
  Bytes data(blockSize.k);
  for (auto& d : data) d = static_cast<std::uint8_t>(rng());
  Bytes block(blockSize.n);
  EXPECT_EQ(RsEncodeBlock(data, block, blockSize), QR_OK);
  return block;
}

// Corrupts `count` distinct positions with non-zero error values.
Bytes Corrupt(std::mt19937& rng, Bytes block, int count) {
  // Shuffling all the indices and taking the first ones gives distinct places, so exactly `count`
  // bytes change. `count` must not exceed the block length.
  std::vector<int> pos(block.size());
  for (std::size_t i = 0; i < pos.size(); ++i) pos[i] = static_cast<int>(i);
  std::shuffle(pos.begin(), pos.end(), rng);
  // The value lies in 1..255; a zero would leave the byte as it was and make the error count
  // wrong.
  for (int i = 0; i < count; ++i) block[pos[i]] ^= static_cast<std::uint8_t>(1 + rng() % 255);
  return block;
}

TEST(ReedSolomon, CorrectsUpToTErrorsInEveryBlockType) {
  std::mt19937 rng(1234);
  for (const RsBlockSize& blockSize : QrBlockSizes) {
    for (int errors = 1; errors <= blockSize.t; ++errors) {
      for (int trial = 0; trial < 3; ++trial) {
        const Bytes sent = RandomCodeword(rng, blockSize);
        const Bytes received = Corrupt(rng, sent, errors);
        Bytes out(blockSize.n, 0);
        ASSERT_EQ(RsDecodeBlock(received, out, blockSize), errors)
            << "(" << int(blockSize.n) << "," << int(blockSize.k) << ") with " << errors << " errors";
        ASSERT_EQ(out, sent);
      }
    }
  }
}

TEST(ReedSolomon, SyndromesOfTheDispatchedCopyAreThePlainOnes) {
  std::mt19937 rng(41);
  for (const RsBlockSize& blockSize : QrBlockSizes)
    for (int trial = 0; trial < 6; ++trial) {
      // Codewords, words with a few errors, and words of noise or of zeros.
      Bytes block = RandomCodeword(rng, blockSize);
      if (trial == 1) block = Corrupt(rng, block, 1);
      if (trial == 2) block = Corrupt(rng, block, blockSize.t);
      if (trial == 3) for (auto& b : block) b = static_cast<std::uint8_t>(rng());
      if (trial == 4) std::fill(block.begin(), block.end(), 0);
      if (trial == 5) std::fill(block.begin(), block.end(), 0xff);
      // The two outputs start with different fillings, so a syndrome that either routine failed to
      // write would show as a difference.
      Bytes power(blockSize.n), dispatched(2 * blockSize.t, 0x77), plain(2 * blockSize.t, 0x55);
      // The first byte of a block is the coefficient of x^(n-1); the syndrome routines want the
      // coefficient of x^i at index i, hence the reversal.
      GfReverseCopy(block, power, blockSize.n - 1);
      EXPECT_EQ(RsSyndromes(power, dispatched, blockSize), RsSyndromesPlain(power, plain, blockSize));
      ASSERT_EQ(dispatched, plain) << "(" << int(blockSize.n) << "," << int(blockSize.k) << ") trial " << trial;
    }
}

TEST(ReedSolomon, BeyondTErrorsIsNeverASuccessWithWrongData) {
  std::mt19937 rng(99);
  for (const RsBlockSize& blockSize : QrBlockSizes) {
    for (int trial = 0; trial < 20; ++trial) {
      const Bytes sent = RandomCodeword(rng, blockSize);
      // One error more than t. Where n - k = 2t the minimum distance is 2t + 1, so a word t + 1
      // away from the sent one can be just t away from another codeword.
      const Bytes received = Corrupt(rng, sent, blockSize.t + 1);
      Bytes out(blockSize.n, 0);
      const QrResult r = RsDecodeBlock(received, out, blockSize);
      if (r >= 0) {
        // Only acceptable when the received word is within t of another codeword
        // (a genuine nearest-codeword decision), which the syndrome check confirms.
        Bytes power(blockSize.n), syn(2 * blockSize.t);
        GfReverseCopy(out, power, blockSize.n - 1);
        EXPECT_EQ(RsSyndromes(power, syn, blockSize), 0);
        EXPECT_LE(r, blockSize.t);
        EXPECT_NE(out, sent);
      } else {
        EXPECT_EQ(r, QR_ERR_CODED_DATA);
      }
    }
  }
}

TEST(ReedSolomon, CorruptionSeenOnlyByUncheckedSyndromesGoesUnnoticed) {
  // (26,19,2) checks S0..S3 only; adding (x-1)(x-a)(x-a^2)(x-a^3) keeps them zero.
  const RsBlockSize blockSize{26, 19, 2};
  std::mt19937 rng(5);
  const Bytes sent = RandomCodeword(rng, blockSize);
  // Holds coefficients by rising power, starting from the constant 1. It becomes {1, 1} after the
  // first factor and {2, 3, 1} after the second, as minus and plus are the same here.
  Bytes g = {1};
  for (int r = 0; r < 4; ++r) {  // multiply by (x + a^r), coefficients by power
    Bytes next(g.size() + 1, 0);
    for (std::size_t i = 0; i < g.size(); ++i) {
      next[i + 1] ^= g[i];
      next[i] ^= GfMul(g[i], GfExp(r));
    }
    g = next;
  }
  Bytes received = sent;
  // The coefficient of x^i belongs to byte n - 1 - i, so the error sits in the last five bytes of
  // the block.
  for (std::size_t i = 0; i < g.size(); ++i) received[blockSize.n - 1 - i] ^= g[i];
  Bytes out(blockSize.n);
  // A result of 0 therefore means that the 2t checked syndromes vanish, not that the block equals
  // what was sent.
  EXPECT_EQ(RsDecodeBlock(received, out, blockSize), 0);
  EXPECT_EQ(out, received);
}

}  // namespace
