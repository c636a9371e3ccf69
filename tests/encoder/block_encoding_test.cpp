// SPDX-License-Identifier: Apache-2.0
// Reed-Solomon encoding of the blocks against the long division written from
// the definition: the error correction codewords are the remainder of
// data(x) * x^e by the generator of degree e.
#include <gtest/gtest.h>

#include <random>
#include <set>
#include <vector>

#include "engine/gf_rs.h"
#include "engine/tables.h"

using namespace qr2d::engine;

namespace {

using Bytes = std::vector<std::uint8_t>;

// The generator of degree e, coefficients by power, from its logarithms.
Bytes Generator(int e) {
  Bytes g(e + 1);
  for (int j = 0; j <= e; ++j) g[j] = GfExp(RsGeneratorExponents[RsGeneratorIndex[e] + j]);
  return g;
}

// Remainder of data(x) * x^e by the generator: data[0] is the highest power.
Bytes Remainder(const Bytes& data, int e) {
  const int k = static_cast<int>(data.size());
  Bytes a(k + e, 0);  // coefficients by power
  for (int i = 0; i < k; ++i) a[k + e - 1 - i] = data[i];
  Bytes remainder(e);
  EXPECT_EQ(GfPolyMod(a, k + e - 1, Generator(e), e, {}, remainder), QR_OK);
  return Bytes(remainder.rbegin(), remainder.rend());  // highest power first
}

}  // namespace

// Every block type of the symbols, with random data, runs of zeros (the
// register shifts without adding) and all-0xFF data.
TEST(BlockEncoding, EqualsTheLongDivision) {
  std::mt19937 rng(3);
  for (const RsBlockSize& blockSize : QrBlockSizes)
    for (int kind = 0; kind < 3; ++kind) {
      Bytes data(blockSize.k);
      for (auto& b : data) b = kind == 2 ? 0xFF : static_cast<std::uint8_t>(kind == 1 && rng() % 3 != 0 ? 0 : rng());
      Bytes out(blockSize.n);
      ASSERT_EQ(RsEncodeBlock(data, out, blockSize), QR_OK);
      const Bytes expected = Remainder(data, blockSize.n - blockSize.k);
      EXPECT_EQ(Bytes(out.begin(), out.begin() + blockSize.k), data) << int(blockSize.n) << "," << int(blockSize.k);
      EXPECT_EQ(Bytes(out.begin() + blockSize.k, out.end()), expected) << int(blockSize.n) << "," << int(blockSize.k);
    }
}
