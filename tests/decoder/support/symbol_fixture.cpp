// SPDX-License-Identifier: Apache-2.0
#include "support/symbol_fixture.h"

#include "engine/bch.h"
#include "engine/gf_rs.h"
#include "engine/layout.h"

using namespace qr2d::engine;

// Builds QR module matrices from data bits and spoils chosen parts of them. Bits gathered in a
// BitStream are packed and padded to codewords, Interleave adds error correction and puts them in
// placement order, and BuildSymbol lays them masked on the modules that CodewordModules lists,
// then writes the format and version words. The Spoil functions overwrite only those words in a
// finished matrix. A matrix is row by row, one byte per module.
BitStream& BitStream::Put(std::uint32_t value, int bits) {
  for (int i = bits - 1; i >= 0; --i) bits_.push_back(static_cast<std::uint8_t>((value >> i) & 1u));
  return *this;
}

Bytes BitStream::Codewords(int codewords) const {
  Bytes out((bits_.size() + 7) / 8, 0);
  // Bit 0 becomes the top bit of byte 0, and bit 9 goes to byte 1 shifted left by 6. Unfilled low
  // bits of the last byte stay zero.
  for (std::size_t i = 0; i < bits_.size(); ++i) out[i / 8] |= static_cast<std::uint8_t>(bits_[i] << (7 - i % 8));
  // The pad index starts at 0 whatever the stream length, so the first pad byte is 0xEC. A stream
  // longer than the requested count is returned uncut.
  for (std::size_t i = 0; out.size() < static_cast<std::size_t>(codewords); ++i) out.push_back(i % 2 ? 0x11 : 0xEC);
  return out;
}

Bytes StreamCodewords(int version, int levelIndex, const BitStream& stream) {
  return stream.Codewords(QrDataCodewords(version, levelIndex));
}

namespace {

// The placed sequence: data codeword j of every block, then the extra data
// codewords of group 2, then error correction codeword j of every block.
Bytes Interleave(int version, int levelIndex, std::span<const std::uint8_t> data) {
  const QrLevelLayout& l = QrLevelLayouts[version][levelIndex];
  const int blocks = l.count1 + l.count2;
  const RsBlockSize s1 = QrBlockSizes[l.block1];
  const int ec = s1.n - s1.k;
  const int d = l.totalCodewords - l.ecCodewords;
  Bytes seq(l.totalCodewords, 0);
  int offset = 0;
  for (int b = 0; b < blocks; ++b) {
    const RsBlockSize s = b < l.count1 ? s1 : QrBlockSizes[l.block2];
    Bytes block(s.n, 0);
    RsEncodeBlock(data.subspan(offset, s.k), block, s);
    // For two blocks of 15 data codewords and two of 16, block 2 puts codeword 3 at 3 * 4 + 2 =
    // 14. Its last, codeword 15, has no partner in group 1 and goes to 15 * 4 + 0 = 60. This
    // relies on group 2 blocks being just one codeword longer.
    for (int j = 0; j < s.k; ++j) seq[j < s1.k ? j * blocks + b : s1.k * blocks + (b - l.count1)] = block[j];
    for (int j = 0; j < ec; ++j) seq[d + j * blocks + b] = block[s.k + j];
    offset += s.k;
  }
  return seq;
}

// The first word more than 3 bits from every codeword of a table.
template <typename Table>
std::uint32_t FarFromEvery(const Table& codewords, int bits, int first) {
  for (std::uint32_t w = 0; w < (1u << bits); ++w) {
    bool far = true;
    for (std::size_t i = first; i < codewords.size() && far; ++i) far = __builtin_popcount(w ^ codewords[i]) > 3;
    if (far) return w;
  }
  return ~0u;
}

}  // namespace

void SpoilFormatInformation(Bytes& matrix, int size) {
  const std::uint32_t junk = FarFromEvery(QrFormatCodewords, 15, 0);
  for (int copy = 1; copy <= 2; ++copy) {
    const auto pos = QrFormatPositions(copy, size);
    // The format mask is applied here too, so a reader that removes it gets the junk word itself.
    for (int i = 0; i < 15; ++i) matrix[pos[i].row * size + pos[i].col] = ((junk >> (14 - i)) & 1u) ^ QrFormatMask[i];
  }
}

void WriteVersionCopy(Bytes& matrix, int size, int copy, std::uint32_t word) {
  for (int b = 0; b < 18; ++b) {
    const QrModulePos p = QrVersionBitPosition(copy, size, b);
    matrix[p.row * size + p.col] = (word >> b) & 1u;
  }
}

void SpoilVersionCopy(Bytes& matrix, int size, int copy) {
  // Version words exist only from version 7, so the search skips the lower table entries.
  WriteVersionCopy(matrix, size, copy, FarFromEvery(QrVersionCodewords, 18, 7));
}

std::vector<std::vector<std::pair<int, int>>> CodewordModules(int version) {
  const int n = QrSymbolSize(version);
  QrSymbolInfo info;
  info.version = version;
  Bytes map(n * n);
  QrBuildDataMap(info, map);
  const int total = QrLevelLayouts[version][0].totalCodewords;
  std::vector<std::vector<std::pair<int, int>>> modules(total);
  int index = 0;
  QrForEachDataModule(n, map, [&](int r, int c) {
    // Modules beyond the last whole codeword are remainder bits and are dropped: version 2 has 359
    // data modules for 44 codewords, which leaves 7.
    if (index / 8 < total) modules[index / 8].emplace_back(r, c);
    ++index;
  });
  return modules;
}

Bytes BuildSymbol(int version, int levelIndex, int mask, std::span<const std::uint8_t> data) {
  const int n = QrSymbolSize(version);
  Bytes matrix(n * n, 0);
  const Bytes seq = Interleave(version, levelIndex, data);
  const auto modules = CodewordModules(version);
  for (std::size_t i = 0; i < seq.size(); ++i)
    for (int bit = 0; bit < 8; ++bit) {
      const auto [r, c] = modules[i][bit];
      matrix[r * n + c] = QrMaskModule(mask, r, c, (seq[i] >> (7 - bit)) & 1u);
    }

  // The index is the two level bits followed by the three mask bits: indicator 1 with mask 5 gives
  // 13.
  const std::uint16_t format = QrFormatCodewords[QrEcIndicatorMap[levelIndex] << 3 | mask];
  for (int copy = 1; copy <= 2; ++copy) {
    const auto pos = QrFormatPositions(copy, n);
    for (int i = 0; i < 15; ++i) matrix[pos[i].row * n + pos[i].col] = ((format >> (14 - i)) & 1u) ^ QrFormatMask[i];
  }
  if (version >= 7)
    for (int copy = 1; copy <= 2; ++copy)
      for (int b = 0; b < 18; ++b) {
        const QrModulePos p = QrVersionBitPosition(copy, n, b);
        // Version bits go lowest first, while the format loop above starts from the highest bit.
        matrix[p.row * n + p.col] = (QrVersionCodewords[version] >> b) & 1u;
      }
  return matrix;
}
