// SPDX-License-Identifier: Apache-2.0
// The constant tables of the symbol model (ISO/IEC 18004): symbol sizes, the
// parameter record, Reed-Solomon block types, the error correction block table,
// alignment pattern positions and character count widths.
#pragma once

#include <array>
#include <cstdint>
#include <string_view>

#include "engine/result.h"

namespace qr2d::engine {

inline constexpr int kQrMinVersion = 1;
inline constexpr int kQrMaxVersion = 40;

// Modules per side of a version-v symbol.
constexpr int QrSymbolSize(int version) { return 4 * version + 17; }
constexpr int QrVersionFromSize(int size) { return (size - 17) / 4; }

// The parameter record of one symbol. The fifth field is the coding type in
// an encoding request and the number of corrected codewords in a decoding
// result; the union keeps both names for the one field.
struct QrSymbolInfo {
  std::int32_t version = 0;
  std::int32_t ecLevel = 0;  // encoding: level index (0 L, 1 M, 2 Q, 3 H); decoding: indicator
  std::int32_t mask = 0;     // 0..7, or 8 = automatic when encoding
  std::int32_t reserved = 0;
  union {
    std::int32_t codingType = 0;
    std::int32_t correctedCount;
  };
};

// Level index <-> format-information indicator; the permutation is its own inverse.
inline constexpr std::array<std::int32_t, 4> QrEcIndicatorMap = {1, 0, 3, 2};

// One Reed-Solomon block type: n codewords, k of them data, t correctable.
struct RsBlockSize {
  std::uint8_t n;
  std::uint8_t k;
  std::uint8_t t;
};

// The 98 block types of the standard, sorted by n then k. t is (n-k)/2 except
// where the standard keeps codewords for misdecode protection: (26,19), (26,16), (44,34).
inline constexpr std::array<RsBlockSize, 98> QrBlockSizes = {{
    {25, 9, 8},  // 0
    {26, 9, 8},  // 1
    {26, 13, 6},  // 2
    {26, 16, 4},  // 3
    {26, 19, 2},  // 4
    {32, 14, 9},  // 5
    {33, 11, 11},  // 6
    {33, 15, 9},  // 7
    {34, 12, 11},  // 8
    {34, 16, 9},  // 9
    {35, 13, 11},  // 10
    {35, 17, 9},  // 11
    {36, 12, 12},  // 12
    {36, 16, 10},  // 13
    {37, 13, 12},  // 14
    {37, 17, 10},  // 15
    {39, 13, 13},  // 16
    {40, 14, 13},  // 17
    {40, 18, 11},  // 18
    {41, 15, 13},  // 19
    {41, 19, 11},  // 20
    {42, 14, 14},  // 21
    {43, 15, 14},  // 22
    {43, 19, 12},  // 23
    {43, 27, 8},  // 24
    {44, 16, 14},  // 25
    {44, 20, 12},  // 26
    {44, 22, 11},  // 27
    {44, 28, 8},  // 28
    {44, 34, 4},  // 29
    {45, 15, 15},  // 30
    {45, 21, 12},  // 31
    {46, 16, 15},  // 32
    {46, 20, 13},  // 33
    {47, 17, 15},  // 34
    {47, 21, 13},  // 35
    {48, 22, 13},  // 36
    {49, 31, 9},  // 37
    {50, 22, 14},  // 38
    {50, 24, 13},  // 39
    {50, 32, 9},  // 40
    {51, 23, 14},  // 41
    {53, 23, 15},  // 42
    {54, 24, 15},  // 43
    {55, 25, 15},  // 44
    {58, 36, 11},  // 45
    {59, 37, 11},  // 46
    {60, 38, 11},  // 47
    {61, 39, 11},  // 48
    {64, 40, 12},  // 49
    {65, 41, 12},  // 50
    {66, 42, 12},  // 51
    {67, 41, 13},  // 52
    {67, 43, 12},  // 53
    {68, 42, 13},  // 54
    {69, 43, 13},  // 55
    {70, 44, 13},  // 56
    {70, 55, 7},  // 57
    {71, 45, 13},  // 58
    {73, 45, 14},  // 59
    {74, 46, 14},  // 60
    {75, 47, 14},  // 61
    {76, 48, 14},  // 62
    {80, 50, 15},  // 63
    {81, 51, 15},  // 64
    {86, 68, 9},  // 65
    {87, 69, 9},  // 66
    {98, 78, 10},  // 67
    {100, 80, 10},  // 68
    {101, 81, 10},  // 69
    {109, 87, 11},  // 70
    {110, 88, 11},  // 71
    {116, 92, 12},  // 72
    {117, 93, 12},  // 73
    {121, 97, 12},  // 74
    {122, 98, 12},  // 75
    {123, 99, 12},  // 76
    {132, 106, 13},  // 77
    {133, 107, 13},  // 78
    {134, 108, 13},  // 79
    {135, 107, 14},  // 80
    {136, 108, 14},  // 81
    {139, 111, 14},  // 82
    {140, 112, 14},  // 83
    {141, 113, 14},  // 84
    {142, 114, 14},  // 85
    {143, 115, 14},  // 86
    {144, 116, 14},  // 87
    {145, 115, 15},  // 88
    {145, 117, 14},  // 89
    {146, 116, 15},  // 90
    {147, 117, 15},  // 91
    {148, 118, 15},  // 92
    {149, 119, 15},  // 93
    {150, 120, 15},  // 94
    {151, 121, 15},  // 95
    {152, 122, 15},  // 96
    {153, 123, 15},  // 97
}};

// The block structure of one version at one level.
struct QrLevelLayout {
  std::int32_t totalCodewords;
  std::int32_t ecCodewords;
  std::int32_t block1;   // index into QrBlockSizes of group 1
  std::int32_t count1;
  std::int32_t block2;   // group 2, or -1 when there is one group only
  std::int32_t count2;
};

// The error correction block table of ISO/IEC 18004 (Table 9), by version and
// level index; row 0 is empty.
// Each entry: {totalCodewords, ecCodewords, block1, count1, block2, count2}; levels L, M, Q, H.
inline constexpr std::array<std::array<QrLevelLayout, 4>, 41> QrLevelLayouts = {{
    {{{0, 0, -1, 0, -1, 0}, {0, 0, -1, 0, -1, 0}, {0, 0, -1, 0, -1, 0}, {0, 0, -1, 0, -1, 0}}},  // 0
    {{{26, 7, 4, 1, -1, 0}, {26, 10, 3, 1, -1, 0}, {26, 13, 2, 1, -1, 0}, {26, 17, 1, 1, -1, 0}}},  // 1
    {{{44, 10, 29, 1, -1, 0}, {44, 16, 28, 1, -1, 0}, {44, 22, 27, 1, -1, 0}, {44, 28, 25, 1, -1, 0}}},  // 2
    {{{70, 15, 57, 1, -1, 0}, {70, 26, 56, 1, -1, 0}, {70, 36, 11, 2, -1, 0}, {70, 44, 10, 2, -1, 0}}},  // 3
    {{{100, 20, 68, 1, -1, 0}, {100, 36, 40, 2, -1, 0}, {100, 52, 39, 2, -1, 0}, {100, 64, 0, 4, -1, 0}}},  // 4
    {{{134, 26, 79, 1, -1, 0}, {134, 48, 53, 2, -1, 0}, {134, 72, 7, 2, 9, 2}, {134, 88, 6, 2, 8, 2}}},  // 5
    {{{172, 36, 65, 2, -1, 0}, {172, 64, 24, 4, -1, 0}, {172, 96, 23, 4, -1, 0}, {172, 112, 22, 4, -1, 0}}},  // 6
    {{{196, 40, 67, 2, -1, 0}, {196, 72, 37, 4, -1, 0}, {196, 108, 5, 2, 7, 4}, {196, 130, 16, 4, 17, 1}}},  // 7
    {{{242, 48, 74, 2, -1, 0}, {242, 88, 47, 2, 48, 2}, {242, 132, 18, 4, 20, 2}, {242, 156, 17, 4, 19, 2}}},  // 8
    {{{292, 60, 90, 2, -1, 0}, {292, 110, 45, 3, 46, 2}, {292, 160, 13, 4, 15, 4}, {292, 192, 12, 4, 14, 4}}},  // 9
    {{{346, 72, 65, 2, 66, 2}, {346, 130, 55, 4, 56, 1}, {346, 192, 23, 6, 26, 2}, {346, 224, 22, 6, 25, 2}}},  // 10
    {{{404, 80, 69, 4, -1, 0}, {404, 150, 63, 1, 64, 4}, {404, 224, 38, 4, 41, 4}, {404, 264, 12, 3, 14, 8}}},  // 11
    {{{466, 96, 72, 2, 73, 2}, {466, 176, 45, 6, 46, 2}, {466, 260, 33, 4, 35, 6}, {466, 308, 21, 7, 22, 4}}},  // 12
    {{{532, 104, 78, 4, -1, 0}, {532, 198, 46, 8, 47, 1}, {532, 288, 26, 8, 31, 4}, {532, 352, 6, 12, 8, 4}}},  // 13
    {{{581, 120, 88, 3, 90, 1}, {581, 216, 49, 4, 50, 5}, {581, 320, 13, 11, 15, 5}, {581, 384, 12, 11, 14, 5}}},  // 14
    {{{655, 132, 70, 5, 71, 1}, {655, 240, 50, 5, 51, 5}, {655, 360, 43, 5, 44, 7}, {655, 432, 12, 11, 14, 7}}},  // 15
    {{{733, 144, 75, 5, 76, 1}, {733, 280, 59, 7, 60, 3}, {733, 408, 23, 15, 26, 2}, {733, 480, 30, 3, 32, 13}}},  // 16
    {{{815, 168, 80, 1, 81, 5}, {815, 308, 60, 10, 61, 1}, {815, 448, 38, 1, 41, 15}, {815, 532, 21, 2, 22, 17}}},  // 17
    {{{901, 180, 94, 5, 95, 1}, {901, 338, 55, 9, 56, 4}, {901, 504, 38, 17, 41, 1}, {901, 588, 21, 2, 22, 19}}},  // 18
    {{{991, 196, 84, 3, 85, 4}, {991, 364, 56, 3, 58, 11}, {991, 546, 35, 17, 36, 4}, {991, 650, 16, 9, 17, 16}}},  // 19
    {{{1085, 224, 80, 3, 81, 5}, {1085, 416, 52, 3, 54, 13}, {1085, 600, 43, 15, 44, 5}, {1085, 700, 22, 15, 25, 10}}},  // 20
    {{{1156, 224, 87, 4, 89, 4}, {1156, 442, 54, 17, -1, 0}, {1156, 644, 38, 17, 41, 6}, {1156, 750, 32, 19, 34, 6}}},  // 21
    {{{1258, 252, 82, 2, 83, 7}, {1258, 476, 60, 17, -1, 0}, {1258, 690, 43, 7, 44, 16}, {1258, 816, 14, 34, -1, 0}}},  // 22
    {{{1364, 270, 95, 4, 96, 5}, {1364, 504, 61, 4, 62, 14}, {1364, 750, 43, 11, 44, 14}, {1364, 900, 30, 16, 32, 14}}},  // 23
    {{{1474, 300, 91, 6, 92, 4}, {1474, 560, 59, 6, 60, 14}, {1474, 810, 43, 11, 44, 16}, {1474, 960, 32, 30, 34, 2}}},  // 24
    {{{1588, 312, 77, 8, 78, 4}, {1588, 588, 61, 8, 62, 13}, {1588, 870, 43, 7, 44, 22}, {1588, 1050, 30, 22, 32, 13}}},  // 25
    {{{1706, 336, 85, 10, 86, 2}, {1706, 644, 60, 19, 61, 4}, {1706, 952, 38, 28, 41, 6}, {1706, 1110, 32, 33, 34, 4}}},  // 26
    {{{1828, 360, 96, 8, 97, 4}, {1828, 700, 59, 22, 60, 3}, {1828, 1020, 42, 8, 43, 26}, {1828, 1200, 30, 12, 32, 28}}},  // 27
    {{{1921, 390, 91, 3, 92, 10}, {1921, 728, 59, 3, 60, 23}, {1921, 1050, 43, 4, 44, 31}, {1921, 1260, 30, 11, 32, 31}}},  // 28
    {{{2051, 420, 90, 7, 91, 7}, {2051, 784, 59, 21, 60, 7}, {2051, 1140, 42, 1, 43, 37}, {2051, 1350, 30, 19, 32, 26}}},  // 29
    {{{2185, 450, 88, 5, 90, 10}, {2185, 812, 61, 19, 62, 10}, {2185, 1200, 43, 15, 44, 25}, {2185, 1440, 30, 23, 32, 25}}},  // 30
    {{{2323, 480, 88, 13, 90, 3}, {2323, 868, 60, 2, 61, 29}, {2323, 1290, 43, 42, 44, 1}, {2323, 1530, 30, 23, 32, 28}}},  // 31
    {{{2465, 510, 88, 17, -1, 0}, {2465, 924, 60, 10, 61, 23}, {2465, 1350, 43, 10, 44, 35}, {2465, 1620, 30, 19, 32, 35}}},  // 32
    {{{2611, 540, 88, 17, 90, 1}, {2611, 980, 60, 14, 61, 21}, {2611, 1440, 43, 29, 44, 19}, {2611, 1710, 30, 11, 32, 46}}},  // 33
    {{{2761, 570, 88, 13, 90, 6}, {2761, 1036, 60, 14, 61, 23}, {2761, 1530, 43, 44, 44, 7}, {2761, 1800, 32, 59, 34, 1}}},  // 34
    {{{2876, 570, 95, 12, 96, 7}, {2876, 1064, 61, 12, 62, 26}, {2876, 1590, 43, 39, 44, 14}, {2876, 1890, 30, 22, 32, 41}}},  // 35
    {{{3034, 600, 95, 6, 96, 14}, {3034, 1120, 61, 6, 62, 34}, {3034, 1680, 43, 46, 44, 10}, {3034, 1980, 30, 2, 32, 64}}},  // 36
    {{{3196, 630, 96, 17, 97, 4}, {3196, 1204, 60, 29, 61, 14}, {3196, 1770, 43, 49, 44, 10}, {3196, 2100, 30, 24, 32, 46}}},  // 37
    {{{3362, 660, 96, 4, 97, 18}, {3362, 1260, 60, 13, 61, 32}, {3362, 1860, 43, 48, 44, 14}, {3362, 2220, 30, 42, 32, 32}}},  // 38
    {{{3532, 720, 91, 20, 92, 4}, {3532, 1316, 61, 40, 62, 7}, {3532, 1950, 43, 43, 44, 22}, {3532, 2310, 30, 10, 32, 67}}},  // 39
    {{{3706, 750, 92, 19, 93, 6}, {3706, 1372, 61, 18, 62, 31}, {3706, 2040, 43, 34, 44, 34}, {3706, 2430, 30, 20, 32, 61}}},  // 40
}};

// Alignment pattern centres (ISO/IEC 18004 Annex E): the number of patterns,
// then the row/column coordinates in ascending order, empty slots -1.
inline constexpr std::array<std::array<std::int32_t, 8>, 41> QrAlignmentTable = {{
    {0, -1, -1, -1, -1, -1, -1, -1},  // 0
    {0, -1, -1, -1, -1, -1, -1, -1},  // 1
    {1, 6, 18, -1, -1, -1, -1, -1},  // 2
    {1, 6, 22, -1, -1, -1, -1, -1},  // 3
    {1, 6, 26, -1, -1, -1, -1, -1},  // 4
    {1, 6, 30, -1, -1, -1, -1, -1},  // 5
    {1, 6, 34, -1, -1, -1, -1, -1},  // 6
    {6, 6, 22, 38, -1, -1, -1, -1},  // 7
    {6, 6, 24, 42, -1, -1, -1, -1},  // 8
    {6, 6, 26, 46, -1, -1, -1, -1},  // 9
    {6, 6, 28, 50, -1, -1, -1, -1},  // 10
    {6, 6, 30, 54, -1, -1, -1, -1},  // 11
    {6, 6, 32, 58, -1, -1, -1, -1},  // 12
    {6, 6, 34, 62, -1, -1, -1, -1},  // 13
    {13, 6, 26, 46, 66, -1, -1, -1},  // 14
    {13, 6, 26, 48, 70, -1, -1, -1},  // 15
    {13, 6, 26, 50, 74, -1, -1, -1},  // 16
    {13, 6, 30, 54, 78, -1, -1, -1},  // 17
    {13, 6, 30, 56, 82, -1, -1, -1},  // 18
    {13, 6, 30, 58, 86, -1, -1, -1},  // 19
    {13, 6, 34, 62, 90, -1, -1, -1},  // 20
    {22, 6, 28, 50, 72, 94, -1, -1},  // 21
    {22, 6, 26, 50, 74, 98, -1, -1},  // 22
    {22, 6, 30, 54, 78, 102, -1, -1},  // 23
    {22, 6, 28, 54, 80, 106, -1, -1},  // 24
    {22, 6, 32, 58, 84, 110, -1, -1},  // 25
    {22, 6, 30, 58, 86, 114, -1, -1},  // 26
    {22, 6, 34, 62, 90, 118, -1, -1},  // 27
    {33, 6, 26, 50, 74, 98, 122, -1},  // 28
    {33, 6, 30, 54, 78, 102, 126, -1},  // 29
    {33, 6, 26, 52, 78, 104, 130, -1},  // 30
    {33, 6, 30, 56, 82, 108, 134, -1},  // 31
    {33, 6, 34, 60, 86, 112, 138, -1},  // 32
    {33, 6, 30, 58, 86, 114, 142, -1},  // 33
    {33, 6, 34, 62, 90, 118, 146, -1},  // 34
    {46, 6, 30, 54, 78, 102, 126, 150},  // 35
    {46, 6, 24, 50, 76, 102, 128, 154},  // 36
    {46, 6, 28, 54, 80, 106, 132, 158},  // 37
    {46, 6, 32, 58, 84, 110, 136, 162},  // 38
    {46, 6, 26, 54, 82, 110, 138, 166},  // 39
    {46, 6, 30, 58, 86, 114, 142, 170},  // 40
}};

// How many coordinates a version's row of QrAlignmentTable holds: 0 for
// version 1, else 2 to 7.
constexpr int QrAlignmentCoordinateCount(int version) {
  int m = 0;
  while (m < 7 && QrAlignmentTable[version][1 + m] >= 0) ++m;
  return m;
}

// Whether the crossing (i, j) of a version's m alignment coordinates lies
// on a finder pattern, where no alignment pattern is placed.
constexpr bool QrAlignmentOnFinder(int i, int j, int m) {
  return (i == 0 && j == 0) || (i == 0 && j == m - 1) || (i == m - 1 && j == 0);
}

// Data codewords D of a version at a level index.
constexpr int QrDataCodewords(int version, int levelIndex) {
  const QrLevelLayout& l = QrLevelLayouts[version][levelIndex];
  return l.totalCodewords - l.ecCodewords;
}

// Mode indicators of the data bit stream.
// The 45 characters of the alphanumeric mode, each at its value.
inline constexpr std::string_view kQrAlphanumericSet = "0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZ $%*+-./:";

inline constexpr int kQrModeNumeric = 1;
inline constexpr int kQrModeAlnum = 2;
inline constexpr int kQrModeByte = 4;
inline constexpr int kQrModeHanzi = 13;
// The header-like modes of ISO/IEC 18004 and its Kanji mode.
inline constexpr int kQrModeStructuredAppend = 3;
inline constexpr int kQrModeFnc1First = 5;
inline constexpr int kQrModeEci = 7;
inline constexpr int kQrModeKanji = 8;
inline constexpr int kQrModeFnc1Second = 9;

// Width of the character count field for a mode in a version (the Chinese mode
// takes the widths of the standard's Kanji row). 0 for other modes.
constexpr int QrCountBits(int mode, int version) {
  const int band = version <= 9 ? 0 : (version <= 26 ? 1 : 2);
  switch (mode) {
    case kQrModeNumeric: return std::array{10, 12, 14}[band];
    case kQrModeAlnum: return std::array{9, 11, 13}[band];
    case kQrModeByte: return std::array{8, 16, 16}[band];
    case kQrModeHanzi:
    case kQrModeKanji: return std::array{8, 10, 12}[band];
    default: return 0;
  }
}

// Remainder bits after the last codeword of a version.
constexpr int QrRemainderBits(int version) {
  if (version <= 1) return 0;
  if (version <= 6) return 7;
  if (version <= 13) return 0;
  if (version <= 20) return 3;
  if (version <= 27) return 4;
  if (version <= 34) return 3;
  return 0;
}

}  // namespace qr2d::engine
