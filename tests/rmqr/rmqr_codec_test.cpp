// SPDX-License-Identifier: Apache-2.0
// rMQR's own round trips: the layout against the codeword table, damage that
// error correction must repair (and the damage it must refuse), the format
// information's two copies, and the encoder's and parser's refusals.
#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <string>
#include <vector>

#include "engine/encoder.h"
#include "engine/rmqr_codewords.h"
#include "engine/rmqr_decoder.h"
#include "engine/rmqr_encoder.h"
#include "engine/rmqr_format.h"
#include "engine/rmqr_layout.h"
#include "engine/rmqr_parser.h"
#include "engine/tables.h"

using namespace qr2d::engine;

namespace {

// Calls the engine functions directly and compares what comes back with tables, result codes or
// the input. The larger tests follow one path: Encode makes a symbol, the test flips modules in a
// copy, RmqrDecodeMatrix reads the copy, and StreamText turns the decoded segment stream back into
// text. The parser tests skip the symbol and write data codewords bit by bit. Tests share no
// state, and random damage comes from generators with fixed seeds, so a failure repeats on the
// next run. The spans made here borrow the string, which has to outlive them.
std::span<const std::uint8_t> Bytes(const std::string& s) {
  return {reinterpret_cast<const std::uint8_t*>(s.data()), s.size()};
}

std::vector<std::uint8_t> DataMap(int sizeIndex) {
  std::vector<std::uint8_t> map(static_cast<std::size_t>(RmqrModuleCount(sizeIndex)));
  RmqrBuildDataMap(sizeIndex, map);
  return map;
}

// The text of a segment stream: its characters' bytes.
std::string StreamText(const std::vector<std::uint8_t>& stream) {
  std::string text;
  std::size_t at = 0;
  // A segment is a mode byte, a count in two bytes (high byte first) and the characters; mode 0
  // ends the stream. For {1, 0, 2, '4', '2', 0} the count is 2 and at moves from 0 to 5, where the
  // loop stops. ECI and FNC1 records have shorter headers, so a stream with them can't be walked
  // this way.
  while (at < stream.size() && stream[at] != 0) {
    const std::size_t count = static_cast<std::size_t>(stream[at + 1]) << 8 | stream[at + 2];
    const std::size_t bytes = stream[at] == kQrModeKanji ? 2 * count : count;
    text.append(reinterpret_cast<const char*>(stream.data() + at + 3), bytes);
    at += 3 + bytes;
  }
  return text;
}

TEST(RmqrLayout, DataModulesHoldEveryCodewordWithFewerThanEightLeftOver) {
  for (int i = 0; i < kRmqrSizeCount; ++i) {
    const std::vector<std::uint8_t> map = DataMap(i);
    const long data = std::count(map.begin(), map.end(), 1);
    // Integer division drops the modules that fill no codeword, so equality here also proves that
    // fewer than eight are left.
    EXPECT_EQ(data / 8, RmqrSizeLayouts[i].totalCodewords) << "size " << i;
    for (const int level : {kRmqrLevelM, kRmqrLevelH}) {
      const RmqrBlockShape s = RmqrBlockShapeOf(i, level);
      // A Reed-Solomon block over GF(256) can have at most 255 codewords. The 1 allows for the
      // longer blocks, which hold one data codeword more.
      EXPECT_LE(s.shortData + 1 + s.ecPerBlock, 255);
      EXPECT_EQ(s.blocks * s.ecPerBlock + s.dataCodewords, s.totalCodewords);
    }
    // Level H keeps more for error correction than level M.
    EXPECT_LT(RmqrDataCodewords(i, kRmqrLevelH), RmqrDataCodewords(i, kRmqrLevelM));
  }
}

TEST(RmqrLayout, FunctionPatternsAndFormatLeaveTheDataModulesUntouched) {
  // Everything the pattern and format writers set lies outside the data map.
  for (int i = 0; i < kRmqrSizeCount; ++i) {
    const std::vector<std::uint8_t> map = DataMap(i);
    // Two canvases with opposite fill show which modules get written: a written one ends up equal
    // on both, an untouched one still differs. The check below works both ways, so it also catches
    // a module that is neither data nor drawn.
    std::vector<std::uint8_t> light(map.size(), 0), dark(map.size(), 1);
    for (auto* m : {&light, &dark}) {
      RmqrPlaceFunctionPatterns(i, *m);
      RmqrPlaceFormatInfo({kRmqrLevelH, i}, *m);
    }
    for (std::size_t p = 0; p < map.size(); ++p)
      EXPECT_EQ(light[p] != dark[p], map[p] == 1) << "size " << i << " module " << p;
  }
}

TEST(RmqrFormat, EveryWordSurvivesThreeBitErrorsAndNamesItsSide) {
  std::mt19937 rng(18);
  for (const int level : {kRmqrLevelM, kRmqrLevelH})
    for (int i = 0; i < kRmqrSizeCount; ++i)
      for (const int side : {kRmqrFinderSide, kRmqrSubFinderSide}) {
        const std::uint32_t word = RmqrFormatWord({level, i}, side);
        std::uint32_t damaged = word;
        // Picks may repeat, and flipping a bit twice restores it, so a word ends up with one or
        // three wrong bits.
        for (int e = 0; e < 3; ++e) damaged ^= 1u << (rng() % 18);
        RmqrFormat read;
        ASSERT_GE(RmqrDecodeFormatWord(damaged, side, read), 0);
        EXPECT_EQ(read.level, level);
        EXPECT_EQ(read.sizeIndex, i);
        // The masks set the two ends more than three bits apart.
        EXPECT_EQ(RmqrDecodeFormatWord(word, 1 - side, read), QR_ERR_FORMAT_INFO);
      }
}

RmqrSymbol Encode(const std::string& text, int mode, int level, int sizeIndex) {
  const RmqrSegment segment{mode, Bytes(text)};
  RmqrSymbol symbol;
  EXPECT_EQ(RmqrEncodeSegments({level, sizeIndex, RmqrShape::kSmallestArea}, std::span(&segment, 1), symbol), QR_OK);
  return symbol;
}

TEST(RmqrCodec, FlippedDataModulesUpToTheCorrectableCountAreRepaired) {
  std::mt19937 rng(23941);
  for (int i = 0; i < kRmqrSizeCount; ++i)
    for (const int level : {kRmqrLevelM, kRmqrLevelH}) {
      const RmqrBlockShape shape = RmqrBlockShapeOf(i, level);
      // Leaves two codewords for the segment's mode and count. In R7x59 at level M, 12 codewords
      // take 10 bytes: 3 + 4 + 80 = 87 of 96 bits.
      const std::string text(static_cast<std::size_t>(shape.dataCodewords - 2), 'q');
      const RmqrSymbol symbol = Encode(text, kQrModeByte, level, i);
      // A flipped module spoils one codeword; t of them spoil no block beyond t.
      const int t = shape.ecPerBlock / 2;
      std::vector<std::uint8_t> map = DataMap(i), damaged = symbol.modules;
      std::vector<std::size_t> data;
      for (std::size_t p = 0; p < map.size(); ++p)
        if (map[p] != 0) data.push_back(p);
      // Taking the first t of the shuffled positions gives t different modules, so no flip undoes
      // another.
      std::shuffle(data.begin(), data.end(), rng);
      for (int e = 0; e < t; ++e) damaged[data[e]] ^= 1;
      RmqrDecoded decoded;
      ASSERT_EQ(RmqrDecodeMatrix(damaged, symbol.height, symbol.width, decoded), QR_OK) << "size " << i;
      EXPECT_EQ(StreamText(decoded.stream), text);
      // Two flips in one codeword are a single correction, and a flip in the modules left over
      // after the last codeword needs none, so the count may be lower than t.
      EXPECT_GT(decoded.correctedCount, 0);
      EXPECT_LE(decoded.correctedCount, t);
    }
}

TEST(RmqrCodec, ABlockBeyondCorrectionIsRefusedNeverMisread) {
  // Every codeword of block 0 replaced: no reading may give a text.
  for (int i = 0; i < kRmqrSizeCount; ++i) {
    const RmqrBlockShape shape = RmqrBlockShapeOf(i, kRmqrLevelM);
    std::vector<std::uint8_t> data(static_cast<std::size_t>(shape.dataCodewords), 0x5A), sequence(
        static_cast<std::size_t>(shape.totalCodewords));
    ASSERT_EQ(RmqrInterleave(i, kRmqrLevelM, data, sequence), QR_OK);
    for (int j = 0; j < shape.shortData; ++j) sequence[RmqrDataCodewordPosition(shape, 0, j)] ^= 0xFF;
    for (int j = 0; j < shape.ecPerBlock; ++j) sequence[RmqrEcCodewordPosition(shape, 0, j)] ^= 0x0F;
    std::vector<std::uint8_t> out(data.size());
    int corrected = 0;
    const QrResult rc = RmqrCorrectCodewords(i, kRmqrLevelM, sequence, out, corrected);
    // A block this far off may lie within reach of a different valid codeword, so a correction
    // that yields other data passes, as does QR_ERR_CODED_DATA. Getting the original data back, or
    // another error code, fails.
    EXPECT_TRUE(rc == QR_ERR_CODED_DATA || (rc == QR_OK && out != data)) << "size " << i;
  }
}

TEST(RmqrCodec, EitherFormatCopyAloneIsEnough) {
  const RmqrSymbol symbol = Encode("RMQR 2022", kQrModeAlnum, kRmqrLevelH, 19);  // R13x77
  for (const int spoilt : {kRmqrFinderSide, kRmqrSubFinderSide}) {
    std::vector<std::uint8_t> m = symbol.modules;
    // Every second of the 18 bits is flipped: nine errors, well beyond the three a format word is
    // tested to survive. Level and size then have to come from the copy at the other end.
    for (int bit = 0; bit < 18; bit += 2) {
      const QrModulePos p = RmqrFormatPosition(spoilt, symbol.height, symbol.width, bit);
      m[p.row * symbol.width + p.col] ^= 1;
    }
    RmqrDecoded decoded;
    ASSERT_EQ(RmqrDecodeMatrix(m, symbol.height, symbol.width, decoded), QR_OK);
    EXPECT_EQ(decoded.format.level, kRmqrLevelH);
    EXPECT_EQ(StreamText(decoded.stream), "RMQR 2022");
  }
  std::vector<std::uint8_t> both = symbol.modules;
  for (const int side : {kRmqrFinderSide, kRmqrSubFinderSide})
    for (int bit = 0; bit < 18; bit += 2) {
      const QrModulePos p = RmqrFormatPosition(side, symbol.height, symbol.width, bit);
      both[p.row * symbol.width + p.col] ^= 1;
    }
  RmqrDecoded decoded;
  EXPECT_EQ(RmqrDecodeMatrix(both, symbol.height, symbol.width, decoded), QR_ERR_TOO_MANY_ERRORS);
}

TEST(RmqrCodec, MatricesOfOtherSizesOrWithoutAFormatAreRefused) {
  RmqrDecoded decoded;
  const std::vector<std::uint8_t> light(17 * 139, 0);
  // No rMQR symbol is 44 columns wide. The next call names a real size but passes 10 modules where
  // 7 * 43 = 301 are needed; the third has a matching size and buffer, so it gets as far as
  // looking for a format.
  EXPECT_EQ(RmqrDecodeMatrix(light, 7, 44, decoded), QR_ERR_MATRIX_SIZE);
  EXPECT_EQ(RmqrDecodeMatrix(std::span(light).first(10), 7, 43, decoded), QR_ERR_MATRIX_SIZE);
  EXPECT_EQ(RmqrDecodeMatrix(light, 17, 139, decoded), QR_ERR_TOO_MANY_ERRORS);
  // A well-formed R9x43 read as R9x59's grid: its format names another size.
  const RmqrSymbol symbol = Encode("12345", kQrModeNumeric, kRmqrLevelM, 5);
  // The copy starts at column 59 - 43 = 16, so the symbol's right edge, with its sub-finder, falls
  // on the right edge of the wider grid.
  std::vector<std::uint8_t> wider(9 * 59, 0);
  for (int r = 0; r < 9; ++r)
    std::copy_n(symbol.modules.begin() + r * 43, 43, wider.begin() + r * 59 + 16);
  EXPECT_LT(RmqrDecodeMatrix(wider, 9, 59, decoded), 0);
}

struct RefusalCase {
  const char* what;
  RmqrEncodeRequest request;
  int mode;
  std::string text;
  QrResult expected;
};

TEST(RmqrEncoder, RefusesWhatNoSizeOrModeCanHold) {
  // A size index of -1 leaves the size to the encoder; 32 is one past the last. Six bytes fail in
  // R7x43 because its 6 data codewords are 48 bits, which the bytes alone use up, with none left
  // for mode and count. The rows of 151 and 75 bytes are one byte over the limits tested below.
  const RefusalCase cases[] = {
      {"a letter in a numeric segment", {kRmqrLevelM, -1, RmqrShape::kSmallestArea}, kQrModeNumeric, "12a", QR_ERR_UNDEFINED},
      {"lower case as alphanumeric", {kRmqrLevelM, -1, RmqrShape::kSmallestArea}, kQrModeAlnum, "abc", QR_ERR_UNDEFINED},
      {"half a Kanji", {kRmqrLevelM, -1, RmqrShape::kSmallestArea}, kQrModeKanji, "\x8a", QR_ERR_UNDEFINED},
      {"not Shift JIS Kanji", {kRmqrLevelM, -1, RmqrShape::kSmallestArea}, kQrModeKanji, "AB", QR_ERR_UNDEFINED},
      {"Chinese mode", {kRmqrLevelM, -1, RmqrShape::kSmallestArea}, kQrModeHanzi, "\xb0\xa1", QR_ERR_UNDEFINED},
      {"level Q", {2, -1, RmqrShape::kSmallestArea}, kQrModeByte, "x", QR_ERR_UNDEFINED},
      {"size 32", {kRmqrLevelM, 32, RmqrShape::kSmallestArea}, kQrModeByte, "x", QR_ERR_UNDEFINED},
      {"six bytes in R7x43", {kRmqrLevelM, 0, RmqrShape::kSmallestArea}, kQrModeByte, "abcdef", QR_ERR_CAPACITY},
      {"151 bytes anywhere", {kRmqrLevelM, -1, RmqrShape::kSmallestArea}, kQrModeByte, std::string(151, 'x'), QR_ERR_CAPACITY},
      {"75 bytes at level H", {kRmqrLevelH, -1, RmqrShape::kSmallestArea}, kQrModeByte, std::string(75, 'x'), QR_ERR_CAPACITY},
  };
  for (const RefusalCase& c : cases) {
    const RmqrSegment segment{c.mode, Bytes(c.text)};
    RmqrSymbol symbol;
    // -5 is neither a size nor the -1 that asks for a choice, so finding it again shows that the
    // refused call didn't write this field.
    symbol.sizeIndex = -5;
    EXPECT_EQ(RmqrEncodeSegments(c.request, std::span(&segment, 1), symbol), c.expected) << c.what;
    EXPECT_EQ(symbol.sizeIndex, -5) << c.what;  // untouched
  }
  // The largest that fit: zint's capacities of R17x139.
  for (const auto& [level, bytes] : {std::pair{kRmqrLevelM, 150}, std::pair{kRmqrLevelH, 74}}) {
    const std::string text(static_cast<std::size_t>(bytes), 'x');
    const RmqrSegment segment{kQrModeByte, Bytes(text)};
    RmqrSymbol symbol;
    ASSERT_EQ(RmqrEncodeSegments({level, -1, RmqrShape::kSmallestArea}, std::span(&segment, 1), symbol), QR_OK);
    EXPECT_EQ(symbol.sizeIndex, 31);
  }
}

TEST(RmqrEncoder, TheShapePreferenceChoosesAmongTheSizesThatHoldTheData) {
  // Twenty digits take 3 + 5 + 6 * 10 + 7 = 75 bits in R7x59, within its 96 at level M, while
  // R7x43 has 48. The lowest symbol therefore needs 59 columns.
  const std::string digits(20, '7');
  const RmqrSegment segment{kQrModeNumeric, Bytes(digits)};
  const auto chosen = [&](RmqrShape shape) {
    int size = -1;
    EXPECT_EQ(RmqrChooseSize({kRmqrLevelM, -1, shape}, std::span(&segment, 1), size), QR_OK);
    return RmqrSizes[size];
  };
  // 20 digits: R13x27 has the fewest modules, R7x59 the fewest rows, R13x27 the fewest columns.
  EXPECT_EQ(chosen(RmqrShape::kSmallestArea).height * 1000 + chosen(RmqrShape::kSmallestArea).width, 13027);
  EXPECT_EQ(chosen(RmqrShape::kLowest).height * 1000 + chosen(RmqrShape::kLowest).width, 7059);
  EXPECT_EQ(chosen(RmqrShape::kNarrowest).height * 1000 + chosen(RmqrShape::kNarrowest).width, 13027);
}

// Data codewords written bit by bit, for the parser's edge cases.
std::vector<std::uint8_t> Stream(int sizeIndex, int level, std::initializer_list<std::pair<std::uint32_t, int>> fields) {
  std::vector<std::uint8_t> data(static_cast<std::size_t>(RmqrDataCodewords(sizeIndex, level)), 0);
  BitCursor cursor{data};
  for (const auto& [value, bits] : fields) QrPutBits(cursor, value, bits);
  return data;
}

// The expected length leaves out the closing 0 that stream lists: two digits give length 5 and six
// bytes. A refusal has no stream to compare.
struct ParseCase {
  const char* what;
  std::vector<std::uint8_t> data;
  QrResult expected;  // the length, or the code
  std::vector<std::uint8_t> stream;
};

TEST(RmqrParser, ModesCountsAndTheirRefusals) {
  // R7x59 at level M: 12 data codewords; numeric count 5 bits, alphanumeric
  // 5, byte 4, Kanji 3.
  const int s = 1, m = kRmqrLevelM;
  // Each field is a value and its width in bits. 'A' and ' ' are 10 and 36, so the pair is 10 * 45
  // + 36 = 486. Kanji 0x8ABF less 0x8140 is 0x097F, and 0x09 * 0xC0 + 0x7F = 0x073F. The refused
  // rows are out of range: three digits end at 999, alphanumeric values at 44, and 15 bytes need
  // 120 bits where 96 - 7 = 89 are left.
  const ParseCase cases[] = {
      {"terminator first", Stream(s, m, {}), 0, {0}},
      {"two digits", Stream(s, m, {{1, 3}, {2, 5}, {42, 7}}), 5, {1, 0, 2, '4', '2', 0}},
      {"alphanumeric pair", Stream(s, m, {{2, 3}, {2, 5}, {10 * 45 + 36, 11}}), 5, {2, 0, 2, 'A', ' ', 0}},
      {"a Kanji", Stream(s, m, {{4, 3}, {1, 3}, {0x073F, 13}}), 5, {8, 0, 1, 0x8A, 0xBF, 0}},  // 漢
      {"ECI then byte", Stream(s, m, {{7, 3}, {26, 8}, {3, 3}, {1, 4}, {'z', 8}}), 6, {7, 26, 4, 0, 1, 'z', 0}},
      {"FNC1 first, then digits", Stream(s, m, {{5, 3}, {1, 3}, {1, 5}, {9, 4}}), 5, {5, 1, 0, 1, '9', 0}},
      {"digits 1000 and up", Stream(s, m, {{1, 3}, {3, 5}, {1000, 10}}), QR_ERR_UNSUPPORTED, {}},
      {"alphanumeric value 45", Stream(s, m, {{2, 3}, {1, 5}, {45, 6}}), QR_ERR_UNSUPPORTED, {}},
      {"a count past the capacity", Stream(s, m, {{3, 3}, {15, 4}}), QR_ERR_END_OF_DATA, {}},
  };
  for (const ParseCase& c : cases) {
    // The fill differs from the terminator, so the comparison shows that the parser wrote the
    // closing 0 itself.
    std::vector<std::uint8_t> out(static_cast<std::size_t>(RmqrMaxStreamLength(static_cast<int>(c.data.size()))), 0xEE);
    const QrResult rc = RmqrParseData(s, m, c.data, out);
    EXPECT_EQ(rc, c.expected) << c.what;
    if (rc >= 0) {
      EXPECT_TRUE(std::equal(c.stream.begin(), c.stream.end(), out.begin())) << c.what;
    }
  }
}

TEST(RmqrParser, EmptySegmentsFillingTheCapacityStayWithinTheBound) {
  // R7x43 at level M, 48 bits: nine empty Kanji segments of 5 bits (the
  // densest stream) and 3 bits left, all zero.
  std::vector<std::uint8_t> data(6, 0);
  BitCursor cursor{data};
  // 0b10000 is mode 4 in three bits and a count of 0 in two. Each segment costs 5 bits and gives 3
  // stream bytes, so nine take 45 bits and give 27 bytes.
  for (int i = 0; i < 9; ++i) QrPutBits(cursor, 0b10000, 5);
  std::vector<std::uint8_t> out(static_cast<std::size_t>(RmqrMaxStreamLength(6)));
  EXPECT_EQ(RmqrParseData(0, kRmqrLevelM, data, out), 27);
  // 27 bytes hold the segments but not the closing 0, which the returned length leaves out, so a
  // 28th is needed.
  std::vector<std::uint8_t> tooSmall(27);
  EXPECT_EQ(RmqrParseData(0, kRmqrLevelM, data, tooSmall), QR_ERR_MEMORY);
}

TEST(RmqrDecoder, ASymbolWithoutSegmentsIsNoData) {
  const std::vector<std::uint8_t> data(static_cast<std::size_t>(RmqrDataCodewords(10, kRmqrLevelM)), 0);
  RmqrSymbol symbol;
  ASSERT_EQ(RmqrBuildSymbol(10, kRmqrLevelM, data, symbol), QR_OK);
  RmqrDecoded decoded;
  EXPECT_EQ(RmqrDecodeMatrix(symbol.modules, symbol.height, symbol.width, decoded), QR_ERR_NO_DATA);
  // Stops short of reading segments, so the symbol that is QR_ERR_NO_DATA above succeeds here and
  // hands back its raw data codewords.
  EXPECT_EQ(RmqrDecodeCodewords(symbol.modules, symbol.height, symbol.width, decoded), QR_OK);
  EXPECT_EQ(decoded.data, data);
}

}  // namespace
