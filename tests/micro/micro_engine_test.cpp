// SPDX-License-Identifier: Apache-2.0
// The Micro QR engine on its own: the capacities of ISO/IEC 18004's Table 7
// per version, level and mode, the refusals of the encoder, and the
// decoder's correction up to each block's capacity, M1's detection, and its
// refusals of damaged format information and malformed matrices.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <random>

#include "engine/gf_rs.h"
#include "engine/micro_layout.h"
#include "support/micro_peers.h"

using namespace qr2d::engine;
using namespace microtest;

namespace {

// The most characters of each mode (numeric, alphanumeric, byte, Kanji) a
// symbol holds; 0 where its version lacks the mode.
struct Capacity {
  int version;
  MicroLevel level;
  // Counted in characters, so a Kanji figure of 6 stands for 12 bytes of Shift JIS.
  int numeric, alnum, byte, kanji;
};
// One row for each level a version has: one for M1, two each for M2 and M3, three for M4. The
// tests take their limits from here, so a wrong figure fails either at the limit or one character
// past it.
constexpr Capacity kCapacities[] = {
    {1, MicroLevel::DetectionOnly, 5, 0, 0, 0},
    {2, MicroLevel::L, 10, 6, 0, 0},
    {2, MicroLevel::M, 8, 5, 0, 0},
    {3, MicroLevel::L, 23, 14, 9, 6},
    {3, MicroLevel::M, 18, 11, 7, 4},
    {4, MicroLevel::L, 35, 21, 15, 9},
    {4, MicroLevel::M, 30, 18, 13, 8},
    {4, MicroLevel::Q, 21, 13, 9, 5},
};

// count characters of a mode: digits, letters, bytes or Kanji.
std::string Characters(int mode, int count) {
  // The characters repeat in a cycle, so a longer text begins with the shorter one. The default
  // branch adds two bytes per character: a count of 3 in Kanji mode gives 6 bytes.
  std::string s;
  for (int i = 0; i < count; ++i) {
    switch (mode) {
      case kQrModeNumeric: s += static_cast<char>('0' + i % 10); break;
      case kQrModeAlnum: s += static_cast<char>('A' + i % 26); break;
      case kQrModeByte: s += static_cast<char>('a' + i % 26); break;
      default: s += "\x88\x9f"; break;  // 亜
    }
  }
  return s;
}

TEST(MicroCapacity, EveryVersionLevelAndModeHoldsItsTableFigureAndNoMore) {
  // Each figure is tried from both sides: M3 at level L must take 23 digits and read them back,
  // and must refuse 24. Where the figure is 0 the first half is skipped, and the single character
  // of the second shows that the mode is missing.
  for (const Capacity& c : kCapacities) {
    const std::pair<int, int> modes[] = {
        {kQrModeNumeric, c.numeric}, {kQrModeAlnum, c.alnum}, {kQrModeByte, c.byte}, {kQrModeKanji, c.kanji}};
    for (const auto& [mode, most] : modes) {
      SCOPED_TRACE(Designator(c.version, c.level) + " mode " + std::to_string(mode));
      if (most > 0) {
        const auto full = EncodeOurs({{mode, Characters(mode, most)}}, c.version, c.level);
        ASSERT_TRUE(full);
        const Read read = DecodeOurs(*full);
        ASSERT_EQ(read.result, QR_OK);
        EXPECT_EQ(read.bytes, Characters(mode, most));
      }
      EXPECT_FALSE(EncodeOurs({{mode, Characters(mode, most + 1)}}, c.version, c.level));
    }
  }
}

TEST(MicroCapacity, SmallestVersionThatHoldsTheData) {
  struct Expect {
    MicroLevel level;
    int mode;
    int count;
    int version;
  };
  // The counts sit at the edges of the table. Ten digits are M2's limit at level L, so 11 need M3;
  // 6 alphanumeric characters pass M2's 5 at level M. Five digits would fit M1, but asking for
  // level L rules it out, since M1 has detection only.
  const Expect cases[] = {
      {MicroLevel::DetectionOnly, kQrModeNumeric, 5, 1}, {MicroLevel::L, kQrModeNumeric, 5, 2},
      {MicroLevel::L, kQrModeNumeric, 11, 3},            {MicroLevel::M, kQrModeAlnum, 6, 3},
      {MicroLevel::L, kQrModeByte, 1, 3},                {MicroLevel::Q, kQrModeNumeric, 1, 4},
      {MicroLevel::M, kQrModeKanji, 5, 4},
  };
  for (const Expect& e : cases) {
    // Version 0 leaves the choice to the encoder; the size then shows which version it took.
    const auto m = EncodeOurs({{e.mode, Characters(e.mode, e.count)}}, 0, e.level);
    ASSERT_TRUE(m);
    EXPECT_EQ(m->size, MicroSymbolSize(e.version)) << e.mode << " x " << e.count;
  }
}

QrResult EncodeResult(const std::vector<MicroSegment>& segments, int version, MicroLevel level, int mask,
                      std::size_t matrixSize = kMicroMaxModules) {
  MicroSymbolInfo info;
  info.version = version;
  info.level = level;
  info.mask = mask;
  // The filler 0xAA is not a module value, and -1 is not a size. After a refusal both must still
  // be there, which shows that the encoder checks everything before it writes anything.
  std::vector<std::uint8_t> matrix(matrixSize, 0xAA);
  int size = -1;
  const QrResult rc = MicroEncodeSegments(info, segments, matrix, size);
  if (rc != QR_OK) {
    EXPECT_EQ(size, -1);
    EXPECT_EQ(matrix, std::vector<std::uint8_t>(matrixSize, 0xAA));
  }
  return rc;
}

// The length stops at the first zero byte, so the content cannot contain one. The span does not
// own its bytes: the string must outlive it, as the literals in the tables do.
std::span<const std::uint8_t> Bytes(const char* s) { return {reinterpret_cast<const std::uint8_t*>(s), std::strlen(s)}; }

TEST(MicroEncoder, RefusesWhatTheStandardDoesNotHaveAndWritesNothing) {
  const std::vector<MicroSegment> digits = {{kQrModeNumeric, Bytes("123")}};
  struct Refusal {
    const char* what;
    std::vector<MicroSegment> segments;
    int version;
    MicroLevel level;
    int mask;
    QrResult code;
  };
  // QR_ERR_UNDEFINED goes with versions, levels, masks, modes or characters that do not exist for
  // Micro QR, QR_ERR_CAPACITY with valid segments that find no room or no mode in the versions
  // allowed. Two cases are one past the largest symbol: 36 digits where M4 holds 35 at level L,
  // and 10 bytes where it holds 9 at level Q.
  const Refusal cases[] = {
      {"M1 has no level L", digits, 1, MicroLevel::L, kMicroMaskAuto, QR_ERR_UNDEFINED},
      {"M2 has no level Q", digits, 2, MicroLevel::Q, kMicroMaskAuto, QR_ERR_UNDEFINED},
      {"M3 has no detection-only level", digits, 3, MicroLevel::DetectionOnly, kMicroMaskAuto, QR_ERR_UNDEFINED},
      {"version M5", digits, 5, MicroLevel::L, kMicroMaskAuto, QR_ERR_UNDEFINED},
      {"level beyond Q", digits, 0, static_cast<MicroLevel>(4), kMicroMaskAuto, QR_ERR_UNDEFINED},
      {"mask 5", digits, 2, MicroLevel::L, 5, QR_ERR_UNDEFINED},
      {"a letter in numeric", {{kQrModeNumeric, Bytes("12a")}}, 0, MicroLevel::L, kMicroMaskAuto, QR_ERR_UNDEFINED},
      {"lower case in alphanumeric", {{kQrModeAlnum, Bytes("ab")}}, 0, MicroLevel::L, kMicroMaskAuto,
       QR_ERR_UNDEFINED},
      {"half a Kanji", {{kQrModeKanji, Bytes("\x88")}}, 0, MicroLevel::L, kMicroMaskAuto, QR_ERR_UNDEFINED},
      {"ASCII as Kanji", {{kQrModeKanji, Bytes("AB")}}, 0, MicroLevel::L, kMicroMaskAuto, QR_ERR_UNDEFINED},
      {"Chinese mode", {{kQrModeHanzi, Bytes("\xb0\xa1")}}, 0, MicroLevel::L, kMicroMaskAuto, QR_ERR_UNDEFINED},
      {"ECI", {{kQrModeEci, Bytes("\x1a")}}, 0, MicroLevel::L, kMicroMaskAuto, QR_ERR_UNDEFINED},
      {"byte mode in M2", {{kQrModeByte, Bytes("a")}}, 2, MicroLevel::L, kMicroMaskAuto, QR_ERR_CAPACITY},
      {"alphanumeric in M1", {{kQrModeAlnum, Bytes("A")}}, 0, MicroLevel::DetectionOnly, kMicroMaskAuto,
       QR_ERR_CAPACITY},
      {"36 digits", {{kQrModeNumeric, Bytes("123456789012345678901234567890123456")}}, 0, MicroLevel::L,
       kMicroMaskAuto, QR_ERR_CAPACITY},
      {"too long at Q", {{kQrModeByte, Bytes("0123456789")}}, 0, MicroLevel::Q, kMicroMaskAuto, QR_ERR_CAPACITY},
  };
  for (const Refusal& r : cases) EXPECT_EQ(EncodeResult(r.segments, r.version, r.level, r.mask), r.code) << r.what;
  // Three digits need a small symbol, but the buffer must have room for the largest one whatever
  // version is chosen, so one module less is refused.
  EXPECT_EQ(EncodeResult(digits, 0, MicroLevel::L, kMicroMaskAuto, kMicroMaxModules - 1), QR_ERR_UNDEFINED);
}

TEST(MicroEncoder, TextInTheShortestSegmentationAndItsRefusals) {
  const auto encode = [](const std::string& text, MicroLevel level, std::uint32_t modes, int& version) {
    MicroSymbolInfo info;
    info.level = level;
    std::vector<std::uint8_t> matrix(kMicroMaxModules);
    int size = 0;
    const QrResult rc = MicroEncodeText(info, {Bytes(text.c_str()), {}}, modes, matrix, size);
    // Copied after a refusal too, so the version is checked below only where the encoder
    // succeeded.
    version = info.version;
    return rc;
  };
  int version = 0;
  // 2 alphanumeric + 5 digits: 37 bits in two segments fit M2-L's 40; as one
  // alphanumeric segment they would take 43.
  EXPECT_EQ(encode("AB12345", MicroLevel::L, kMicroEveryMode, version), QR_OK);
  EXPECT_EQ(version, 2);
  // With alphanumeric mode alone the 43 bits pass M2's 40, and the text moves up to M3.
  EXPECT_EQ(encode("AB12345", MicroLevel::L, QrModeBit(kQrModeAlnum), version), QR_OK);
  EXPECT_EQ(version, 3);
  // The code depends on why the text fails. Lower-case letters do not exist in alphanumeric mode,
  // so the request itself is undefined; with every mode allowed they are valid bytes, but M1 has
  // no mode for them. Sixteen bytes are one more than M4 holds at level L.
  EXPECT_EQ(encode("abc", MicroLevel::L, QrModeBit(kQrModeAlnum), version), QR_ERR_UNDEFINED);
  EXPECT_EQ(encode("abc", MicroLevel::DetectionOnly, kMicroEveryMode, version), QR_ERR_CAPACITY);
  EXPECT_EQ(encode(std::string(16, 'x'), MicroLevel::L, kMicroEveryMode, version), QR_ERR_CAPACITY);
}

TEST(MicroReedSolomon, GeneratorsOfMicroQrsDegreesHaveTheirRoots) {
  for (const MicroSymbolEntry& entry : kMicroSymbols) {
    const RsBlockSize block = MicroBlockOf(entry);
    std::vector<std::uint8_t> data(block.k), out(block.n);
    // All-zero data would give an all-zero codeword, which passes for any generator. These bytes
    // run 11, 48, 85 and so on, modulo 256: i = 7 gives 270 - 256 = 14.
    for (int i = 0; i < block.k; ++i) data[i] = static_cast<std::uint8_t>(37 * i + 11);
    ASSERT_EQ(RsEncodeBlockAnyDegree(data, out, block), QR_OK);
    // A codeword: r(alpha^i) = 0 for every root of the generator.
    for (int root = 0; root < block.n - block.k; ++root) {
      std::uint8_t v = 0;
      for (int j = 0; j < block.n; ++j) v ^= GfMul(out[j], GfExp(root * (block.n - 1 - j)));
      EXPECT_EQ(v, 0) << Designator(entry.version, entry.level) << " root " << root;
    }
  }
}

// A symbol's codeword sequence position i flipped in the matrix: every
// module of codeword i inverted.
void DamageCodeword(Matrix& m, const MicroSymbolEntry& entry, int i) {
  // Walks the data modules in the order the symbol is filled and counts bits to know which
  // codeword each belongs to. The length is asked for each codeword because they are not all
  // equally long; counting in eights would damage a neighbour after a short one.
  int codeword = 0;
  int bit = 0;
  MicroForEachDataModule(m.size, [&](int row, int col) {
    if (codeword == i) m.modules[static_cast<std::size_t>(row) * m.size + col] ^= 1;
    if (++bit == MicroCodewordBits(entry, codeword)) bit = 0, ++codeword;
  });
}

TEST(MicroDecoder, CorrectsUpToEachBlocksCapacityAndM1DetectsEveryDamagedCodeword) {
  std::mt19937 random(31);
  for (int number = 0; number < static_cast<int>(kMicroSymbols.size()); ++number) {
    const MicroSymbolEntry& entry = kMicroSymbols[number];
    SCOPED_TRACE(Designator(entry.version, entry.level));
    const std::string digits = "314159";
    // M1 holds five digits, so it gets 31415 and the other versions all six.
    const auto clean = EncodeOurs({{kQrModeNumeric, digits.substr(0, entry.version == 1 ? 5 : 6)}}, entry.version,
                                  entry.level);
    ASSERT_TRUE(clean);
    for (int trial = 0; trial < 20; ++trial) {
      Matrix m = *clean;
      std::vector<int> positions(static_cast<std::size_t>(entry.totalCodewords));
      for (int i = 0; i < entry.totalCodewords; ++i) positions[i] = i;
      // Taking the first entries of a shuffled list gives distinct codewords. A position drawn
      // twice would be inverted back and leave less damage than counted. The fixed seed repeats
      // the same positions on every run.
      std::shuffle(positions.begin(), positions.end(), random);
      // Where nothing can be corrected, one damaged codeword is enough, and it must be reported as
      // QR_ERR_CODED_DATA rather than read as other digits. Elsewhere the full capacity is used,
      // and correctedCount must equal it.
      const int damaged = entry.correctable == 0 ? 1 : entry.correctable;
      for (int i = 0; i < damaged; ++i) DamageCodeword(m, entry, positions[i]);
      const Read read = DecodeOurs(m);
      if (entry.correctable == 0) {
        EXPECT_EQ(read.result, QR_ERR_CODED_DATA);
        continue;
      }
      ASSERT_EQ(read.result, QR_OK);
      EXPECT_EQ(read.info.correctedCount, damaged);
      EXPECT_EQ(read.bytes, digits.substr(0, entry.version == 1 ? 5 : 6));
    }
  }
}

TEST(MicroDecoder, ToleratesThreeFormatBitsAndRefusesFour) {
  const auto clean = EncodeOurs({{kQrModeAlnum, "AB"}}, 3, MicroLevel::M, 2);
  ASSERT_TRUE(clean);
  const auto positions = MicroFormatPositions();
  Matrix m = *clean;
  // The flip comes after the read, so i is the number of bits already flipped: the first pass
  // reads the symbol undamaged, the last with three flipped. The fourth flip is judged after the
  // loop.
  for (int i = 0; i < 4; ++i) {
    const Read read = DecodeOurs(m);
    if (i <= 3) {
      ASSERT_EQ(read.result, QR_OK) << i << " format bits flipped";
      EXPECT_EQ(read.info.mask, 2);
      EXPECT_EQ(read.info.level, MicroLevel::M);
    }
    // Takes format bits 0, 4, 8 and 12, all different, so no flip undoes an earlier one.
    m.modules[static_cast<std::size_t>(positions[4 * i].row) * m.size + positions[4 * i].col] ^= 1;
  }
  EXPECT_EQ(DecodeOurs(m).result, QR_ERR_FORMAT_INFO);
}

TEST(MicroDecoder, RefusesMalformedInput) {
  const auto m2 = EncodeOurs({{kQrModeNumeric, "12"}}, 2, MicroLevel::L);
  ASSERT_TRUE(m2);
  // An M2 symbol's format information in an M3-sized matrix names another version.
  Matrix wrongSize;
  wrongSize.size = 15;
  wrongSize.modules.assign(15 * 15, 0);
  // Copies the 13 x 13 symbol into the top left corner with rows 15 apart, which keeps its finder
  // and format information where a decoder looks for them; the added rows and columns stay light.
  for (int r = 0; r < 13; ++r)
    for (int c = 0; c < 13; ++c) wrongSize.modules[r * 15 + c] = m2->modules[r * 13 + c];
  EXPECT_EQ(DecodeOurs(wrongSize).result, QR_ERR_FORMAT_INFO);

  MicroSymbolInfo info;
  std::vector<std::uint8_t> out(MicroRequiredOutputLength(2, kQrOutputText));
  std::int32_t length = static_cast<std::int32_t>(out.size());
  // The sizes Micro QR has are 11, 13, 15 and 17. These are nothing, too small, an even number in
  // between, and two beyond M4, of which 21 belongs to the smallest QR symbol.
  for (const int size : {0, 9, 12, 19, 21}) {
    const std::vector<std::uint8_t> matrix(static_cast<std::size_t>(size) * size);
    EXPECT_EQ(MicroDecodeMatrix(info, matrix, size, kQrOutputText, out.data(), length), QR_ERR_UNDEFINED) << size;
  }
  // A 13 x 13 symbol has 169 modules, so this span is one short of the size stated.
  EXPECT_EQ(MicroDecodeMatrix(info, std::span(m2->modules).first(168), 13, kQrOutputText, out.data(), length),
            QR_ERR_UNDEFINED);
  // The length is both capacity and result, so it is set again before the call. One byte below the
  // required length must be refused.
  length = static_cast<std::int32_t>(out.size()) - 1;
  EXPECT_EQ(MicroDecodeMatrix(info, m2->modules, 13, kQrOutputText, out.data(), length), QR_ERR_MEMORY);

  // Raw output: the data codewords, the stream then the terminator and pads.
  std::vector<std::uint8_t> raw(MicroRequiredOutputLength(2, kQrOutputRaw));
  length = static_cast<std::int32_t>(raw.size());
  ASSERT_EQ(MicroDecodeMatrix(info, m2->modules, 13, kQrOutputRaw, raw.data(), length), QR_OK);
  // M2 at level L has five data codewords. The 12 bits of mode, count and digits with the 5 of the
  // terminator make 17, one bit into the third codeword; zeros fill that one, and two pad
  // codewords complete the five.
  EXPECT_EQ(length, 5);
  // 0 (numeric), 0010 (count 2), 0001100 (12), the terminator 00000 and
  // zeros to a codeword, then the pad codewords.
  EXPECT_EQ(raw, (std::vector<std::uint8_t>{0x10, 0xC0, 0x00, 0xEC, 0x11}));
}

TEST(MicroDecoder, AllLightAndAllDarkMatricesAreRefused) {
  for (int version = kMicroMinVersion; version <= kMicroMaxVersion; ++version) {
    for (const std::uint8_t v : {0, 1}) {
      Matrix m{MicroSymbolSize(version), std::vector<std::uint8_t>(MicroSymbolSize(version) * MicroSymbolSize(version), v)};
      // Error codes are negative. The test asks only for a refusal, not for a particular code, so
      // it does not depend on which of the decoder's checks stops a blank or solid matrix.
      EXPECT_LT(DecodeOurs(m).result, 0);
    }
  }
}

}  // namespace
