// SPDX-License-Identifier: Apache-2.0
#include "engine/rmqr_codewords.h"

#include <algorithm>
#include <array>

#include "engine/gf_rs.h"

namespace qr2d::engine {

namespace {

// A Reed-Solomon block over 8-bit symbols has at most 255 codewords, which also fits the
// byte-sized fields of RsBlockSize.
constexpr int kLongestBlock = 255;

int BlockData(const RmqrBlockShape& shape, int block) {
  return shape.shortData + (block >= shape.shortBlocks ? 1 : 0);
}

RsBlockSize BlockSizeOf(const RmqrBlockShape& shape, int block) {
  const int k = BlockData(shape, block);
  const int n = k + shape.ecPerBlock;
  // Two error correction codewords are needed per corrected error, so an odd count rounds down: 7
  // corrects 3.
  return {static_cast<std::uint8_t>(n), static_cast<std::uint8_t>(k), static_cast<std::uint8_t>(shape.ecPerBlock / 2)};
}

}  // namespace

RmqrBlockShape RmqrBlockShapeOf(int sizeIndex, int level) {
  const RmqrSizeLayout& layout = RmqrSizeLayouts[sizeIndex];
  const RmqrLevelBlocks& b = layout.levels[level];
  RmqrBlockShape s;
  s.blocks = b.blocks;
  s.ecPerBlock = b.ecPerBlock;
  s.totalCodewords = layout.totalCodewords;
  s.dataCodewords = RmqrDataCodewords(sizeIndex, level);
  s.shortData = s.dataCodewords / s.blocks;
  // The remainder is the number of long blocks. 43 data codewords in 4 blocks give shortData 10
  // and 3 long blocks, hence 1 short one: 10 + 3 * 11 = 43. An even division makes every block
  // short.
  s.shortBlocks = s.blocks - s.dataCodewords % s.blocks;
  return s;
}

// j must be below the block's own data count. Only long blocks have j == shortData: with 4 blocks,
// 1 of them short with 10, block 2's last codeword stands at 40 + (2 - 1) = 41. A short block
// asked for it would get another codeword's place.
int RmqrDataCodewordPosition(const RmqrBlockShape& shape, int block, int j) {
  if (j < shape.shortData) return j * shape.blocks + block;
  return shape.shortData * shape.blocks + (block - shape.shortBlocks);
}

int RmqrEcCodewordPosition(const RmqrBlockShape& shape, int block, int j) {
  return shape.dataCodewords + j * shape.blocks + block;
}

QrResult RmqrInterleave(int sizeIndex, int level, std::span<const std::uint8_t> data,
                        std::span<std::uint8_t> sequence) {
  const RmqrBlockShape shape = RmqrBlockShapeOf(sizeIndex, level);
  if (data.size() != static_cast<std::size_t>(shape.dataCodewords) ||
      sequence.size() != static_cast<std::size_t>(shape.totalCodewords))
    return QR_ERR_UNDEFINED;
  std::array<std::uint8_t, kLongestBlock> block{};
  std::size_t first = 0;  // the block's first data codeword
  for (int b = 0; b < shape.blocks; ++b) {
    const RsBlockSize sizes = BlockSizeOf(shape, b);
    // The encoder fills block with the k data codewords followed by the error correction ones, as
    // the two loops below split it.
    const QrResult rc = RsEncodeBlockAnyDegree(data.subspan(first, sizes.k), block, sizes);
    if (rc != QR_OK) return rc;
    for (int j = 0; j < sizes.k; ++j) sequence[RmqrDataCodewordPosition(shape, b, j)] = block[j];
    for (int j = 0; j < shape.ecPerBlock; ++j) sequence[RmqrEcCodewordPosition(shape, b, j)] = block[sizes.k + j];
    first += sizes.k;
  }
  return QR_OK;
}

QrResult RmqrCorrectCodewords(int sizeIndex, int level, std::span<const std::uint8_t> sequence,
                              std::span<std::uint8_t> data, int& corrected) {
  const RmqrBlockShape shape = RmqrBlockShapeOf(sizeIndex, level);
  // Larger spans are accepted here, unlike in RmqrInterleave; only the leading codewords are used.
  if (data.size() < static_cast<std::size_t>(shape.dataCodewords) ||
      sequence.size() < static_cast<std::size_t>(shape.totalCodewords))
    return QR_ERR_UNDEFINED;
  std::array<std::uint8_t, kLongestBlock> received{}, fixed{}, again{};
  std::size_t first = 0;
  int changed = 0;
  for (int b = 0; b < shape.blocks; ++b) {
    const RsBlockSize sizes = BlockSizeOf(shape, b);
    for (int j = 0; j < sizes.k; ++j) received[j] = sequence[RmqrDataCodewordPosition(shape, b, j)];
    for (int j = 0; j < shape.ecPerBlock; ++j) received[sizes.k + j] = sequence[RmqrEcCodewordPosition(shape, b, j)];
    const QrResult rc = RsDecodeBlock(std::span(received).first(sizes.n), fixed, sizes);
    // A negative value is an error code; zero or more is the number of codewords corrected in this
    // block.
    if (rc < 0) return rc;
    // Compares all n codewords, so the corrected block must be exactly what its data encodes to.
    if (RsEncodeBlockAnyDegree(std::span(fixed).first(sizes.k), again, sizes) != QR_OK ||
        !std::equal(fixed.begin(), fixed.begin() + sizes.n, again.begin())) {
      QrReportError(QR_ERR_CODED_DATA, "RmqrCorrectCodewords >> block check");
      return QR_ERR_CODED_DATA;
    }
    changed += rc;
    // Written block by block: if a later block fails, data already holds the earlier ones, so
    // callers must use it only after QR_OK.
    std::copy(fixed.begin(), fixed.begin() + sizes.k, data.begin() + static_cast<std::ptrdiff_t>(first));
    first += sizes.k;
  }
  // Set only once every block has passed.
  corrected = changed;
  return QR_OK;
}

}  // namespace qr2d::engine
