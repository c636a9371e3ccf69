// SPDX-License-Identifier: Apache-2.0
// The decoder core and the matrix decode entry on hand-built symbols.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/bch.h"
#include "engine/decoder.h"
#include "engine/gf_rs.h"
#include "support/symbol_fixture.h"

using namespace qr2d::engine;

namespace {

// Collects the engine's report texts of the calling thread.
class ReportLog {
 public:
  // Clearing drops texts left by an earlier log on this thread, so Reported sees only what arrives
  // after this object is made. The previous tracer is kept so that the destructor can put it back.
  ReportLog() { previous_ = QrSetErrorTracer(&Record); Texts().clear(); }
  ~ReportLog() { QrSetErrorTracer(previous_); }
  static std::vector<std::string>& Texts() {
    thread_local std::vector<std::string> texts;
    return texts;
  }

 private:
  // Passed as a plain function pointer, so it has no object to write to; that is why the texts are
  // static. Each text is copied into a std::string and need not outlive the call.
  static void Record(QrResult, const char* text) { Texts().emplace_back(text); }
  QrErrorTracer previous_;
};

// Compares whole texts, not substrings. A ReportLog must be alive before the decode whose report
// is looked up.
bool Reported(const std::string& text) {
  for (const std::string& t : ReportLog::Texts())
    if (t == text) return true;
  return false;
}

// Data codewords 1, 2, 3, ...: every codeword tells where it came from.
Bytes CountingData(int version, int levelIndex) {
  Bytes data(QrDataCodewords(version, levelIndex));
  // The cast keeps the low eight bits: offset 254 stores 255, offset 255 stores 0 and offset 256
  // stores 1 again. In large versions a value therefore names its offset only modulo 256.
  for (std::size_t i = 0; i < data.size(); ++i) data[i] = static_cast<std::uint8_t>(i + 1);
  return data;
}

// XORs value into placed codeword `index` of a matrix (masking is an XOR too).
void CorruptCodeword(Bytes& matrix, int version, int index, std::uint8_t value) {
  const int n = QrSymbolSize(version);
  const auto modules = CodewordModules(version);
  // Entry 0 of a codeword's module list is its most significant bit: 0x5A (01011010) flips entries
  // 1, 3, 4 and 6. A second call with the same arguments restores the matrix.
  for (int bit = 0; bit < 8; ++bit)
    if ((value >> (7 - bit)) & 1u) matrix[modules[index][bit].first * n + modules[index][bit].second] ^= 1u;
}

struct Decoded {
  QrResult result;
  QrSymbolInfo info;
  Bytes data;
};

// Takes the matrix by value, so a test can decode the same symbol again or corrupt further copies
// of it.
Decoded Core(Bytes matrix, int version) {
  Decoded d{};
  d.info.version = version;
  // Sized for data and error correction codewords together, 26 for version 1 where 1-L has 19 data
  // codewords. Callers therefore compare only the leading data codewords.
  d.data.assign(QrLevelLayouts[version][0].totalCodewords, 0);
  d.result = QrDecCore(d.info, matrix, d.data);
  return d;
}

// One symbol per block structure: one group, two groups, the extremes.
TEST(QrDecCore, DeinterleavesEveryBlockStructure) {
  struct Symbol {
    int version;
    int levelIndex;
    int mask;
  };
  // The eight symbols also use each of the masks 0 to 7 once.
  for (const Symbol s : {Symbol{1, 0, 0}, Symbol{1, 3, 7}, Symbol{5, 2, 3}, Symbol{7, 2, 5}, Symbol{10, 1, 1},
                         Symbol{14, 3, 4}, Symbol{40, 0, 6}, Symbol{40, 3, 2}}) {
    SCOPED_TRACE(testing::Message() << "version " << s.version << " level " << s.levelIndex);
    const Bytes data = CountingData(s.version, s.levelIndex);
    const Decoded d = Core(BuildSymbol(s.version, s.levelIndex, s.mask, data), s.version);
    ASSERT_EQ(d.result, QR_OK);
    // The core reports the format indicator, not the level index the symbol was built with: index
    // 2 (Q) comes back as 3.
    EXPECT_EQ(d.info.ecLevel, QrEcIndicatorMap[s.levelIndex]);
    EXPECT_EQ(d.info.mask, s.mask);
    EXPECT_EQ(d.info.correctedCount, 0);
    EXPECT_EQ(Bytes(d.data.begin(), d.data.begin() + data.size()), data);
  }
}

// 5-Q: 2 x (33,15) then 2 x (34,16). The first group-2 block takes placed
// codewords 2, 6, ..., 58 and 60, and its data lands at offsets 30..45.
TEST(QrDecCore, FiveQGroupTwoOffsets) {
  const int d = QrDataCodewords(5, 2);
  ASSERT_EQ(d, 62);
  Bytes data(d, 0);
  // Sixteen distinct nonzero values among zeros, so a codeword that lands at a wrong offset shows.
  // The block starts at 30 because two group-1 blocks of 15 come before it.
  for (int j = 0; j < 16; ++j) data[30 + j] = static_cast<std::uint8_t>(0xC0 + j);
  const Bytes matrix = BuildSymbol(5, 2, 0, data);
  Decoded decoded = Core(matrix, 5);
  ASSERT_EQ(decoded.result, QR_OK);
  for (int j = 0; j < 16; ++j) EXPECT_EQ(decoded.data[30 + j], 0xC0 + j) << j;

  // Corrupting placed codeword 60 (its extra data codeword) is corrected in that block.
  Bytes corrupted = matrix;
  // Fifteen rounds over four blocks use placed codewords 0 to 59. Only the group-2 blocks have a
  // sixteenth data codeword, so 60 belongs to the first of them and lands at 30 + 15 = 45, with
  // the value 0xC0 + 15 = 0xCF.
  CorruptCodeword(corrupted, 5, 60, 0x5A);
  decoded = Core(corrupted, 5);
  ASSERT_EQ(decoded.result, QR_OK);
  EXPECT_EQ(decoded.info.correctedCount, 1);
  EXPECT_EQ(decoded.data[45], 0xCF);
}

// Each corrupted codeword adds one; more than a block corrects fails.
TEST(QrDecCore, CountsCorrectionsAndRefusesTooMany) {
  const Bytes data = CountingData(2, 1);  // one (44,28,8) block
  const Bytes clean = BuildSymbol(2, 1, 2, data);
  for (int errors = 1; errors <= 8; ++errors) {
    Bytes m = clean;
    // Positions 1, 6, ..., 36 are distinct and the values 0x11 to 0x88 are nonzero, so each call
    // adds one real error. Positions 31 and 36 lie past the 28 data codewords, so corrections
    // there must count too.
    for (int i = 0; i < errors; ++i) CorruptCodeword(m, 2, 5 * i + 1, static_cast<std::uint8_t>(0x11 * (i + 1)));
    const Decoded d = Core(m, 2);
    ASSERT_EQ(d.result, QR_OK) << errors;
    EXPECT_EQ(d.info.correctedCount, errors);
    EXPECT_EQ(Bytes(d.data.begin(), d.data.begin() + data.size()), data);
  }
  Bytes m = clean;
  for (int i = 0; i < 20; ++i) CorruptCodeword(m, 2, 2 * i, 0xFF);
  const ReportLog log;
  QrSymbolInfo info;
  info.version = 2;
  // A marker no 44-codeword block could yield as a count, so a core that resets the field to 0
  // before failing is noticed.
  info.correctedCount = 77;
  Bytes out(44);
  EXPECT_EQ(QrDecCore(info, m, out), QR_ERR_CODED_DATA);
  EXPECT_TRUE(Reported("QrDecCore >> RS(*,*,*)"));
  EXPECT_EQ(info.correctedCount, 77) << "not written when a block fails";
}

// (26,19) corrects 2 but keeps 7 codewords: a word that passes the four
// syndromes the block decoder checks is still not a codeword and its data is
// wrong.
TEST(QrDecCore, RefusesBlocksThatAreNoCodeword) {
  // g4 = (x + 1)(x + a)(x + a^2)(x + a^3), coefficients by power.
  Bytes g4 = {1};
  for (int r = 0; r < 4; ++r) {
    Bytes next(g4.size() + 1, 0);
    for (std::size_t j = 0; j < g4.size(); ++j) {
      // One round multiplies g4 by (x + a^r): the shifted copy is the product with x, the other
      // the product with a^r. Round 0 turns {1} into {1, 1}.
      next[j + 1] ^= g4[j];
      next[j] ^= GfMul(g4[j], GfExp(r));
    }
    g4 = next;
  }
  const Bytes data = CountingData(1, 0);
  // 1-L is a single block, so placed codeword i is the coefficient of x^(25 - i). Codeword 0 takes
  // g4[4] = 1 and codeword 4 takes g4[0].
  Bytes m = BuildSymbol(1, 0, 4, data);
  // g4 * x^21 occupies the five highest powers: placed codewords 0..4.
  for (int i = 0; i < 5; ++i) CorruptCodeword(m, 1, i, g4[4 - i]);
  // The added word vanishes at a^0 to a^3 but not at a^4, where a codeword of this block must
  // vanish as well. Only a check beyond the first four syndromes can refuse it.
  EXPECT_EQ(Core(m, 1).result, QR_ERR_CODED_DATA);
}

TEST(QrDecCore, VersionInformation) {
  const Bytes data = CountingData(7, 1);
  const Bytes clean = BuildSymbol(7, 1, 1, data);
  Bytes one = clean;
  SpoilVersionCopy(one, 45, 1);
  EXPECT_EQ(Core(one, 7).result, QR_OK) << "the other copy decides alone";

  Bytes both = one;
  SpoilVersionCopy(both, 45, 2);
  const ReportLog log;
  EXPECT_EQ(Core(both, 7).result, QR_ERR_TOO_MANY_ERRORS);
  EXPECT_TRUE(Reported("QrDecCore >> version information decoding"));

  Bytes other = clean;
  // Both copies carry the same intact word, so the refusal comes from the mismatch with
  // info.version and not from unreadable bits.
  WriteVersionCopy(other, 45, 1, QrVersionCodewords[8]);
  WriteVersionCopy(other, 45, 2, QrVersionCodewords[8]);
  EXPECT_EQ(Core(other, 7).result, QR_ERR_TOO_MANY_ERRORS) << "version 8 in a version 7 symbol";
}

TEST(QrDecCore, BothFormatCopiesUnreadable) {
  Bytes m = BuildSymbol(3, 2, 6, CountingData(3, 2));
  SpoilFormatInformation(m, QrSymbolSize(3));
  const ReportLog log;
  QrSymbolInfo info;
  info.version = 3;
  // The markers 2 and 5 differ from the symbol's own indicator 3 and mask 6, so a write of either
  // the real values or zeros would be caught.
  info.ecLevel = 2;
  info.mask = 5;
  Bytes out(70);
  const QrResult r = QrDecCore(info, m, out);
  EXPECT_EQ(r, QR_ERR_TOO_MANY_ERRORS);
  EXPECT_TRUE(Reported("QrDecCore >> format information decoding"));
  EXPECT_EQ(info.ecLevel, 2);
  EXPECT_EQ(info.mask, 5);
}

TEST(QrDecCore, RefusesBuffersTooSmall) {
  const Bytes m = BuildSymbol(1, 0, 0, CountingData(1, 0));
  QrSymbolInfo info;
  info.version = 1;
  Bytes matrix = m;
  Bytes out(18);  // D is 19
  EXPECT_EQ(QrDecCore(info, matrix, out), QR_ERR_MEMORY);
  // 440 modules instead of 21 x 21 = 441. A short input gives QR_ERR_UNDEFINED, a short output
  // QR_ERR_MEMORY.
  Bytes shortMatrix(m.begin(), m.end() - 1);
  Bytes enough(19);
  EXPECT_EQ(QrDecCore(info, shortMatrix, enough), QR_ERR_UNDEFINED);
}

// ---- the decode entry --------------------------------------------------------

struct Entry {
  QrResult result;
  QrSymbolInfo info;
  // Carries the capacity in. Afterwards it holds the text length, the parser's error code, or, for
  // raw output, still the capacity.
  std::int32_t outLength;
  Bytes out;
};

Entry DecodeMatrix(const Bytes& matrix, int size, std::int32_t kind, std::int32_t capacity) {
  Entry e{};
  // The 16 bytes past the stated capacity are a guard zone: an overrun changes 0xAA there instead
  // of touching foreign memory.
  e.out.assign(capacity + 16, 0xAA);
  e.outLength = capacity;
  e.result = QrDecodeMatrix(e.info, matrix, size, kind, e.out.data(), e.outLength);
  return e;
}

TEST(QrDecodeMatrix, TextOutput) {
  const Bytes data = StreamCodewords(1, 1, BitStream().Put(1, 4).Put(8, 10).Put(12, 10).Put(345, 10).Put(67, 7).Put(0, 4));
  const Bytes m = BuildSymbol(1, 1, 3, data);
  const Bytes before = m;
  const Entry e = DecodeMatrix(m, 21, kQrOutputText, 0x100000);
  ASSERT_EQ(e.result, QR_OK);
  // One mode byte, two count bytes and eight digits make 11; the closing zero is written but not
  // counted.
  EXPECT_EQ(e.outLength, 11);
  EXPECT_EQ(Bytes(e.out.begin(), e.out.begin() + 12), Bytes({1, 0, 8, '0', '1', '2', '3', '4', '5', '6', '7', 0}));
  EXPECT_EQ(e.info.version, 1);
  EXPECT_EQ(e.info.ecLevel, 0);  // indicator of M
  EXPECT_EQ(e.info.mask, 3);
  EXPECT_EQ(m, before) << "the caller's matrix is not unmasked";
}

TEST(QrDecodeMatrix, RawOutputIsTheDataCodewords) {
  const Bytes data = CountingData(5, 2);
  const Bytes m = BuildSymbol(5, 2, 1, data);
  const std::int32_t capacity = QrRequiredOutputLength(5, kQrOutputRaw);
  const Entry e = DecodeMatrix(m, 37, 2, capacity);
  ASSERT_EQ(e.result, QR_OK);
  EXPECT_EQ(e.outLength, capacity) << "raw output leaves outLength alone";
  EXPECT_EQ(Bytes(e.out.begin(), e.out.begin() + data.size()), data);
  for (std::size_t i = data.size(); i < e.out.size(); ++i) ASSERT_EQ(e.out[i], 0xAA) << "exactly D bytes";
}

TEST(QrDecodeMatrix, NoDataAndParserFailures) {
  struct Case {
    const char* name;
    BitStream stream;
    QrResult result;
    std::int32_t outLength;
  };
  // 2-H holds 16 data codewords, 128 bits, so a count of 200 characters must run out. Parser
  // errors also replace outLength, while an empty stream leaves it 0.
  const Case cases[] = {
      {"terminator first", BitStream().Put(0, 4), QR_ERR_NO_DATA, 0},
      {"ECI, then an undefined mode", BitStream().Put(7, 4).Put(3, 8).Put(6, 4), QR_ERR_UNDEFINED, QR_ERR_UNDEFINED},
      {"ECI designator 111xxxxx", BitStream().Put(7, 4).Put(0xE0, 8), QR_ERR_UNSUPPORTED, QR_ERR_UNSUPPORTED},
      {"Kanji cut off", BitStream().Put(8, 4).Put(200, 8), QR_ERR_END_OF_DATA, QR_ERR_END_OF_DATA},
      {"cut off", BitStream().Put(4, 4).Put(200, 8), QR_ERR_END_OF_DATA, QR_ERR_END_OF_DATA},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const Bytes m = BuildSymbol(2, 3, 0, StreamCodewords(2, 3, c.stream));
    const Entry e = DecodeMatrix(m, 25, kQrOutputText, 4096);
    EXPECT_EQ(e.result, c.result);
    EXPECT_EQ(e.outLength, c.outLength);
  }
}

TEST(QrDecodeMatrix, RefusesSmallBuffersBeforeDecoding) {
  const Bytes m = BuildSymbol(1, 1, 0, StreamCodewords(1, 1, BitStream().Put(4, 4).Put(1, 8).Put('z', 8).Put(0, 4)));
  for (const std::int32_t kind : {kQrOutputText, kQrOutputRaw}) {
    SCOPED_TRACE(kind);
    // The need follows from version and output kind alone, so even this one-character symbol is
    // refused one byte below it.
    const std::int32_t need = QrRequiredOutputLength(1, kind);
    Entry e = DecodeMatrix(m, 21, kind, need - 1);
    EXPECT_EQ(e.result, QR_ERR_MEMORY);
    EXPECT_EQ(e.info.version, 0) << "refused before decoding";
    for (std::uint8_t b : e.out) ASSERT_EQ(b, 0xAA);
    e = DecodeMatrix(m, 21, kind, need);
    EXPECT_EQ(e.result, QR_OK);
    for (std::size_t i = need; i < e.out.size(); ++i) ASSERT_EQ(e.out[i], 0xAA);
  }
  QrSymbolInfo info;
  std::int32_t length = 1000;
  EXPECT_EQ(QrDecodeMatrix(info, m, 21, kQrOutputText, nullptr, length), QR_ERR_MEMORY);
}

TEST(QrDecodeMatrix, RefusesImpossibleSizes) {
  // Large enough even for 181 x 181, so the refusals below are due to the size value and not to a
  // short matrix.
  const Bytes m(200 * 200, 0);
  // Valid sizes run from 21 to 177 in steps of 4: 17 and 181 are one step outside, 22 falls
  // between two versions.
  for (const int size : {0, 17, 22, 181, -3}) {
    QrSymbolInfo info;
    std::int32_t length = 0x100000;
    // Far smaller than the length passed, so this case relies on the refusal coming before any
    // output is written.
    Bytes out(16);
    EXPECT_EQ(QrDecodeMatrix(info, m, size, kQrOutputText, out.data(), length), QR_ERR_UNDEFINED) << size;
  }
  QrSymbolInfo info;
  std::int32_t length = 0x100000;
  Bytes out(length);
  EXPECT_EQ(QrDecodeMatrix(info, Bytes(21 * 21 - 1), 21, kQrOutputText, out.data(), length), QR_ERR_UNDEFINED);
}

}  // namespace
