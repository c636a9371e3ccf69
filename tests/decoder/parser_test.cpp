// SPDX-License-Identifier: Apache-2.0
// The data bit-stream parser: segment readers, stream ends, refused modes and
// the bound on the output.
#include <gtest/gtest.h>

#include <random>

#include "support/symbol_fixture.h"
#include "engine/decoder.h"
#include "engine/parser.h"

using namespace qr2d::engine;

namespace {

constexpr int kIndicatorM = 0;
constexpr int kIndicatorL = 1;
constexpr int kIndicatorQ = 3;

struct Parsed {
  QrResult result;
  Bytes out;  // the bytes written, up to and including the terminator on success
};

Parsed Parse(int version, int indicator, const BitStream& stream) {
  QrSymbolInfo info;
  info.version = version;
  info.ecLevel = indicator;
  const int d = QrDataCodewords(version, QrEcIndicatorMap[indicator]);
  const Bytes data = stream.Codewords(d);
  Bytes out(QrMaxStreamLength(d), 0xAA);
  const QrResult r = QrParseData(info, data, out);
  out.resize(r >= 0 ? r + 1 : 0);
  return {r, out};
}

Bytes Chars(std::initializer_list<int> bytes) { return Bytes(bytes.begin(), bytes.end()); }

TEST(QrReadBits, ReadsAcrossCodewordsMostSignificantFirst) {
  const Bytes data = {0xA5, 0x3C, 0xFF};
  QrBitCursor cursor{data};
  EXPECT_EQ(QrReadBits(cursor, 4), 0xAu);
  EXPECT_EQ(QrReadBits(cursor, 7), 0b0101001u);  // 0101 of A5, 001 of 3C
  EXPECT_EQ(cursor.byte, 1u);
  EXPECT_EQ(cursor.offset, 3);
  EXPECT_EQ(QrReadBits(cursor, 13), 0b1110011111111u);
  EXPECT_EQ(cursor.byte, 3u);
  EXPECT_EQ(cursor.offset, 0);
  EXPECT_EQ(QrReadBits(cursor, 16), 0u) << "bits past the end read as zero";
}

struct StreamCase {
  const char* name;
  int version;
  int indicator;
  BitStream stream;
  QrResult result;
  Bytes out;  // expected output including the terminator (success only)
};

std::vector<StreamCase> StreamCases() {
  std::vector<StreamCase> cases;
  auto add = [&](const char* name, int version, int indicator, BitStream s, QrResult result, Bytes out = {}) {
    cases.push_back({name, version, indicator, std::move(s), result, std::move(out)});
  };
  // ISO/IEC 18004's example: 01234567 in version 1-M.
  add("eight digits", 1, kIndicatorM, BitStream().Put(1, 4).Put(8, 10).Put(12, 10).Put(345, 10).Put(67, 7).Put(0, 4),
      11, Chars({1, 0, 8, '0', '1', '2', '3', '4', '5', '6', '7', 0}));
  add("AC-42", 1, kIndicatorM, BitStream().Put(2, 4).Put(5, 9).Put(462, 11).Put(1849, 11).Put(2, 6).Put(0, 4), 8,
      Chars({2, 0, 5, 'A', 'C', '-', '4', '2', 0}));
  add("empty byte segment", 1, kIndicatorM, BitStream().Put(4, 4).Put(0, 8).Put(0, 4), 3, Chars({4, 0, 0, 0}));
  add("bytes unchanged", 1, kIndicatorM, BitStream().Put(4, 4).Put(3, 8).Put(0x00, 8).Put(0xFF, 8).Put(0x80, 8), 6,
      Chars({4, 0, 3, 0x00, 0xFF, 0x80, 0}));
  add("digit groups beyond 999 begin with ':'", 1, kIndicatorM, BitStream().Put(1, 4).Put(3, 10).Put(1000, 10).Put(0, 4), 6,
      Chars({1, 0, 3, ':', '0', '0', 0}));
  add("Chinese range ends", 1, kIndicatorM,
      BitStream().Put(13, 4).Put(1, 4).Put(4, 8).Put(0, 13).Put(9 * 96 + 93, 13).Put(10 * 96, 13).Put(84 * 96 + 93, 13),
      12, Chars({13, 1, 0, 4, 0xA1, 0xA1, 0xAA, 0xFE, 0xB0, 0xA1, 0xFA, 0xFE, 0}));
  add("Chinese second byte wraps", 1, kIndicatorM, BitStream().Put(13, 4).Put(1, 4).Put(2, 8).Put(94, 13).Put(95, 13),
      8, Chars({13, 1, 0, 2, 0xA1, 0xFF, 0xA1, 0x00, 0}));
  add("two segments", 1, kIndicatorM, BitStream().Put(1, 4).Put(1, 10).Put(7, 4).Put(4, 4).Put(1, 8).Put('x', 8).Put(0, 4), 8,
      Chars({1, 0, 1, '7', 4, 0, 1, 'x', 0}));
  add("terminator first", 1, kIndicatorM, BitStream().Put(0, 4), 0, Chars({0}));

  add("Chinese row 85", 1, kIndicatorM, BitStream().Put(13, 4).Put(1, 4).Put(1, 8).Put(85 * 96, 13),
      QR_ERR_UNSUPPORTED);
  add("Chinese subset other than GB 2312", 1, kIndicatorM, BitStream().Put(13, 4).Put(2, 4).Put(1, 8).Put(0, 13),
      QR_ERR_UNSUPPORTED);
  add("alphanumeric pair beyond the set", 1, kIndicatorM, BitStream().Put(2, 4).Put(2, 9).Put(2025, 11),
      QR_ERR_UNSUPPORTED);
  add("alphanumeric single beyond the set", 1, kIndicatorM, BitStream().Put(2, 4).Put(1, 9).Put(45, 6),
      QR_ERR_UNSUPPORTED);
  add("largest alphanumeric pair", 1, kIndicatorM, BitStream().Put(2, 4).Put(2, 9).Put(2024, 11).Put(0, 4), 5,
      Chars({2, 0, 2, ':', ':', 0}));

  // Stream ends. 1-M holds 128 bits: a 14-byte segment leaves exactly 4.
  BitStream full = BitStream().Put(4, 4).Put(14, 8);
  Bytes fullOut = {4, 0, 14};
  for (int i = 0; i < 14; ++i) full.Put('a' + i, 8), fullOut.push_back('a' + i);
  fullOut.push_back(0);
  add("4 zero bits left", 1, kIndicatorM, full.Put(0, 4), 17, fullOut);
  // 1-Q holds 104 bits: 26 digits take 4 + 10 + 87 of them, leaving 3. The
  // terminator may be cut short there (ISO/IEC 18004): 3 zero bits end the
  // stream; a one among them is a mode indicator cut off. (This stream was
  // refused before, as ending without a whole terminator.)
  BitStream three = BitStream().Put(1, 4).Put(26, 10);
  Bytes threeOut = {1, 0, 26};
  for (int i = 0; i < 8; ++i) three.Put(123, 10), threeOut.insert(threeOut.end(), {'1', '2', '3'});
  three.Put(45, 7), threeOut.insert(threeOut.end(), {'4', '5', 0});
  add("3 zero bits left", 1, kIndicatorQ, three, 29, threeOut);
  add("3 zero bits left, written out", 1, kIndicatorQ, BitStream(three).Put(0, 3), 29, threeOut);
  for (std::uint32_t tail : {1, 2, 4, 7})
    add("3 bits left with a one", 1, kIndicatorQ, BitStream(three).Put(tail, 3), QR_ERR_END_OF_DATA);
  // 1-M holds 128 bits: 34 digits take 4 + 10 + 114, leaving none.
  BitStream none = BitStream().Put(1, 4).Put(34, 10);
  Bytes noneOut = {1, 0, 34};
  for (int i = 0; i < 11; ++i) none.Put(987, 10), noneOut.insert(noneOut.end(), {'9', '8', '7'});
  none.Put(6, 4), noneOut.insert(noneOut.end(), {'6', 0});
  add("no bits left", 1, kIndicatorM, none, 37, noneOut);
  // 1-L holds 152 bits: 25 characters take 4 + 9 + 138, leaving 1.
  BitStream one = BitStream().Put(2, 4).Put(25, 9);
  Bytes oneOut = {2, 0, 25};
  for (int i = 0; i < 12; ++i) one.Put(10 * 45 + 11, 11), oneOut.insert(oneOut.end(), {'A', 'B'});
  one.Put(44, 6), oneOut.insert(oneOut.end(), {':', 0});
  add("1 zero bit left", 1, kIndicatorL, one, 28, oneOut);
  add("1 bit left, a one", 1, kIndicatorL, BitStream(one).Put(1, 1), QR_ERR_END_OF_DATA);
  // A byte segment, then digits that leave 2 of 1-M's 128 bits: 4 + 8 + 16
  // and 4 + 10 + 84 (25 digits).
  BitStream two = BitStream().Put(4, 4).Put(2, 8).Put('z', 8).Put('y', 8).Put(1, 4).Put(25, 10);
  Bytes twoOut = {4, 0, 2, 'z', 'y', 1, 0, 25};
  for (int i = 0; i < 8; ++i) two.Put(505, 10), twoOut.insert(twoOut.end(), {'5', '0', '5'});
  two.Put(1, 4), twoOut.insert(twoOut.end(), {'1', 0});
  add("2 zero bits left after two segments", 1, kIndicatorM, two, 33, twoOut);
  add("2 bits left with a one after two segments", 1, kIndicatorM, BitStream(two).Put(1, 2), QR_ERR_END_OF_DATA);
  BitStream noCount = BitStream().Put(4, 4).Put(14, 8);
  for (int i = 0; i < 14; ++i) noCount.Put('a', 8);
  add("count field cut off", 1, kIndicatorM, noCount.Put(1, 4), QR_ERR_END_OF_DATA);
  add("characters cut off", 1, kIndicatorM, BitStream().Put(4, 4).Put(15, 8), QR_ERR_END_OF_DATA);
  add("Chinese characters cut off", 1, kIndicatorM, BitStream().Put(13, 4).Put(1, 4).Put(9, 8), QR_ERR_END_OF_DATA);
  add("digits cut off", 1, kIndicatorL, BitStream().Put(1, 4).Put(42, 10), QR_ERR_END_OF_DATA);

  // ECI designators in their three forms, each followed by a byte segment.
  add("ECI, one-byte designator", 1, kIndicatorM, BitStream().Put(7, 4).Put(26, 8).Put(4, 4).Put(1, 8).Put('x', 8).Put(0, 4),
      6, Chars({7, 26, 4, 0, 1, 'x', 0}));
  add("ECI, two-byte designator", 1, kIndicatorM, BitStream().Put(7, 4).Put(0x83E8, 16).Put(0, 4), 3,
      Chars({7, 0x83, 0xE8, 0}));
  add("ECI, three-byte designator 999999", 1, kIndicatorM, BitStream().Put(7, 4).Put(0xCF, 8).Put(0x423F, 16).Put(0, 4),
      4, Chars({7, 0xCF, 0x42, 0x3F, 0}));
  add("ECI, three-byte designator above 999999", 1, kIndicatorM,
      BitStream().Put(7, 4).Put(0xCF, 8).Put(0x4240, 16).Put(0, 4), QR_ERR_UNSUPPORTED);
  add("ECI, designator beginning 111", 1, kIndicatorM, BitStream().Put(7, 4).Put(0xE0, 8).Put(0, 4), QR_ERR_UNSUPPORTED);
  // 13 bytes take 4 + 8 + 104 of 1-M's 128 bits; the ECI's 4 leave 8, one
  // byte short of a two-byte designator.
  BitStream eciCut = BitStream().Put(4, 4).Put(13, 8);
  for (int i = 0; i < 13; ++i) eciCut.Put('e', 8);
  add("ECI, two-byte designator cut off", 1, kIndicatorM, eciCut.Put(7, 4).Put(0x83, 8), QR_ERR_END_OF_DATA);

  // Kanji: the two Shift JIS ranges end to end, and values whose second byte
  // or range has no character.
  add("Kanji range ends", 1, kIndicatorM,
      BitStream().Put(8, 4).Put(4, 8).Put(0, 13).Put(0x1E * 0xC0 + 0xBC, 13).Put(0x1F * 0xC0, 13).Put(8191, 13).Put(0, 4),
      11, Chars({8, 0, 4, 0x81, 0x40, 0x9F, 0xFC, 0xE0, 0x40, 0xEB, 0xBF, 0}));
  add("Kanji, second byte 7F", 1, kIndicatorM, BitStream().Put(8, 4).Put(1, 8).Put(0x3F, 13), QR_ERR_UNSUPPORTED);
  add("Kanji, second byte FD", 1, kIndicatorM, BitStream().Put(8, 4).Put(1, 8).Put(0xBD, 13), QR_ERR_UNSUPPORTED);
  add("Kanji, between the ranges", 1, kIndicatorM, BitStream().Put(8, 4).Put(1, 8).Put(0x1E * 0xC0 + 0xBD, 13),
      QR_ERR_UNSUPPORTED);
  add("Kanji characters cut off", 1, kIndicatorM, BitStream().Put(8, 4).Put(9, 8), QR_ERR_END_OF_DATA);

  // Structured append: position 1 of 3 (0x12), parity A5; alone and before data.
  add("structured append header alone", 1, kIndicatorM, BitStream().Put(3, 4).Put(0x12, 8).Put(0xA5, 8).Put(0, 4), 3,
      Chars({3, 0x12, 0xA5, 0}));
  add("structured append, then digits", 1, kIndicatorM,
      BitStream().Put(3, 4).Put(0x0F, 8).Put(0, 8).Put(1, 4).Put(1, 10).Put(9, 4).Put(0, 4), 7,
      Chars({3, 0x0F, 0, 1, 0, 1, '9', 0}));
  // FNC1: alphanumeric characters stay as read ("%%" included).
  add("FNC1 first, then A%%B", 1, kIndicatorM,
      BitStream().Put(5, 4).Put(2, 4).Put(4, 9).Put(10 * 45 + 38, 11).Put(38 * 45 + 11, 11).Put(0, 4), 8,
      Chars({5, 2, 0, 4, 'A', '%', '%', 'B', 0}));
  add("FNC1 second, application indicator 37", 1, kIndicatorM,
      BitStream().Put(9, 4).Put(37, 8).Put(1, 4).Put(2, 10).Put(12, 7).Put(0, 4), 7, Chars({9, 37, 1, 0, 2, '1', '2', 0}));
  for (int mode : {6, 10, 11, 12, 14, 15})
    add("undefined mode", 1, kIndicatorM, BitStream().Put(mode, 4), QR_ERR_UNDEFINED);
  return cases;
}

TEST(QrParseData, StreamCases) {
  for (const StreamCase& c : StreamCases()) {
    SCOPED_TRACE(c.name);
    const Parsed p = Parse(c.version, c.indicator, c.stream);
    EXPECT_EQ(p.result, c.result);
    if (c.result >= 0) {
      EXPECT_EQ(p.out, c.out);
    }
  }
}

// The count field widths change between versions 9 and 10 and between 26 and 27.
TEST(QrParseData, CountFieldWidthFollowsTheVersion) {
  struct Width {
    int version;
    int mode;
    int bits;
    int charBits;
    std::uint32_t charValue;
    Bytes chars;
  };
  const Width widths[] = {
      {9, 1, 10, 4, 7, {'7'}},        {10, 1, 12, 4, 7, {'7'}},       {26, 1, 12, 4, 7, {'7'}},
      {27, 1, 14, 4, 7, {'7'}},       {9, 2, 9, 6, 10, {'A'}},        {10, 2, 11, 6, 10, {'A'}},
      {26, 2, 11, 6, 10, {'A'}},      {27, 2, 13, 6, 10, {'A'}},      {9, 4, 8, 8, 'q', {'q'}},
      {10, 4, 16, 8, 'q', {'q'}},     {27, 4, 16, 8, 'q', {'q'}},     {9, 13, 8, 13, 0, {0xA1, 0xA1}},
      {10, 13, 10, 13, 0, {0xA1, 0xA1}}, {26, 13, 10, 13, 0, {0xA1, 0xA1}}, {27, 13, 12, 13, 0, {0xA1, 0xA1}},
  };
  for (const Width& w : widths) {
    SCOPED_TRACE(testing::Message() << "version " << w.version << " mode " << w.mode);
    BitStream s;
    s.Put(w.mode, 4);
    if (w.mode == 13) s.Put(1, 4);
    s.Put(1, w.bits).Put(w.charValue, w.charBits).Put(0, 4);
    Bytes expected = {static_cast<std::uint8_t>(w.mode)};
    if (w.mode == 13) expected.push_back(1);
    expected.insert(expected.end(), {0, 1});
    expected.insert(expected.end(), w.chars.begin(), w.chars.end());
    expected.push_back(0);
    const Parsed p = Parse(w.version, kIndicatorM, s);
    EXPECT_EQ(p.out, expected);
  }
}

// A buffer too small for the stream is refused and nothing is written past it.
TEST(QrParseData, NeverWritesBeyondTheBuffer) {
  QrSymbolInfo info;
  info.version = 1;
  info.ecLevel = kIndicatorM;
  const Bytes data = BitStream().Put(4, 4).Put(5, 8).Put(0x616263, 24).Put(0x6465, 16).Put(0, 4).Codewords(16);
  for (std::size_t capacity : {0, 3, 7, 8}) {  // the stream needs 3 + 5 + 1 bytes
    SCOPED_TRACE(capacity);
    Bytes buffer(16, 0xAA);
    EXPECT_EQ(QrParseData(info, data, std::span(buffer).first(capacity)), QR_ERR_MEMORY);
    for (std::size_t i = capacity; i < buffer.size(); ++i) ASSERT_EQ(buffer[i], 0xAA) << i;
  }
  Bytes exact(9);
  EXPECT_EQ(QrParseData(info, data, exact), 8);
}

TEST(QrParseData, RejectsDataShorterThanTheSymbolHolds) {
  QrSymbolInfo info;
  info.version = 1;
  info.ecLevel = kIndicatorM;
  const Bytes data(15, 0);
  Bytes out(64);
  EXPECT_EQ(QrParseData(info, data, out), QR_ERR_UNDEFINED);
}

// A stream full of digits comes closest to the bound; it must fit it in every
// version, and the bound must not be loose by more than a few bytes.
// Digit segments of the largest counts that fit, while a segment header and
// minDigitBits more fit in what remains of capacity.
BitStream DensestDigits(int countBits, int capacity, int minDigitBits) {
  BitStream s;
  int left = capacity;
  while (left >= 4 + countBits + minDigitBits) {
    const int digitBits = std::min(left - 4 - countBits, 10 * ((1 << countBits) - 1) / 3);
    int count = 3 * (digitBits / 10);
    int tail = digitBits % 10 >= 7 ? 2 : (digitBits % 10 >= 4 ? 1 : 0);
    if (count + tail >= (1 << countBits)) tail = 0;
    count += tail;
    s.Put(1, 4).Put(count, countBits);
    for (int i = 0; i < count / 3; ++i) s.Put(999, 10);
    if (tail == 1) s.Put(9, 4);
    if (tail == 2) s.Put(99, 7);
    left = capacity - s.Bits();
  }
  return s;
}

TEST(QrMaxStreamLength, HoldsTheDensestStreamOfEveryVersion) {
  for (int version = 1; version <= 40; ++version) {
    SCOPED_TRACE(version);
    const int d = QrDataCodewords(version, 0);
    const int countBits = version <= 9 ? 10 : (version <= 26 ? 12 : 14);
    BitStream s = DensestDigits(countBits, 8 * d - 4, 4);  // room for the terminator
    s.Put(0, 4);
    const Parsed p = Parse(version, kIndicatorL, s);
    ASSERT_GT(p.result, 0);
    EXPECT_LE(p.result + 1, QrMaxStreamLength(d));
    EXPECT_GE(p.result + 1, QrMaxStreamLength(d) - 4);
  }
}

// Without a terminator the densest streams fill all 8 * D bits; the bound
// still holds them: a digit segment gives at most 0.3 bytes per bit less 1.2
// bytes, as much as the 4 terminator bits took, and streams that fill the
// capacity with other segments give less.
TEST(QrMaxStreamLength, HoldsTheDensestStreamsWithoutTerminator) {
  for (int version = 1; version <= 40; ++version)
    for (int indicator = 0; indicator < 4; ++indicator) {
      SCOPED_TRACE(testing::Message() << "version " << version << " indicator " << indicator);
      const int d = QrDataCodewords(version, QrEcIndicatorMap[indicator]);
      const int countBits = QrCountBits(kQrModeNumeric, version);
      const BitStream s = DensestDigits(countBits, 8 * d, 0);
      ASSERT_LT(8 * d - s.Bits(), 4);
      const Parsed p = Parse(version, indicator, s);
      ASSERT_GT(p.result, 0);
      EXPECT_LE(p.result + 1, QrMaxStreamLength(d));
    }
}

// Random well-formed streams of all four modes never need more than the bound.
TEST(QrMaxStreamLength, HoldsRandomStreams) {
  std::mt19937 rng(5);
  for (int trial = 0; trial < 400; ++trial) {
    const int version = 1 + static_cast<int>(rng() % 40);
    const int d = QrDataCodewords(version, 0);
    BitStream s;
    for (;;) {
      const int mode = std::array{1, 2, 4, 13}[rng() % 4];
      const int count = static_cast<int>(rng() % 6);
      const int countBits = QrCountBits(mode, version);
      const int charBits = mode == 1 ? 10 * (count / 3) + std::array{0, 4, 7}[count % 3]
                           : mode == 2 ? 11 * (count / 2) + 6 * (count % 2)
                           : mode == 4 ? 8 * count
                                       : 13 * count;
      const int segmentBits = 4 + (mode == 13 ? 4 : 0) + countBits + charBits;
      if (s.Bits() + segmentBits + 4 > 8 * d) break;
      s.Put(mode, 4);
      if (mode == 13) s.Put(1, 4);
      s.Put(count, countBits);
      if (mode == 1) s.Put(0, charBits);
      if (mode == 2)
        for (int i = 0; i < count / 2; ++i) s.Put(0, 11);
      if (mode == 2 && count % 2) s.Put(0, 6);
      if (mode == 4)
        for (int i = 0; i < count; ++i) s.Put(0, 8);
      if (mode == 13)
        for (int i = 0; i < count; ++i) s.Put(0, 13);
    }
    s.Put(0, 4);
    const Parsed p = Parse(version, kIndicatorL, s);
    ASSERT_GE(p.result, 0) << "version " << version;
  }
}

}  // namespace
