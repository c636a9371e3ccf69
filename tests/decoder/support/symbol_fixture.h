// SPDX-License-Identifier: Apache-2.0
// Small hand-built symbols for the decoder tests: data bit streams and module
// matrices assembled directly from the standard's rules, without the encoder.
#pragma once

#include <cstdint>
#include <span>
#include <utility>
#include <vector>

using Bytes = std::vector<std::uint8_t>;

// A data bit stream written most significant bit first.
class BitStream {
 public:
  BitStream& Put(std::uint32_t value, int bits);
  // Pads to a whole codeword and then to `codewords` with 0xEC, 0x11.
  Bytes Codewords(int codewords) const;
  int Bits() const { return static_cast<int>(bits_.size()); }

 private:
  std::vector<std::uint8_t> bits_;
};

// Error-correction encodes and interleaves the D data codewords of a version
// and level index, places them, masks and writes both format (and version)
// information copies. Function patterns are left light.
Bytes BuildSymbol(int version, int levelIndex, int mask, std::span<const std::uint8_t> data);

// The (row, column) modules of each placed codeword, in placement order.
std::vector<std::vector<std::pair<int, int>>> CodewordModules(int version);

// Writes bits into both format information copies (version copies) that are
// more than 3 bits from every codeword, so that no copy can be read.
void SpoilFormatInformation(Bytes& matrix, int size);
void SpoilVersionCopy(Bytes& matrix, int size, int copy);
void WriteVersionCopy(Bytes& matrix, int size, int copy, std::uint32_t word);

// The data codewords that a stream of mode/count/characters produces.
Bytes StreamCodewords(int version, int levelIndex, const BitStream& stream);
