// SPDX-License-Identifier: Apache-2.0
// The constant tables of Micro QR (ISO/IEC 18004:2015, versions M1-M4):
// symbol sizes, the eight symbol numbers of the format information with their
// version, level and codeword counts, and the data bit stream's mode
// indicators, count fields and terminators per version.
#pragma once

#include <array>
#include <cstdint>

#include "engine/tables.h"

namespace qr2d::engine {

inline constexpr int kMicroMinVersion = 1;
inline constexpr int kMicroMaxVersion = 4;

// Modules per side of symbol Mv: 11, 13, 15, 17.
constexpr int MicroSymbolSize(int version) { return 2 * version + 9; }
// The version of a side length, or 0 for a side no Micro QR symbol has.
constexpr int MicroVersionFromSize(int size) {
  const int version = (size - 9) / 2;
  return (version >= kMicroMinVersion && version <= kMicroMaxVersion && MicroSymbolSize(version) == size) ? version
                                                                                                           : 0;
}

// The error correction levels of Micro QR. M1 only detects errors; M2 and
// M3 have L and M, M4 L, M and Q; none has H.
enum class MicroLevel : std::int32_t { DetectionOnly = 0, L = 1, M = 2, Q = 3 };

// One symbol number of the format information: its version and level, its
// codewords (a single block), the data capacity in bits and the codewords
// the block corrects. M1 and M3 end their data with a 4-bit codeword: their
// data bits are 4 fewer than 8 x dataCodewords.
struct MicroSymbolEntry {
  std::int32_t version;
  MicroLevel level;
  std::int32_t totalCodewords;
  std::int32_t dataCodewords;  // the last one a half codeword in M1 and M3
  std::int32_t dataBits;
  std::int32_t correctable;  // fewer than half the check codewords where some guard against misdecodes
};

// By symbol number 0..7 (ISO/IEC 18004 Tables 7 and 13).
inline constexpr std::array<MicroSymbolEntry, 8> kMicroSymbols = {{
    {1, MicroLevel::DetectionOnly, 5, 3, 20, 0},
    {2, MicroLevel::L, 10, 5, 40, 1},
    {2, MicroLevel::M, 10, 4, 32, 2},
    {3, MicroLevel::L, 17, 11, 84, 2},
    {3, MicroLevel::M, 17, 9, 68, 4},
    {4, MicroLevel::L, 24, 16, 128, 3},
    {4, MicroLevel::M, 24, 14, 112, 5},
    {4, MicroLevel::Q, 24, 10, 80, 7},
}};

// The symbol number of a version and level, or -1 where the version has no
// such level.
constexpr int MicroSymbolNumber(int version, MicroLevel level) {
  for (int i = 0; i < static_cast<int>(kMicroSymbols.size()); ++i)
    if (kMicroSymbols[i].version == version && kMicroSymbols[i].level == level) return i;
  return -1;
}

// Whether the symbol's last data codeword is 4 bits long (M1, M3).
constexpr bool MicroHasHalfCodeword(const MicroSymbolEntry& entry) { return entry.dataBits % 8 != 0; }

// The Reed-Solomon block of a symbol number.
constexpr RsBlockSize MicroBlockOf(const MicroSymbolEntry& entry) {
  return {static_cast<std::uint8_t>(entry.totalCodewords), static_cast<std::uint8_t>(entry.dataCodewords),
          static_cast<std::uint8_t>(entry.correctable)};
}

// The format information is masked by 100010001000101 (QR Code's mask
// differs, so that neither symbology's format reads as the other's).
inline constexpr std::uint16_t kMicroFormatMask = 0x4445;

// Micro QR's four data masks are QR Code's references 1, 4, 6 and 7,
// numbered 00..11 (ISO/IEC 18004 Table 10).
inline constexpr std::array<int, 4> kMicroMaskToQr = {1, 4, 6, 7};
inline constexpr int kMicroMaskCount = 4;

// The data bit stream. Mode indicators are 0, 1, 2 and 3 bits long in M1-M4
// and number the modes in this order (M1 has numeric only, M2 adds
// alphanumeric, M3 byte and Kanji); no ECI, FNC1 or structured append.
inline constexpr std::array<int, 4> kMicroModes = {kQrModeNumeric, kQrModeAlnum, kQrModeByte, kQrModeKanji};

constexpr int MicroModeIndicatorBits(int version) { return version - 1; }

// The indicator value of a mode (QR Code's number), or -1 for another mode.
constexpr int MicroModeIndicator(int mode) {
  for (int i = 0; i < static_cast<int>(kMicroModes.size()); ++i)
    if (kMicroModes[i] == mode) return i;
  return -1;
}

// Width of the character count field of a mode in a version (ISO/IEC 18004
// Table 3); 0 where the version has no such mode.
constexpr int MicroCountBits(int mode, int version) {
  if (version < kMicroMinVersion || version > kMicroMaxVersion) return 0;
  const int v = version - 1;
  switch (mode) {
    case kQrModeNumeric: return std::array{3, 4, 5, 6}[v];
    case kQrModeAlnum: return std::array{0, 3, 4, 5}[v];
    case kQrModeByte: return std::array{0, 0, 4, 5}[v];
    case kQrModeKanji: return std::array{0, 0, 3, 4}[v];
    default: return 0;
  }
}

// The terminator: 3, 5, 7 or 9 zero bits.
constexpr int MicroTerminatorBits(int version) { return 2 * version + 1; }

}  // namespace qr2d::engine
