// SPDX-License-Identifier: Apache-2.0
// The segment encoders: the bits each writes, how each sizes the symbol and
// what each refuses.
#include "engine/segments.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/encoder.h"

using namespace qr2d::engine;

namespace {

using Bytes = std::vector<std::uint8_t>;

// The outcome of one segment encoder; bytes holds just the bytes it counted and is empty after a
// refusal.
struct Stream {
  QrResult rc;
  int version;
  Bytes bytes;
};

// Runs an encoder on a zeroed record and a full-size buffer. The encoder picks the version and
// writes it into info, and count tells how much of the buffer is stream.
Stream Encode(QrSegmentEncoder segment, const Bytes& data, int level = 1) {
  QrSymbolInfo info{};
  info.ecLevel = level;
  Bytes buffer(kQrDataBufferSize, 0);
  std::size_t count = 0;
  const QrResult rc = segment(info, data, buffer, count);
  buffer.resize(rc == QR_OK ? count : 0);
  return {rc, info.version, buffer};
}

Bytes Of(const std::string& s) { return Bytes(s.begin(), s.end()); }

// Packs a string of '0'/'1' (spaces ignored) into bytes, zero-filled.
Bytes Bits(const std::string& bits) {
  Bytes out;
  int n = 0;
  for (const char c : bits) {
    if (c == ' ') continue;
    // Opens a new zero byte at each eighth bit and fills it from the top bit down, so "0001 0000
    // 0010" gives 0x10, 0x20. Spaces are skipped before n is counted and do not shift the bits.
    if (n % 8 == 0) out.push_back(0);
    if (c == '1') out.back() |= static_cast<std::uint8_t>(0x80 >> (n % 8));
    ++n;
  }
  return out;
}

TEST(SegmentBits, MatchWhatTheParserReads) {
  struct Case {
    const char* name;
    QrSegmentEncoder segment;
    Bytes data;
    std::string bits;
  };
  // Three digits go into 10 bits, a last pair into 7 and a last single into 4. An alphanumeric
  // pair is 45 x first + second: AC is 10 x 45 + 12 = 462, and an odd last character takes 6 bits.
  // Chinese segments carry the subset 0001 between mode and count, then 13 bits a character.
  const std::vector<Case> cases = {
      {"numeric groups 012 345 67", QrEncodeNumericSegment, Of("01234567"),
       "0001 0000001000 0000001100 0101011001 1000011 0000"},
      {"numeric single last digit", QrEncodeNumericSegment, Of("1234"), "0001 0000000100 0001111011 0100 0000"},
      {"numeric 999 and 0", QrEncodeNumericSegment, Of("9990"), "0001 0000000100 1111100111 0000 0000"},
      {"numeric empty", QrEncodeNumericSegment, {}, "0001 0000000000 0000"},
      {"alphanumeric AC-42", QrEncodeAlphanumericSegment, Of("AC-42"),
       "0010 000000101 00111001110 11100111001 000010 0000"},
      {"alphanumeric pair ending in colon", QrEncodeAlphanumericSegment, Of(" :"), "0010 000000010 11010000000 0000"},
      {"byte", QrEncodeByteSegment, Bytes{0x00, 0xFF}, "0100 00000010 00000000 11111111 0000"},
      {"chinese range edges", QrEncodeChineseSegment, Bytes{0xA1, 0xA1, 0xAA, 0xFE, 0xB0, 0xA1, 0xFA, 0xFE},
       "1101 0001 00000100 0000000000000 0001110111101 0001111000000 1111111011101 0000"},
  };
  for (const Case& c : cases) {
    const Stream s = Encode(c.segment, c.data);
    ASSERT_EQ(s.rc, QR_OK) << c.name;
    EXPECT_EQ(s.version, 1) << c.name;
    // Equality also fixes the length: count ends with the byte that holds the last terminator bit,
    // before any pad codewords.
    EXPECT_EQ(s.bytes, Bits(c.bits)) << c.name;
  }
}

TEST(SegmentRefusals, CharactersOutsideTheSetLeaveTheRecord) {
  struct Case {
    const char* name;
    QrSegmentEncoder segment;
    Bytes data;
  };
  // The Chinese cases lie just outside the accepted ranges: first bytes A1 to AA and B0 to FA,
  // second bytes A1 to FE. An odd length leaves half a character.
  const std::vector<Case> cases = {
      {"letter among digits", QrEncodeNumericSegment, Of("12a4")},
      {"space among digits", QrEncodeNumericSegment, Of("1 2")},
      {"lower case", QrEncodeAlphanumericSegment, Of("ABc")},
      {"zero byte", QrEncodeAlphanumericSegment, Bytes{'A', 0}},
      {"comma", QrEncodeAlphanumericSegment, Of("A,B")},
      {"odd length", QrEncodeChineseSegment, Bytes{0xB0, 0xA1, 0xB0}},
      {"second byte below A1", QrEncodeChineseSegment, Bytes{0xB0, 0xA0}},
      {"second byte FF", QrEncodeChineseSegment, Bytes{0xB0, 0xFF}},
      {"rows AB..AF", QrEncodeChineseSegment, Bytes{0xAB, 0xA1}},
      {"row AF", QrEncodeChineseSegment, Bytes{0xAF, 0xFE}},
      {"row FB", QrEncodeChineseSegment, Bytes{0xFB, 0xA1}},
      {"row A0", QrEncodeChineseSegment, Bytes{0xA0, 0xA1}},
      {"ASCII", QrEncodeChineseSegment, Of("ab")},
  };
  for (const Case& c : cases) {
    QrSymbolInfo info{};
    // Marker values, as is the 123 in count: a refusing encoder must leave the caller's version
    // and count as they were.
    info.version = 17;
    info.ecLevel = 2;
    info.mask = 8;
    Bytes buffer(kQrDataBufferSize, 0);
    std::size_t count = 123;
    EXPECT_EQ(c.segment(info, c.data, buffer, count), QR_ERR_UNDEFINED) << c.name;
    EXPECT_EQ(info.version, 17) << c.name;
    EXPECT_EQ(count, 123u) << c.name;
  }
}

// Each segment takes the smallest version that holds it; the terminator
// needs no room (version 1-L holds 152 bits, 40-L 23648): ISO/IEC 18004's
// capacities.
TEST(SegmentSizing, SmallestVersionHoldingTheWholeStream) {
  struct Case {
    const char* name;
    QrSegmentEncoder segment;
    std::size_t length;
    std::uint8_t fill;
    int version;  // 0: QR_ERR_CAPACITY
  };
  // Chinese lengths are in bytes, two a character: 10 characters take 4 + 4 + 8 + 130 = 146 bits.
  // At 40-L 1817 take 20 + 23621 = 23641 and one more passes 23648; 4296 alphanumeric characters
  // take 17 + 23628 = 23645 and the next adds 6.
  const std::vector<Case> cases = {
      {"41 digits: 151 bits", QrEncodeNumericSegment, 41, '7', 1},
      {"42 digits: 154 bits", QrEncodeNumericSegment, 42, '7', 2},
      {"25 characters: 151 bits", QrEncodeAlphanumericSegment, 25, 'Z', 1},
      {"26 characters: 156 bits", QrEncodeAlphanumericSegment, 26, 'Z', 2},
      {"10 hanzi: 146 bits", QrEncodeChineseSegment, 20, 0xB0, 1},
      {"11 hanzi: 159 bits", QrEncodeChineseSegment, 22, 0xB0, 2},
      {"7089 digits at 40-L: 23648 bits", QrEncodeNumericSegment, 7089, '1', 40},
      {"7090 digits at 40-L", QrEncodeNumericSegment, 7090, '1', 0},
      {"4296 characters at 40-L", QrEncodeAlphanumericSegment, 4296, 'A', 40},
      {"4297 characters at 40-L", QrEncodeAlphanumericSegment, 4297, 'A', 0},
      {"1817 hanzi at 40-L", QrEncodeChineseSegment, 3634, 0xB0, 40},
      {"1818 hanzi at 40-L", QrEncodeChineseSegment, 3636, 0xB0, 0},
  };
  for (const Case& c : cases) {
    Bytes data(c.length, c.fill);
    // Makes each pair B0 A1, the first cell of row B0.
    if (c.segment == QrEncodeChineseSegment)
      for (std::size_t i = 1; i < data.size(); i += 2) data[i] = 0xA1;
    QrSymbolInfo info{};
    // A marker that a capacity failure must leave in place, while a success replaces it with the
    // version chosen.
    info.version = 33;
    Bytes buffer(kQrDataBufferSize, 0);
    std::size_t count = 0;
    const QrResult rc = c.segment(info, data, buffer, count);
    if (c.version == 0) {
      EXPECT_EQ(rc, QR_ERR_CAPACITY) << c.name;
      EXPECT_EQ(info.version, 33) << c.name;
    } else {
      ASSERT_EQ(rc, QR_OK) << c.name;
      EXPECT_EQ(info.version, c.version) << c.name;
      // The terminator has to be cut when room runs out: 151 bits plus a full terminator make 155,
      // which would spill into a 20th byte where 1-L has 19.
      EXPECT_LE(count, static_cast<std::size_t>(QrDataCodewords(c.version, 0))) << c.name;
    }
  }
}

// Count fields widen between versions 9 and 10 and between 26 and 27.
TEST(SegmentSizing, CountFieldFollowsTheChosenVersion) {
  // The field width depends on the version, which in turn depends on the length. Writing 600 in
  // the 10 bits of version 9 would make the first byte 0x19.
  const Stream v10 = Encode(QrEncodeNumericSegment, Bytes(600, '5'), 0);  // 2020 bits; 9-L holds 1856
  ASSERT_EQ(v10.rc, QR_OK);
  ASSERT_EQ(v10.version, 10);
  // 0001, then 600 in 12 bits: 0010 0101 1000.
  EXPECT_EQ(v10.bytes[0], 0x12);
  EXPECT_EQ(v10.bytes[1], 0x58);
  // 2000 characters take 4 + 13 + 11000 = 11017 bits. With the 11-bit field of version 26 the
  // first byte would be 0x2F.
  const Stream v27 = Encode(QrEncodeAlphanumericSegment, Bytes(2000, 'A'), 0);  // 26-L holds 10960 bits
  ASSERT_EQ(v27.rc, QR_OK);
  ASSERT_EQ(v27.version, 27);
  // 0010, then 2000 in 13 bits: 0 0111 1101 0000.
  EXPECT_EQ(v27.bytes[0], 0x23);
  EXPECT_EQ(v27.bytes[1], 0xE8);
  // Mode and count fill 17 bits, so just the top bit of the third byte belongs to the count; the
  // rest is data.
  EXPECT_EQ(v27.bytes[2] >> 7, 0);
}

TEST(SegmentCharacters, Values) {
  EXPECT_EQ(QrAlphanumericValue('0'), 0);
  EXPECT_EQ(QrAlphanumericValue('Z'), 35);
  EXPECT_EQ(QrAlphanumericValue(' '), 36);
  EXPECT_EQ(QrAlphanumericValue(':'), 44);
  EXPECT_EQ(QrAlphanumericValue('a'), -1);
  EXPECT_EQ(QrHanziValue(0xA1, 0xA1), 0);
  // Rows are 96 values apart but have 94 cells, so AA FE is 957 and the next accepted character,
  // B0 A1, is 960. The five unused rows between them are closed up; the largest value, 8157, still
  // fits 13 bits.
  EXPECT_EQ(QrHanziValue(0xAA, 0xFE), 9 * 96 + 93);
  EXPECT_EQ(QrHanziValue(0xB0, 0xA1), 10 * 96);
  EXPECT_EQ(QrHanziValue(0xFA, 0xFE), 84 * 96 + 93);
}

}  // namespace
