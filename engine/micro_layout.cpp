// SPDX-License-Identifier: Apache-2.0
#include "engine/micro_layout.h"

#include <algorithm>
#include <bit>
#include <cstdlib>

namespace qr2d::engine {

namespace {

constexpr int kFinderSize = 7;
constexpr int kFormatBits = 15;

// Row-major index; row is widened before the multiplication.
std::size_t At(int size, int row, int col) { return static_cast<std::size_t>(row) * size + col; }

// Dark on the outer ring and the 3 x 3 centre, light between.
bool FinderDark(int row, int col) {
  // The distance in rings from the centre (3, 3): 3 is the outer ring, 2 the light one, 1 and 0
  // the dark centre. Module (1, 3) has ring 2 and is light, (0, 5) has ring 3 and is dark.
  const int ring = std::max(std::abs(row - 3), std::abs(col - 3));
  return ring != 2;
}

}  // namespace

// Light separator modules are not written, so the matrix has to arrive cleared.
void MicroPlaceFunctionPatterns(int size, std::span<std::uint8_t> modules) {
  for (int row = 0; row < kFinderSize; ++row)
    for (int col = 0; col < kFinderSize; ++col) modules[At(size, row, col)] = FinderDark(row, col) ? 1 : 0;
  // The separator (row and column 7) stays light; the timing patterns are
  // dark on even positions from the separator to the far edge.
  for (int i = kFinderSize + 1; i < size; ++i) {
    modules[At(size, 0, i)] = i % 2 == 0 ? 1 : 0;
    modules[At(size, i, 0)] = i % 2 == 0 ? 1 : 0;
  }
}

int MicroCodewordBits(const MicroSymbolEntry& entry, int i) {
  // Only the last data codeword can be short; the check codewords after it are full bytes, so
  // their bits start 4 modules earlier than a whole byte would put them.
  return (MicroHasHalfCodeword(entry) && i == entry.dataCodewords - 1) ? 4 : 8;
}

void MicroPlaceCodewords(const MicroSymbolEntry& entry, std::span<std::uint8_t> modules,
                         std::span<const std::uint8_t> sequence) {
  const int size = MicroSymbolSize(entry.version);
  int codeword = 0;
  int bit = 0;  // within the codeword, 0 most significant
  MicroForEachDataModule(size, [&](int row, int col) {
    // Keeps a module visited after the last codeword from indexing past the sequence.
    if (codeword >= entry.totalCodewords) return;
    // Most significant bit first. A 4-bit codeword uses shifts 7 to 4 and so sends the high half
    // of its byte.
    modules[At(size, row, col)] = (sequence[codeword] >> (7 - bit)) & 1;
    // The length is looked up for the current codeword, before the index moves on.
    if (++bit == MicroCodewordBits(entry, codeword)) bit = 0, ++codeword;
  });
}

void MicroReadCodewords(const MicroSymbolEntry& entry, std::span<const std::uint8_t> modules,
                        std::span<std::uint8_t> sequence) {
  const int size = MicroSymbolSize(entry.version);
  // Bits are only ORed in below, so old contents would survive without this. It also leaves the
  // low half of a 4-bit codeword zero.
  std::fill_n(sequence.begin(), entry.totalCodewords, std::uint8_t{0});
  int codeword = 0;
  int bit = 0;
  // The same visiting order and codeword lengths as in MicroPlaceCodewords; a change to one has to
  // be made in the other.
  MicroForEachDataModule(size, [&](int row, int col) {
    if (codeword >= entry.totalCodewords) return;
    if (modules[At(size, row, col)] != 0) sequence[codeword] |= static_cast<std::uint8_t>(0x80 >> bit);
    if (++bit == MicroCodewordBits(entry, codeword)) bit = 0, ++codeword;
  });
}

void MicroApplyMask(int size, int mask, std::span<std::uint8_t> modules) {
  MicroForEachDataModule(size, [&](int row, int col) {
    // The toggle needs modules of exactly 0 or 1. Function modules are not visited, so the format
    // information is unaffected by masking.
    if (MicroMaskFlips(mask, row, col)) modules[At(size, row, col)] ^= 1;
  });
}

int MicroMaskScore(int size, std::span<const std::uint8_t> modules) {
  int right = 0;
  int bottom = 0;
  // Starting at 1 skips the timing modules in row 0 and column 0; the bottom right corner counts
  // in both sums.
  for (int i = 1; i < size; ++i) {
    right += modules[At(size, i, size - 1)] != 0 ? 1 : 0;
    bottom += modules[At(size, size - 1, i)] != 0 ? 1 : 0;
  }
  // With 5 dark modules on the right and 9 at the bottom the score is 5 * 16 + 9 = 89.
  return MicroEdgeScore(right, bottom);
}

std::array<QrModulePos, 15> MicroFormatPositions() {
  std::array<QrModulePos, 15> positions{};
  for (int i = 0; i < 8; ++i) positions[i] = {8, 1 + i};
  // Starts at row 7 because the corner (8, 8) already belongs to the first run: 8 + 7 = 15
  // positions.
  for (int i = 0; i < 7; ++i) positions[8 + i] = {7 - i, 8};
  return positions;
}

std::uint16_t MicroFormatWord(int symbolNumber, int mask) {
  // The five data bits are the symbol number above the two mask bits: symbol number 5 with mask 2
  // is index 22.
  return static_cast<std::uint16_t>(QrFormatCodewords[(symbolNumber << 2) | mask] ^ kMicroFormatMask);
}

void MicroPlaceFormatInfo(int size, int symbolNumber, int mask, std::span<std::uint8_t> modules) {
  const std::uint16_t word = MicroFormatWord(symbolNumber, mask);
  const auto positions = MicroFormatPositions();
  // Bit 14 goes to position 0, matching the order in which MicroReadFormatInfo shifts the bits in.
  for (int i = 0; i < kFormatBits; ++i)
    modules[At(size, positions[i].row, positions[i].col)] = (word >> (kFormatBits - 1 - i)) & 1;
}

QrResult MicroReadFormatInfo(int size, std::span<const std::uint8_t> modules, int& symbolNumber, int& mask) {
  std::uint32_t word = 0;
  for (const QrModulePos p : MicroFormatPositions()) word = word << 1 | (modules[At(size, p.row, p.col)] != 0 ? 1 : 0);
  // The 32 codewords lie at least 7 bits apart: one at most is within 3.
  for (std::uint32_t d = 0; d < 32; ++d) {
    // The candidates already carry the format mask, so the word is compared as read, and d splits
    // back into symbol number and mask.
    const int distance = std::popcount(word ^ MicroFormatWord(static_cast<int>(d >> 2), static_cast<int>(d & 3)));
    if (distance <= 3) {
      symbolNumber = static_cast<int>(d >> 2);
      mask = static_cast<int>(d & 3);
      // Between 0 and 3, so callers can tell success from a negative error code.
      return distance;
    }
  }
  // symbolNumber and mask keep the caller's values here.
  return QR_ERR_FORMAT_INFO;
}

}  // namespace qr2d::engine
