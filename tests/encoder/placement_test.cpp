// SPDX-License-Identifier: Apache-2.0
// The finished symbol: read back with the decoder's own readers, function
// patterns, version and format information, and the automatic mask choice.
#include "engine/placement.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstdlib>
#include <random>
#include <string>
#include <vector>

#include "engine/bch.h"
#include "engine/encoder.h"
#include "engine/layout.h"
#include "engine/penalty.h"
#include "engine/segments.h"

using namespace qr2d::engine;

namespace {

using Bytes = std::vector<std::uint8_t>;

struct Symbol {
  QrSymbolInfo info;
  int size = 0;
  Bytes modules;
};

Symbol Encode(const Bytes& data, int level, int mask) {
  Symbol s;
  s.info.ecLevel = level;
  s.info.mask = mask;
  s.info.codingType = 4;
  Bytes matrix(kQrMaxModules);
  EXPECT_EQ(QrEncoding(s.info, data, matrix, s.size), QR_OK);
  s.modules.assign(matrix.begin(), matrix.begin() + s.size * s.size);
  return s;
}

// Random bytes that land on the given version at the given level.
Bytes PayloadFor(int version, int level) {
  const int length = QrDataCodewords(version, level) - 4;
  Bytes data(length);
  std::mt19937 rng(version * 4 + level);
  for (auto& b : data) b = static_cast<std::uint8_t>(rng());
  return data;
}

Bytes Unmasked(const Symbol& s, const Bytes& map) {
  Bytes m = s.modules;
  for (int i = 0; i < s.size; ++i)
    for (int j = 0; j < s.size; ++j)
      if (map[i * s.size + j]) m[i * s.size + j] = QrMaskModule(s.info.mask, i, j, m[i * s.size + j]);
  return m;
}

Bytes DataMap(int version) {
  QrSymbolInfo info{};
  info.version = version;
  Bytes map(QrSymbolSize(version) * QrSymbolSize(version));
  QrBuildDataMap(info, map);
  return map;
}

// What the decoder core does first: format and version information, unmask,
// read the codewords. They must give back the sequence the encoder placed.
TEST(SymbolReadBack, FormatVersionAndCodewords) {
  struct Case {
    int version;
    int level;
    int mask;
  };
  const std::vector<Case> cases = {{1, 0, 0}, {1, 3, 5}, {2, 1, 1}, {5, 2, 2}, {6, 3, 3}, {7, 0, 4},
                                   {7, 2, 8}, {14, 1, 6}, {21, 3, 7}, {27, 0, 8}, {35, 2, 0}, {40, 3, 8}};
  for (const Case& c : cases) {
    const Bytes data = PayloadFor(c.version, c.level);
    const Symbol s = Encode(data, c.level, c.mask);
    ASSERT_EQ(s.info.version, c.version);
    if (c.mask != 8) {
      EXPECT_EQ(s.info.mask, c.mask);
    }

    QrSymbolInfo read{};
    read.version = c.version;
    ASSERT_EQ(GetFormatInformation(read, s.modules), QR_OK) << c.version;
    EXPECT_EQ(read.ecLevel, QrEcIndicatorMap[c.level]);
    EXPECT_EQ(read.mask, s.info.mask);
    if (c.version >= 7) {
      EXPECT_EQ(QrCheckVersionInfo(read, s.modules), QR_OK) << c.version;
    }

    QrSymbolInfo request = s.info;
    Bytes buffer(kQrDataBufferSize, 0);
    std::size_t count = 0;
    ASSERT_EQ(QrEncodeByteSegment(request, data, buffer, count), QR_OK);
    Bytes expected(QrLevelLayouts[c.version][c.level].totalCodewords);
    ASSERT_EQ(QrInterleaveCodewords(request, buffer, count, expected), QR_OK);

    const Bytes map = DataMap(c.version);
    Bytes codewords(expected.size());
    QrReadCodewords(read, Unmasked(s, map), map, codewords);
    EXPECT_EQ(codewords, expected) << "version " << c.version;
  }
}

TEST(SymbolReadBack, RemainderModulesAreLightBeforeMasking) {
  const Symbol s = Encode(PayloadFor(2, 1), 1, 8);
  const Bytes map = DataMap(2);
  std::vector<int> order;
  QrForEachDataModule(s.size, map, [&](int r, int c) { order.push_back(r * s.size + c); });
  ASSERT_EQ(order.size(), 44u * 8 + 7);
  const Bytes plain = Unmasked(s, map);
  for (std::size_t i = order.size() - 7; i < order.size(); ++i) EXPECT_EQ(plain[order[i]], 0);
}

// Rows of the 8 x 8 finder block of the top-left corner.
constexpr const char* kFinderBlock[8] = {"11111110", "10000010", "10111010", "10111010",
                                         "10111010", "10000010", "11111110", "00000000"};

TEST(FunctionPatterns, FindersTimingDarkModuleAlignment) {
  const Symbol s = Encode(PayloadFor(7, 1), 1, 3);
  const int n = s.size;
  ASSERT_EQ(n, 45);
  const auto at = [&](int r, int c) { return int(s.modules[r * n + c]); };
  for (int r = 0; r < 8; ++r)
    for (int c = 0; c < 8; ++c) {
      const int v = kFinderBlock[r][c] - '0';
      EXPECT_EQ(at(r, c), v) << "top left " << r << "," << c;
      EXPECT_EQ(at(r, n - 1 - c), v) << "top right " << r << "," << c;
      EXPECT_EQ(at(n - 1 - r, c), v) << "bottom left " << r << "," << c;
    }
  for (int i = 8; i <= n - 9; ++i) {
    EXPECT_EQ(at(6, i), i % 2 == 0 ? 1 : 0);
    EXPECT_EQ(at(i, 6), i % 2 == 0 ? 1 : 0);
  }
  EXPECT_EQ(at(n - 8, 8), 1);
  // Alignment patterns at 6, 22, 38 except the three finder corners.
  for (const auto& [row, col] : std::vector<std::pair<int, int>>{{6, 22}, {22, 6}, {22, 22}, {22, 38}, {38, 22}, {38, 38}})
    for (int dr = -2; dr <= 2; ++dr)
      for (int dc = -2; dc <= 2; ++dc)
        EXPECT_EQ(at(row + dr, col + dc), std::max(std::abs(dr), std::abs(dc)) == 1 ? 0 : 1) << row << "," << col;
}

TEST(VersionInformation, Version7CarriesItsCodewordTwice) {
  const Symbol s = Encode(PayloadFor(7, 0), 0, 0);
  const int n = s.size;
  const std::uint32_t word = 0x07C94;
  for (int b = 0; b < 18; ++b) {
    const int bit = (word >> b) & 1;
    EXPECT_EQ(s.modules[(b / 3) * n + n - 11 + b % 3], bit) << "upper right bit " << b;
    EXPECT_EQ(s.modules[(n - 11 + b % 3) * n + b / 3], bit) << "lower left bit " << b;
  }
}

TEST(FormatInformation, MaskedWords) {
  const auto bits = [](int level, int mask) {
    std::array<std::uint8_t, 15> f{};
    EXPECT_EQ(QrFormatBits(level, mask, f), QR_OK);
    std::string s;
    for (auto b : f) s += char('0' + b);
    return s;
  };
  EXPECT_EQ(bits(0, 0), "111011111000100");  // L, mask 0
  EXPECT_EQ(bits(1, 0), "101010000010010");  // M, mask 0: the format mask itself

  const Symbol s = Encode({'x'}, 0, 0);
  const std::string expected = "111011111000100";
  for (int copy = 1; copy <= 2; ++copy) {
    const auto pos = QrFormatPositions(copy, s.size);
    for (int i = 0; i < 15; ++i)
      EXPECT_EQ(s.modules[pos[i].row * s.size + pos[i].col], expected[i] - '0') << "copy " << copy << " bit " << i;
  }
}

// The automatic choice equals the first of the lowest-scoring masks when each
// candidate is built as a forced-mask symbol and scored whole.
TEST(MaskSelection, LowestPenaltyFirstAmongEquals) {
  const std::vector<std::pair<Bytes, int>> inputs = {
      {Bytes{'a', 'b', 'c'}, 1}, {Bytes{}, 0}, {Bytes(40, 0), 2}, {Bytes(40, 0xFF), 3},
      {PayloadFor(3, 1), 1},     {PayloadFor(7, 2), 2}, {PayloadFor(10, 0), 0},
      // The widths where a line takes a second and a third word: 61, 65,
      // 125 and 129 modules, and the largest symbol.
      {PayloadFor(11, 3), 3},    {PayloadFor(12, 1), 1}, {PayloadFor(27, 2), 2},
      {PayloadFor(28, 0), 0},    {PayloadFor(40, 1), 1}, {Bytes(1000, 0), 1}};
  for (const auto& [data, level] : inputs) {
    std::vector<int> scores;
    for (int m = 0; m < 8; ++m) {
      const Symbol forced = Encode(data, level, m);
      scores.push_back(QrPenaltyTotal(forced.size, forced.modules));
    }
    const int best = int(std::min_element(scores.begin(), scores.end()) - scores.begin());
    const Symbol automatic = Encode(data, level, 8);
    EXPECT_EQ(automatic.info.mask, best) << data.size() << " bytes at level " << level;
    EXPECT_EQ(automatic.modules, Encode(data, level, best).modules);
  }
}

// The choice from the definition: each mask's format information placed on
// a copy, the mask applied to the map's data modules, the copy scored whole.
int ReferenceMask(const QrSymbolInfo& info, const Bytes& modules, const Bytes& map) {
  const int size = QrSymbolSize(info.version);
  int best = 0, bestScore = 2147483647;
  for (int m = 0; m < 8; ++m) {
    Bytes copy = modules;
    std::array<std::uint8_t, 15> format{};
    EXPECT_EQ(QrFormatBits(info.ecLevel, m, format), QR_OK);
    QrPlaceFormatInfo(size, copy, format);
    for (int i = 0; i < size; ++i)
      for (int j = 0; j < size; ++j)
        if (map[i * size + j] == 1) copy[i * size + j] = QrMaskModule(m, i, j, copy[i * size + j]);
    const int score = QrPenaltyTotal(size, copy);
    if (score < bestScore) bestScore = score, best = m;
  }
  return best;
}

// Random symbols, many of them small so that masks often score within a few
// points of each other: any module the trials get wrong, the format modules
// of row 8 and column 8 included, shows as another choice. A map of data
// modules only masks the format modules as well.
TEST(MaskSelection, EqualsTheChoiceFromTheDefinition) {
  std::mt19937 rng(21);
  for (const int version : {1, 2, 6, 7, 11, 12, 27, 28})
    for (int round = 0; round < (version <= 2 ? 150 : 12); ++round) {
      QrSymbolInfo info{};
      info.version = version;
      info.ecLevel = round % 4;
      const int size = QrSymbolSize(version);
      Bytes modules(size * size), map = DataMap(version);
      if (round % 5 == 4) std::fill(map.begin(), map.end(), std::uint8_t{1});
      const int darkPercent = 20 + static_cast<int>(rng() % 61);
      for (auto& v : modules) v = static_cast<std::uint8_t>(static_cast<int>(rng() % 100) < darkPercent);
      const int expected = ReferenceMask(info, modules, map);
      ASSERT_EQ(QrSelectMask(info, modules, map), QR_OK);
      EXPECT_EQ(info.mask, expected) << "version " << version << " round " << round;
    }
}

}  // namespace
