// SPDX-License-Identifier: Apache-2.0
// The constant tables of rMQR (ISO/IEC 23941): the 32 symbol sizes, their
// error correction blocks at levels M and H, the alignment pattern columns,
// the character count widths, the mode indicators and the format masks.
#pragma once

#include <array>
#include <cstdint>

namespace qr2d::engine {

inline constexpr int kRmqrSizeCount = 32;

// Levels by their format-information bit.
inline constexpr int kRmqrLevelM = 0;
inline constexpr int kRmqrLevelH = 1;

struct RmqrSize {
  std::int32_t height;
  std::int32_t width;
};

// By size index (the five low bits of the format information): heights 7 to
// 17, each with its widths in ascending order.
inline constexpr std::array<RmqrSize, kRmqrSizeCount> RmqrSizes = {{
    {7, 43},  {7, 59},  {7, 77},  {7, 99},  {7, 139},                        // 0..4
    {9, 43},  {9, 59},  {9, 77},  {9, 99},  {9, 139},                        // 5..9
    {11, 27}, {11, 43}, {11, 59}, {11, 77}, {11, 99}, {11, 139},             // 10..15
    {13, 27}, {13, 43}, {13, 59}, {13, 77}, {13, 99}, {13, 139},             // 16..21
    {15, 43}, {15, 59}, {15, 77}, {15, 99}, {15, 139},                       // 22..26
    {17, 43}, {17, 59}, {17, 77}, {17, 99}, {17, 139},                       // 27..31
}};

// The size index of height x width, or -1 for a size rMQR does not have.
constexpr int RmqrSizeIndex(int height, int width) {
  for (int i = 0; i < kRmqrSizeCount; ++i)
    if (RmqrSizes[i].height == height && RmqrSizes[i].width == width) return i;
  return -1;
}

// The blocks of one level: every block has the same number of error
// correction codewords; the data codewords are shared out as evenly as they
// go, the longer blocks (one more data codeword) last.
struct RmqrLevelBlocks {
  std::int32_t blocks;
  std::int32_t ecPerBlock;
};

struct RmqrSizeLayout {
  std::int32_t totalCodewords;
  std::array<RmqrLevelBlocks, 2> levels;  // M, H
};

inline constexpr std::array<RmqrSizeLayout, kRmqrSizeCount> RmqrSizeLayouts = {{
    {13, {{{1, 7}, {1, 10}}}},     // R7x43
    {21, {{{1, 9}, {1, 14}}}},     // R7x59
    {32, {{{1, 12}, {1, 22}}}},    // R7x77
    {44, {{{1, 16}, {1, 30}}}},    // R7x99
    {68, {{{1, 24}, {2, 22}}}},    // R7x139
    {21, {{{1, 9}, {1, 14}}}},     // R9x43
    {33, {{{1, 12}, {1, 22}}}},    // R9x59
    {49, {{{1, 18}, {2, 16}}}},    // R9x77
    {66, {{{1, 24}, {2, 22}}}},    // R9x99
    {99, {{{2, 18}, {3, 22}}}},    // R9x139
    {15, {{{1, 8}, {1, 10}}}},     // R11x27
    {31, {{{1, 12}, {1, 20}}}},    // R11x43
    {47, {{{1, 16}, {2, 16}}}},    // R11x59
    {67, {{{1, 24}, {2, 22}}}},    // R11x77
    {89, {{{2, 16}, {2, 30}}}},    // R11x99
    {132, {{{2, 24}, {3, 30}}}},   // R11x139
    {21, {{{1, 9}, {1, 14}}}},     // R13x27
    {41, {{{1, 14}, {1, 28}}}},    // R13x43
    {60, {{{1, 22}, {2, 20}}}},    // R13x59
    {85, {{{2, 16}, {2, 28}}}},    // R13x77
    {113, {{{2, 20}, {3, 26}}}},   // R13x99
    {166, {{{3, 20}, {4, 28}}}},   // R13x139
    {51, {{{1, 18}, {2, 18}}}},    // R15x43
    {74, {{{1, 26}, {2, 24}}}},    // R15x59
    {103, {{{2, 18}, {3, 24}}}},   // R15x77
    {136, {{{2, 24}, {4, 22}}}},   // R15x99
    {199, {{{3, 24}, {5, 26}}}},   // R15x139
    {61, {{{1, 22}, {2, 20}}}},    // R17x43
    {88, {{{2, 16}, {2, 30}}}},    // R17x59
    {122, {{{2, 22}, {3, 28}}}},   // R17x77
    {160, {{{3, 20}, {4, 26}}}},   // R17x99
    {232, {{{4, 20}, {6, 26}}}},   // R17x139
}};

// The most codewords of any size (R17x139), and the most data codewords (at level M).
inline constexpr int kRmqrMaxCodewords = 232;
inline constexpr int kRmqrMaxDataCodewords = 152;

// Data codewords of a size at a level.
constexpr int RmqrDataCodewords(int sizeIndex, int level) {
  const RmqrSizeLayout& s = RmqrSizeLayouts[sizeIndex];
  return s.totalCodewords - s.levels[level].blocks * s.levels[level].ecPerBlock;
}

// Columns of the alignment patterns (their centres) by symbol width; each
// carries a vertical timing pattern between its top and bottom pattern.
struct RmqrAlignmentColumns {
  std::int32_t width;
  std::int32_t count;
  std::array<std::int32_t, 4> columns;
};
inline constexpr std::array<RmqrAlignmentColumns, 6> RmqrAlignmentTable = {{
    {27, 0, {0, 0, 0, 0}},
    {43, 1, {21, 0, 0, 0}},
    {59, 2, {19, 39, 0, 0}},
    {77, 2, {25, 51, 0, 0}},
    {99, 3, {23, 49, 75, 0}},
    {139, 4, {27, 55, 83, 111}},
}};

// The alignment columns of a width (an empty row for a width rMQR lacks).
constexpr const RmqrAlignmentColumns& RmqrAlignmentFor(int width) {
  for (const RmqrAlignmentColumns& a : RmqrAlignmentTable)
    if (a.width == width) return a;
  return RmqrAlignmentTable[0];
}

// The 3-bit mode indicators.
inline constexpr int kRmqrModeBits = 3;
inline constexpr int kRmqrModeTerminator = 0;
inline constexpr int kRmqrModeNumeric = 1;
inline constexpr int kRmqrModeAlnum = 2;
inline constexpr int kRmqrModeByte = 3;
inline constexpr int kRmqrModeKanji = 4;
inline constexpr int kRmqrModeFnc1First = 5;
inline constexpr int kRmqrModeFnc1Second = 6;
inline constexpr int kRmqrModeEci = 7;

// Character count widths by size index: numeric, alphanumeric, byte, Kanji.
struct RmqrCountWidths {
  std::int32_t numeric;
  std::int32_t alnum;
  std::int32_t byte;
  std::int32_t kanji;
};
inline constexpr std::array<RmqrCountWidths, kRmqrSizeCount> RmqrCountWidthTable = {{
    {4, 3, 3, 2}, {5, 5, 4, 3}, {6, 5, 5, 4}, {7, 6, 5, 5}, {7, 6, 6, 5},               // R7
    {5, 5, 4, 3}, {6, 5, 5, 4}, {7, 6, 5, 5}, {7, 6, 6, 5}, {8, 7, 6, 6},               // R9
    {4, 4, 3, 2}, {6, 5, 5, 4}, {7, 6, 5, 5}, {7, 6, 6, 5}, {8, 7, 6, 6}, {8, 7, 7, 6},  // R11
    {5, 5, 4, 3}, {6, 6, 5, 5}, {7, 6, 6, 5}, {7, 7, 6, 6}, {8, 7, 7, 6}, {8, 8, 7, 7},  // R13
    {7, 6, 6, 5}, {7, 7, 6, 5}, {8, 7, 7, 6}, {8, 7, 7, 6}, {9, 8, 7, 7},               // R15
    {7, 6, 6, 5}, {8, 7, 6, 6}, {8, 7, 7, 6}, {8, 8, 7, 6}, {9, 8, 8, 7},               // R17
}};

// The count width of an rMQR mode indicator at a size; 0 for modes without a count.
constexpr int RmqrCountBits(int rmqrMode, int sizeIndex) {
  const RmqrCountWidths& w = RmqrCountWidthTable[sizeIndex];
  switch (rmqrMode) {
    case kRmqrModeNumeric: return w.numeric;
    case kRmqrModeAlnum: return w.alnum;
    case kRmqrModeByte: return w.byte;
    case kRmqrModeKanji: return w.kanji;
    default: return 0;
  }
}

// The format information: 6 data bits (level bit, then the size index) in
// the BCH(18,6) code, masked differently beside the finder and beside the
// sub-finder so that a reader tells the two ends apart.
inline constexpr std::uint32_t kRmqrFormatMaskFinder = 0x1FAB2;
inline constexpr std::uint32_t kRmqrFormatMaskSubFinder = 0x20A7B;

}  // namespace qr2d::engine
