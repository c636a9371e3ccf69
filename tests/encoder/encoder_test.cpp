// SPDX-License-Identifier: Apache-2.0
// QrEncoding and its steps: version choice, bit writer, padding, blocks and
// interleaving, the entry's failure codes.
#include "engine/encoder.h"

#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "engine/gf_rs.h"
#include "engine/layout.h"
#include "engine/segments.h"

using namespace qr2d::engine;

namespace {

using Bytes = std::vector<std::uint8_t>;

Bytes BytesOf(const std::string& s) { return Bytes(s.begin(), s.end()); }

// Value-initialisation leaves version at 0, and LevelOutsideRangeIsRefused relies on that. The
// default mask 8 asks for the automatic choice, while 0 to 7 force a mask.
QrSymbolInfo Request(int level, int mask = 8, int codingType = 4) {
  QrSymbolInfo info{};
  info.ecLevel = level;
  info.mask = mask;
  info.codingType = codingType;
  return info;
}

// The interleaved codeword sequence that QrEncoding would place.
Bytes SequenceFor(QrSymbolInfo& info, QrSegmentEncoder segment, const Bytes& data) {
  // Runs a segment encoder and then the interleaver, the two steps before placement. The failures
  // here are EXPECTs because gtest's ASSERT macros need a function returning void.
  Bytes buffer(kQrDataBufferSize, 0);
  std::size_t byteCount = 0;
  EXPECT_EQ(segment(info, data, buffer, byteCount), QR_OK);
  // The segment encoder writes info.version, so this table lookup has to come after it.
  Bytes sequence(QrLevelLayouts[info.version][info.ecLevel].totalCodewords);
  EXPECT_EQ(QrInterleaveCodewords(info, buffer, byteCount, sequence), QR_OK);
  return sequence;
}

// The stream is mode 0100, count 00000011, the bytes 61 62 63 and the terminator 0000: 4 + 8 + 24
// + 4 = 40 bits, or five bytes, with every character shifted by half a byte. Padding then fills
// the rest of the 16 data codewords.
TEST(EncoderWorkedExamples, AbcAtLevelM) {
  QrSymbolInfo info = Request(1);
  const Bytes sequence = SequenceFor(info, QrEncodeByteSegment, BytesOf("abc"));
  EXPECT_EQ(info.version, 1);
  const Bytes expected = {0x40, 0x36, 0x16, 0x26, 0x30, 0xEC, 0x11, 0xEC,
                          0x11, 0xEC, 0x11, 0xEC, 0x11, 0xEC, 0x11, 0xEC};
  EXPECT_EQ(Bytes(sequence.begin(), sequence.begin() + 16), expected);

  Bytes matrix(kQrMaxModules);
  int size = 0;
  // A fresh request, since SequenceFor has already written a version into info. The mask goes in
  // as 8 and must come back as the one chosen, from 0 to 7.
  QrSymbolInfo full = Request(1);
  ASSERT_EQ(QrEncoding(full, BytesOf("abc"), matrix, size), QR_OK);
  EXPECT_EQ(size, 21);
  EXPECT_EQ(full.version, 1);
  EXPECT_GE(full.mask, 0);
  EXPECT_LE(full.mask, 7);
}

// The digits 01234567 at 1-M give the data codewords of the standard's
// example, and its error correction codewords follow them.
TEST(EncoderWorkedExamples, DigitsAtVersion1M) {
  // Mode 0001, a 10-bit count of 8, then 012, 345 and 67 in 10, 10 and 7 bits make 41 bits. The
  // terminator brings that to 45 and zero bits fill the sixth byte, giving 0x80. Ten pad codewords
  // complete the 16, and the last ten values are error correction. Version 1-M has one block, so
  // interleaving changes no order.
  QrSymbolInfo info = Request(1, 8, 1);
  const Bytes sequence = SequenceFor(info, QrEncodeNumericSegment, BytesOf("01234567"));
  const Bytes expected = {0x10, 0x20, 0x0C, 0x56, 0x61, 0x80, 0xEC, 0x11, 0xEC, 0x11, 0xEC, 0x11, 0xEC,
                          0x11, 0xEC, 0x11, 0xA5, 0x24, 0xD4, 0xC1, 0xED, 0x36, 0xC7, 0x87, 0x2C, 0x55};
  EXPECT_EQ(info.version, 1);
  EXPECT_EQ(sequence, expected);
}

struct CapacityCase {
  int level;
  std::size_t length;
  int version;  // 0: QR_ERR_CAPACITY
};

class ByteCapacity : public testing::TestWithParam<CapacityCase> {};

// At level 1, version 1 holds 16 data codewords, or 128 bits. 14 bytes need 4 + 8 + 112 = 124 bits
// and fit with a full terminator; 15 bytes need 132 and move to version 2.
TEST_P(ByteCapacity, SmallestVersionThatHoldsIt) {
  const CapacityCase& c = GetParam();
  QrSymbolInfo info = Request(c.level);
  info.version = 99;  // must survive a refusal
  // Modules are 0 or 1, so a 7 that is still there shows that the matrix was not written. The size
  // of -1 serves the same purpose.
  Bytes matrix(kQrMaxModules, 7);
  int size = -1;
  const QrResult rc = QrEncoding(info, Bytes(c.length, 'x'), matrix, size);
  if (c.version == 0) {
    EXPECT_EQ(rc, QR_ERR_CAPACITY);
    EXPECT_EQ(info.version, 99);
    EXPECT_EQ(info.mask, 8);
    EXPECT_EQ(size, -1);
    EXPECT_EQ(matrix[0], 7);
  } else {
    ASSERT_EQ(rc, QR_OK);
    EXPECT_EQ(info.version, c.version);
    EXPECT_EQ(size, QrSymbolSize(c.version));
  }
}

// ISO/IEC 18004's byte capacities: 17, 14, 11 and 7 bytes in version 1,
// 2953, 2331, 1663 and 1273 in version 40.
INSTANTIATE_TEST_SUITE_P(Boundaries, ByteCapacity,
                         testing::Values(CapacityCase{0, 17, 1}, CapacityCase{0, 18, 2}, CapacityCase{1, 14, 1},
                                         CapacityCase{1, 15, 2}, CapacityCase{2, 11, 1}, CapacityCase{2, 12, 2},
                                         CapacityCase{3, 7, 1}, CapacityCase{3, 8, 2}, CapacityCase{0, 0, 1},
                                         CapacityCase{0, 2953, 40}, CapacityCase{0, 2954, 0},
                                         CapacityCase{1, 2331, 40}, CapacityCase{1, 2332, 0},
                                         CapacityCase{2, 1663, 40}, CapacityCase{2, 1664, 0},
                                         CapacityCase{3, 1273, 40}, CapacityCase{3, 1274, 0}));

// The terminator takes what room the capacity leaves, up to four bits.
TEST(EncoderStreamEnd, TerminatorShortenedAtTheCapacity) {
  struct Case {
    int written;           // bits of data, all ones
    std::size_t capacity;  // bits
    std::size_t bytes;
    std::uint8_t last;     // the stream's last byte
  };
  // With 13 bits in a capacity of 16, three zero bits remain and the last byte is 11111000, 0xF8.
  // With 8 bits the full four-bit terminator gives 12, which rounds up to two bytes, the second
  // one zero. With 16 bits there is no room for a terminator.
  for (const Case c : {Case{8, 16, 2, 0x00}, Case{13, 16, 2, 0xF8}, Case{14, 16, 2, 0xFC}, Case{16, 16, 2, 0xFF},
                       Case{4, 8, 1, 0xF0}}) {
    Bytes buffer(4, 0);
    BitCursor cursor{buffer};
    QrPutBits(cursor, 0xFFFF, c.written);
    EXPECT_EQ(QrFinishStream(cursor, c.capacity), c.bytes) << c.written << " of " << c.capacity;
    EXPECT_EQ(buffer[c.bytes - 1], c.last) << c.written << " of " << c.capacity;
    // Finishing the stream must not add pad codewords; those are put in later, by
    // QrInterleaveCodewords.
    EXPECT_EQ(buffer[c.bytes], 0) << c.written << " of " << c.capacity;
  }
}

// The count field is 8 bits up to version 9 and 16 bits from version 10.
TEST(EncoderByteSegment, CountFieldWidens) {
  struct Case {
    std::size_t length;
    int version;
    std::size_t streamBytes;
  };
  // 230 bytes take 4 + 8 + 1840 + 4 = 1856 bits, exactly 232 bytes. One byte more needs 1860 bits
  // even without the terminator, so version 10 is taken, where the wider count gives 4 + 16 + 1848
  // + 4 = 1872 bits, or 234 bytes.
  for (const Case c : {Case{230, 9, 232}, Case{231, 10, 234}}) {  // 9-L holds 232 codewords
    QrSymbolInfo info = Request(0);
    Bytes buffer(kQrDataBufferSize, 0);
    std::size_t byteCount = 0;
    ASSERT_EQ(QrEncodeByteSegment(info, Bytes(c.length, 0xFF), buffer, byteCount), QR_OK);
    EXPECT_EQ(info.version, c.version);
    EXPECT_EQ(byteCount, c.streamBytes);
    EXPECT_EQ(buffer[0] >> 4, 4);
    if (c.version == 10) {
      // The 16-bit count straddles three bytes because the mode takes the first four bits. For
      // 231, or 0x00E7, the parts are 0x0, 0x0E and 0x7.
      EXPECT_EQ(((buffer[0] & 0xF) << 12) | (buffer[1] << 4) | (buffer[2] >> 4), int(c.length));
    }
    // The payload is all 0xFF and ends in the middle of a byte, so a zero low half can come from
    // the terminator but not from data.
    EXPECT_EQ(buffer[byteCount - 1] & 0xF, 0) << "terminator";
  }
}

TEST(EncoderEntry, EmptyInputGivesVersion1) {
  QrSymbolInfo info = Request(1);
  const Bytes sequence = SequenceFor(info, QrEncodeByteSegment, {});
  EXPECT_EQ(info.version, 1);
  EXPECT_EQ(sequence[0], 0x40);  // mode 0100, count 0000 0000, terminator 0000
  EXPECT_EQ(sequence[1], 0x00);
  EXPECT_EQ(sequence[2], 0xEC);
  EXPECT_EQ(sequence[3], 0x11);
}

// Two refusals are kept apart: QR_ERR_UNSUPPORTED for some coding types and QR_ERR_UNDEFINED for
// other values. Both come before version choice, so the preset 3 survives, unlike the refusal of a
// bad mask.
TEST(EncoderEntry, RefusedCodingTypesLeaveEverythingUntouched) {
  struct Case {
    int codingType;
    QrResult rc;
  };
  for (const Case c : {Case{129, QR_ERR_UNSUPPORTED}, Case{3, QR_ERR_UNSUPPORTED}, Case{5, QR_ERR_UNSUPPORTED},
                       Case{7, QR_ERR_UNSUPPORTED}, Case{9, QR_ERR_UNSUPPORTED}, Case{130, QR_ERR_UNSUPPORTED},
                       Case{131, QR_ERR_UNSUPPORTED}, Case{6, QR_ERR_UNDEFINED}, Case{0, QR_ERR_UNDEFINED},
                       Case{8, QR_ERR_UNDEFINED}, Case{-1, QR_ERR_UNDEFINED}, Case{132, QR_ERR_UNDEFINED}}) {
    QrSymbolInfo info = Request(1, 8, c.codingType);
    info.version = 3;
    Bytes matrix(kQrMaxModules, 7);
    int size = -1;
    EXPECT_EQ(QrEncoding(info, BytesOf("abc"), matrix, size), c.rc) << c.codingType;
    EXPECT_EQ(info.version, 3);
    EXPECT_EQ(info.mask, 8);
    EXPECT_EQ(size, -1);
    EXPECT_EQ(matrix[0], 7);
  }
}

TEST(EncoderEntry, MaskOutsideRangeIsRefusedAfterBuilding) {
  // 9 and -1 lie just outside the accepted range of 0 to 8, where 8 is the automatic choice.
  for (const int mask : {9, -1, 100}) {
    QrSymbolInfo info = Request(1, mask);
    Bytes matrix(kQrMaxModules, 7);
    int size = -1;
    EXPECT_EQ(QrEncoding(info, BytesOf("abc"), matrix, size), QR_ERR_UNDEFINED) << mask;
    EXPECT_EQ(info.version, 1);  // chosen before the mask was looked at
    EXPECT_EQ(info.mask, mask);
    EXPECT_EQ(size, -1);
    EXPECT_EQ(matrix[0], 7);
  }
}

// A level outside 0..3 would index the block table out of bounds.
TEST(EncoderEntry, LevelOutsideRangeIsRefused) {
  for (const int level : {-1, 4}) {
    QrSymbolInfo info = Request(level);
    Bytes matrix(kQrMaxModules);
    int size = -1;
    EXPECT_EQ(QrEncoding(info, BytesOf("abc"), matrix, size), QR_ERR_UNDEFINED);
    // Still the 0 from Request: the level is refused before a version is stored.
    EXPECT_EQ(info.version, 0);
    EXPECT_EQ(size, -1);
  }
}

TEST(EncoderEntry, MatrixBufferTooSmallIsRefused) {
  QrSymbolInfo info = Request(1);
  // One module short of version 1's 441. The exact buffer below succeeds, so the room required
  // follows the chosen version's size and not kQrMaxModules.
  Bytes matrix(21 * 21 - 1, 7);
  int size = -1;
  EXPECT_EQ(QrEncoding(info, BytesOf("abc"), matrix, size), QR_ERR_UNDEFINED);
  EXPECT_EQ(size, -1);
  EXPECT_EQ(matrix[0], 7);
  Bytes exact(21 * 21);
  EXPECT_EQ(QrEncoding(info, BytesOf("abc"), exact, size), QR_OK);
}

TEST(EncoderEntry, ReportsOnlyTheMaskItChoseAutomatically) {
  Bytes matrix(kQrMaxModules);
  int size = 0;
  // The same text is encoded under each forced mask. Were the automatic choice reported instead,
  // it would be the same mask each time and seven of the eight rounds would fail.
  for (int mask = 0; mask < 8; ++mask) {
    QrSymbolInfo info = Request(2, mask);
    ASSERT_EQ(QrEncoding(info, BytesOf("forced"), matrix, size), QR_OK);
    EXPECT_EQ(info.mask, mask);
  }
}

TEST(BitWriter, CombinesIntoTheCurrentByteAndAdvances) {
  Bytes buffer(4, 0);
  BitCursor cursor{buffer};
  QrPutBits(cursor, 0x4, 4);
  QrPutBits(cursor, 0x3, 8);
  EXPECT_EQ(cursor.byte, 1u);
  EXPECT_EQ(cursor.bit, 4);
  // Starts in the middle of byte 1: 0xA joins the 0x3 already there, 0xBC fills byte 2 and 0xD
  // opens byte 3. In total 4 + 8 + 16 = 28 bits, hence byte 3, bit 4.
  QrPutBits(cursor, 0xABCD, 16);
  EXPECT_EQ(cursor.byte, 3u);
  EXPECT_EQ(cursor.bit, 4);
  EXPECT_EQ(buffer, (Bytes{0x40, 0x3A, 0xBC, 0xD0}));
  QrPutBits(cursor, 0xFFFF, 16);  // runs past the end: the rest is dropped
  EXPECT_EQ(buffer[3], 0xDF);
}

// Against a writer of one bit at a time: every field width from every
// position in the byte, values with bits above the width set, and fields
// that run past the buffer's end.
TEST(BitWriter, EqualsOneBitAtATime) {
  struct Field {
    std::uint32_t value;
    int n;
  };
  std::mt19937 rng(11);
  for (int round = 0; round < 200; ++round) {
    std::vector<Field> fields;
    // Widths run from 0 to 16, so empty fields occur too, and the values use all 32 bits.
    for (int i = 0; i < 12; ++i) fields.push_back({static_cast<std::uint32_t>(rng()), static_cast<int>(rng() % 17)});
    // Twelve fields carry at most 192 bits, or 24 bytes, and about half that on average, so short
    // buffers overflow in many rounds.
    const std::size_t length = 1 + rng() % 24;
    Bytes fast(length, 0), slow(length, 0);
    BitCursor cursor{fast};
    std::size_t at = 0;  // bits written one by one
    for (const Field& f : fields) {
      QrPutBits(cursor, f.value, f.n);
      for (int i = f.n - 1; i >= 0 && at < 8 * length; --i, ++at)
        if ((f.value >> i) & 1u) slow[at / 8] |= static_cast<std::uint8_t>(0x80u >> (at % 8));
      ASSERT_EQ(fast, slow) << "round " << round;
      // The reference count stops at 8 * length, so the cursor must also stop at the buffer's end
      // and not count dropped bits.
      ASSERT_EQ(QrBitsWritten(cursor), at) << "round " << round;
    }
  }
}

// Version 5-Q: 2 blocks of (33,15) and 2 of (34,16). The extra data codeword
// of each group-2 block follows all common columns; the error correction
// columns follow all data codewords, and each block is a valid code word.
TEST(Interleaving, TwoBlockGroups) {
  QrSymbolInfo info = Request(2);
  info.version = 5;
  const int d = QrDataCodewords(5, 2);
  ASSERT_EQ(d, 62);
  Bytes data(kQrDataBufferSize, 0);
  // Each codeword holds its own index, so a value in the sequence tells which position it came
  // from.
  for (int i = 0; i < d; ++i) data[i] = static_cast<std::uint8_t>(i);
  Bytes sequence(134);
  ASSERT_EQ(QrInterleaveCodewords(info, data, d, sequence), QR_OK);
  // Column 0: first codeword of blocks 0..3 (starting at 0, 15, 30, 46).
  EXPECT_EQ(Bytes(sequence.begin(), sequence.begin() + 4), (Bytes{0, 15, 30, 46}));
  // The 15 common columns fill 4 * 15 = 60 places. Places 56 to 59 are column 14 of the four
  // blocks, and 60 and 61 are the sixteenth codewords of blocks 2 and 3.
  EXPECT_EQ(Bytes(sequence.begin() + 56, sequence.begin() + 62), (Bytes{14, 29, 44, 60, 45, 61}));

  const std::vector<std::pair<int, int>> blocks = {{0, 15}, {15, 15}, {30, 16}, {46, 16}};
  for (int b = 0; b < 4; ++b) {
    const RsBlockSize blockSize = QrBlockSizes[b < 2 ? 7 : 9];
    Bytes block;
    // Undoes the interleaving: column j of block b is at j * 4 + b, and j reaches 15 in blocks 2
    // and 3 alone, at places 60 and 61.
    for (int j = 0; j < blockSize.k; ++j) block.push_back(sequence[j < 15 ? j * 4 + b : 60 + (b - 2)]);
    // Both block types have 18 error correction codewords, 33 - 15 and 34 - 16, so these columns
    // are all four wide: 62 + 18 * 4 = 134.
    for (int j = 0; j < blockSize.n - blockSize.k; ++j) block.push_back(sequence[62 + j * 4 + b]);
    for (int j = 0; j < blockSize.k; ++j) EXPECT_EQ(block[j], blocks[b].first + j);
    Bytes corrected(blockSize.n);
    EXPECT_EQ(RsDecodeBlock(block, corrected, blockSize), 0) << "block " << b;
  }
}

TEST(Padding, AlternatesFromTheEndOfTheStream) {
  QrSymbolInfo info = Request(3);
  // Set by hand because no segment encoder runs here to choose it.
  info.version = 1;
  Bytes data(kQrDataBufferSize, 0);
  data[0] = 0x40;
  Bytes sequence(26);
  // The length of 3 marks the end of the stream, not the last nonzero byte, so the two zeros stay
  // as data. Padding begins with 0xEC at index 3 and fills the six places left of the nine data
  // codewords.
  ASSERT_EQ(QrInterleaveCodewords(info, data, 3, sequence), QR_OK);
  EXPECT_EQ(Bytes(sequence.begin(), sequence.begin() + 9),
            (Bytes{0x40, 0x00, 0x00, 0xEC, 0x11, 0xEC, 0x11, 0xEC, 0x11}));
}

}  // namespace
