// SPDX-License-Identifier: Apache-2.0
// The mixed encoder's segmentation: the shortest bit stream over every way of
// cutting short inputs into segments, the version from the exact bit count,
// and symbols that read back to the text.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <limits>
#include <string>
#include <vector>

#include "engine/decoder.h"
#include "engine/encoder.h"
#include "engine/mixed_encoder.h"
#include "engine/segmentation.h"
#include "text/segment_text.h"
#include "text/structured_append.h"
#include "text/text_encoding.h"
#include "text/text_units.h"

using namespace qr2d::engine;

namespace {

using Bytes = std::vector<std::uint8_t>;

// Views the string's bytes as a span and hands them to PrepareText. A refusal is recorded as a
// test failure but does not stop the test: the caller gets an empty PreparedText and goes on with
// no units.
PreparedText Prepare(const std::string& utf8) {
  const auto text = PrepareText(std::span(reinterpret_cast<const std::uint8_t*>(utf8.data()), utf8.size()), nullptr, true);
  EXPECT_TRUE(text.has_value()) << utf8;
  return text.value_or(PreparedText{});
}

// The modes each character may take.
std::vector<std::vector<int>> ModesOf(const PreparedText& t) {
  // The 45 characters of alphanumeric mode. Digits are among them, so a digit is offered Byte,
  // Numeric and Alnum, and the search can weigh leaving a short digit run inside an alphanumeric
  // segment.
  static const std::string alnum = "0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZ $%*+-./:";
  std::vector<std::vector<int>> modes;
  std::size_t at = 0;
  for (const QrInputUnit& u : t.units) {
    // Byte goes in first for every unit, so no list is empty and index 0 is a valid starting
    // choice in BruteForceBits.
    std::vector<int> m = {kQrModeByte};
    if (u.length == 1 && t.bytes[at] >= '0' && t.bytes[at] <= '9') m.push_back(kQrModeNumeric);
    if (u.length == 1 && t.bytes[at] != 0 && alnum.find(static_cast<char>(t.bytes[at])) != std::string::npos)
      m.push_back(kQrModeAlnum);
    if (u.kanji >= 0) m.push_back(kQrModeKanji);
    if (u.hanzi >= 0) m.push_back(kQrModeHanzi);
    modes.push_back(m);
    // A unit can span several bytes, so the offset moves by its length to keep t.bytes[at] on the
    // first byte of the next unit.
    at += u.length;
  }
  return modes;
}

// Every assignment of a mode to each character, runs of one mode forming a
// segment: the fewest bits.
std::size_t BruteForceBits(const PreparedText& t, int version) {
  const auto modes = ModesOf(t);
  const std::size_t n = modes.size();
  // One index per character into its list in modes; together they form a counter that steps
  // through all the assignments. The work is the product of the list sizes, at least 3^8 = 6561
  // passes for eight digits, so inputs must stay short.
  std::vector<std::size_t> choice(n, 0);
  std::size_t best = std::numeric_limits<std::size_t>::max();
  for (;;) {
    std::size_t bits = 0;
    std::size_t begin = 0, at = 0, runBytes = 0;
    // Runs one step past the last character so that the final run is closed and charged as well.
    // With no characters nothing is charged, and the search ends after one pass with 0 bits.
    for (std::size_t i = 0; i <= n; ++i) {
      // Testing i == n first keeps modes[i] in range. The modes are compared by value, not by
      // index, because the same index means different modes for different characters: index 1 is
      // Numeric for a digit but Alnum for a letter such as A.
      if (i > begin && (i == n || modes[i][choice[i]] != modes[begin][choice[begin]])) {
        bits += QrSegmentBits(modes[begin][choice[begin]], i - begin, runBytes, version);
        begin = i;
        runBytes = 0;
      }
      if (i < n) runBytes += t.units[i].length, at += t.units[i].length;
    }
    best = std::min(best, bits);
    // Adds one to the counter with carry: an index that reaches the end of its list returns to 0
    // and the next one advances. With list sizes 2 and 3 the choices go 00, 10, 01, 11, 02, 12;
    // the next carry leaves k at n, which ends the search.
    std::size_t k = 0;
    while (k < n && ++choice[k] == modes[k].size()) choice[k++] = 0;
    if (k == n) break;
  }
  return n == 0 ? 0 : best;
}

// The binary entry gives its length, 6, because the zero byte would otherwise end the string. Its
// literal is split before 12 so that those digits are not read as part of the \x80 escape.
const std::string kShortInputs[] = {
    "12345678",        // all digits
    "AB12345678CD",    // digits inside alphanumeric text
    "a1234567b",       // digits inside lower-case text
    "HELLO WORLD",     // an alphanumeric run
    "Hello WORLD99",   // alnum and bytes
    "日本語のテキスト",  // Japanese: Kanji
    "条码二维码",        // Chinese: GB 2312 only
    "中文ABC123",       // mixed
    "ﾃﾞｻﾞｲﾝ",           // half-width katakana: bytes
    std::string("a\xFF\x00\x80" "12", 6),  // binary
    "",
    "0",
    "東京 123 AB",
};

TEST(QrPlanSegments, EqualsTheBruteForceOptimum) {
  for (const std::string& s : kShortInputs) {
    const PreparedText t = Prepare(s);
    // One version from each band of count-field widths: 1 to 9, 10 to 26 and 27 to 40. A numeric
    // count takes 10, 12 or 14 bits in them, so the cheapest cut can change with the band.
    for (const int version : {1, 10, 27}) {
      std::vector<QrPlannedSegment> plan;
      const std::size_t bits = QrPlanSegments(t.bytes, t.units, kQrEveryMode, version, plan);
      EXPECT_EQ(bits, BruteForceBits(t, version)) << s << " at version " << version;
      // The plan covers every character once, in order, and costs what it says.
      std::size_t next = 0, sum = 0, at = 0;
      for (const QrPlannedSegment& p : plan) {
        // Starting exactly where the previous segment ended rules out gaps and overlaps; the total
        // after the loop rules out a missing tail.
        EXPECT_EQ(p.firstUnit, next);
        std::size_t bytes = 0;
        for (std::size_t u = p.firstUnit; u < p.firstUnit + p.unitCount; ++u) bytes += t.units[u].length;
        // Prices the planned segments with the same function as the brute force, so a plan that
        // does not match its own returned total fails even when that total is the optimum.
        sum += QrSegmentBits(p.mode, p.unitCount, bytes, version);
        next += p.unitCount;
        at += bytes;
      }
      EXPECT_EQ(next, t.units.size());
      EXPECT_EQ(sum, bits) << s;
    }
  }
}

TEST(QrPlanSegments, ForcedModesAndRefusals) {
  const PreparedText digits = Prepare("0123");
  std::vector<QrPlannedSegment> plan;
  // 4 mode bits, 8 count bits and four bytes make 44. Numeric would need only 4 + 10 + 14 = 28, so
  // the result shows that the mode mask overrides the cheaper choice.
  EXPECT_EQ(QrPlanSegments(digits.bytes, digits.units, QrModeBit(kQrModeByte), 1, plan), 4u + 8 + 32);
  ASSERT_EQ(plan.size(), 1u);
  EXPECT_EQ(plan[0].mode, kQrModeByte);
  const PreparedText mixed = Prepare("abc");
  // SIZE_MAX reports that no plan exists. The vector still holds the segment from the call above,
  // so finding it empty shows that a refusal clears it.
  EXPECT_EQ(QrPlanSegments(mixed.bytes, mixed.units, QrModeBit(kQrModeNumeric), 1, plan), SIZE_MAX);
  EXPECT_TRUE(plan.empty());
  const PreparedText latin = Prepare("é");
  EXPECT_EQ(QrPlanSegments(latin.bytes, latin.units, QrModeBit(kQrModeKanji), 1, plan), SIZE_MAX);
  // Units that claim more (or fewer) bytes than there are.
  const std::vector<QrInputUnit> oneUnit = {QrInputUnit{3, -1, -1, true}};
  // The unit lengths must add up to exactly the three bytes of "abc": 4 runs past the end and 2
  // leaves a byte over. Only the length of 3 is planned, at 24 data bits.
  EXPECT_EQ(QrPlanSegments(mixed.bytes, std::vector<QrInputUnit>{QrInputUnit{4, -1, -1, true}}, kQrEveryMode, 1, plan),
            SIZE_MAX);
  EXPECT_EQ(QrPlanSegments(mixed.bytes, std::vector<QrInputUnit>{QrInputUnit{2, -1, -1, true}}, kQrEveryMode, 1, plan),
            SIZE_MAX);
  EXPECT_EQ(QrPlanSegments(mixed.bytes, oneUnit, kQrEveryMode, 1, plan), 4u + 8 + 24) << "one three-byte character";
}

// What one symbol reads back to. A stream that cannot be split leaves result at QR_OK with text
// and modes empty, so a test has to compare those as well as the result.
struct Decoded {
  QrResult result = QR_ERR_UNDEFINED;
  std::string text;
  std::vector<int> modes;
  Bytes stream;
};

// Decodes a matrix and splits the decoder's stream into segments for their text and modes. The
// length argument goes in as the buffer's capacity and comes back as the length of the output.
Decoded Decode(const Bytes& matrix, int size) {
  Decoded d;
  QrSymbolInfo info;
  d.stream.resize(QrRequiredOutputLength(QrVersionFromSize(size), kQrOutputText));
  std::int32_t length = static_cast<std::int32_t>(d.stream.size());
  d.result = QrDecodeMatrix(info, matrix, size, kQrOutputText, d.stream.data(), length);
  if (d.result != QR_OK) return d;
  // Keeps one byte beyond the reported length for SplitSegmentStream; it holds what the decoder
  // left there, or the zero that resize put in.
  d.stream.resize(static_cast<std::size_t>(length) + 1);
  const auto segments = SplitSegmentStream(d.stream);
  if (!segments) return d;
  d.text = SegmentText(*segments);
  for (const DecodedSegment& s : *segments) d.modes.push_back(s.mode);
  return d;
}

struct Encoded {
  QrResult result;
  QrSymbolInfo info;
  Bytes matrix;
  int size = 0;
};

// Encodes at the given level with an automatic mask and leaves the version to the encoder, which
// reports it in e.info. The matrix starts at the largest size and is cut to size x size modules
// for Decode, or to nothing on failure.
Encoded EncodeMixed(const std::string& text, int level, QrMixedOptions options = {}) {
  const PreparedText t = Prepare(text);
  Encoded e{QR_OK, {}, Bytes(kQrMaxModules), 0};
  e.info.ecLevel = level;
  e.info.mask = kQrMaskAuto;
  e.result = QrEncodeMixed(e.info, t.Input(), options, e.matrix, e.size);
  e.matrix.resize(e.result == QR_OK ? static_cast<std::size_t>(e.size) * e.size : 0);
  return e;
}

TEST(QrEncodeMixed, VersionFromTheExactBitCount) {
  struct Case {
    std::string text;
    int level;
    int version;
  };
  // Level 0 is L and level 1 is M. Version 1-L holds 152 bits: 41 digits need 4 + 10 + 137 = 151,
  // 42 need 154; 25 letters need 4 + 9 + 138 = 151, 26 need 156; 17 bytes need 148, 18 need 156.
  const Case cases[] = {
      {std::string(300, '7'), 1, 8},   // 4 + 10 + 1000 bits: 127 bytes; version 8-M holds 152
      {std::string(41, '1'), 0, 1},    // version 1-L's most digits
      {std::string(42, '1'), 0, 2},
      {std::string(25, 'A'), 0, 1},    // its most alphanumeric characters
      {std::string(26, 'A'), 0, 2},
      {std::string(17, 'a'), 0, 1},    // its most bytes: no headroom byte
      {std::string(18, 'a'), 0, 2},
      {"", 1, 1},
  };
  for (const Case& c : cases) {
    const Encoded e = EncodeMixed(c.text, c.level);
    ASSERT_EQ(e.result, QR_OK) << c.text;
    EXPECT_EQ(e.info.version, c.version) << c.text.size() << " of " << c.text.substr(0, 1);
    const Decoded d = Decode(e.matrix, e.size);
    ASSERT_EQ(d.result, QR_OK);
    EXPECT_EQ(d.text, c.text);
  }
  // Version 40-L holds 23648 bits. 7089 digits take 4 + 14 + 23630, exactly that; one more digit
  // adds 4 bits and no larger version exists.
  EXPECT_EQ(EncodeMixed(std::string(7090, '1'), 0).result, QR_ERR_CAPACITY);
  EXPECT_EQ(EncodeMixed(std::string(7089, '1'), 0).info.version, 40) << "version 40-L's most digits";
}

TEST(QrEncodeMixed, ReadsBackInTheModesItChose) {
  struct Case {
    std::string text;
    std::vector<int> modes;
  };
  // The numbers are the mode indicators: 1 numeric, 2 alphanumeric, 4 byte, 8 Kanji, 13 Hanzi. In
  // the last case ": " and the ten digits cost 24 + 48 = 72 bits as two segments against 79 as one
  // alphanumeric segment, hence the separate 2 and 1.
  const Case cases[] = {
      {"0123456789012345", {1}},
      {"HELLO WORLD", {2}},
      {"hello", {4}},
      {"日本語の文章", {8}},
      {"条码二维码", {13}},
      {"ABCDEF0123456789012345678901234567890abc", {2, 1, 4}},
      {"価格: 1234567890円", {8, 2, 1, 8}},
  };
  for (const Case& c : cases) {
    const Encoded e = EncodeMixed(c.text, 1);
    ASSERT_EQ(e.result, QR_OK) << c.text;
    const Decoded d = Decode(e.matrix, e.size);
    ASSERT_EQ(d.result, QR_OK) << c.text;
    EXPECT_EQ(d.text, c.text);
    EXPECT_EQ(d.modes, c.modes) << c.text;
  }
}

TEST(QrEncodeMixed, EciDesignatorsAndForcedModes) {
  // The values sit on both sides of the designator's length steps: up to 127 takes one byte, up to
  // 16383 two, and up to 999999, the largest, three.
  for (const std::int32_t eci : {3, 26, 127, 128, 16383, 16384, 999999}) {
    QrMixedOptions options;
    options.eci = eci;
    options.modes = QrModeBit(kQrModeByte) | QrModeBit(kQrModeNumeric) | QrModeBit(kQrModeAlnum);
    const Encoded e = EncodeMixed("ECI 12345", 1, options);
    ASSERT_EQ(e.result, QR_OK) << eci;
    const Decoded d = Decode(e.matrix, e.size);
    ASSERT_EQ(d.result, QR_OK) << eci;
    ASSERT_FALSE(d.modes.empty());
    EXPECT_EQ(d.modes.front(), kQrModeEci);
    // Decode fills d.modes only after splitting this same stream, so the check for empty modes
    // above also means that this split has a value.
    const auto segments = SplitSegmentStream(d.stream);
    EXPECT_EQ(segments->front().eci, static_cast<std::uint32_t>(eci));
  }
  QrMixedOptions tooLarge;
  tooLarge.eci = 1000000;
  EXPECT_EQ(EncodeMixed("x", 1, tooLarge).result, QR_ERR_UNDEFINED);
  QrMixedOptions kanjiOnly;
  // With Kanji as the sole mode a single x refuses the whole text; the encoder does not fall back
  // to bytes.
  kanjiOnly.modes = QrModeBit(kQrModeKanji);
  EXPECT_EQ(EncodeMixed("日本", 1, kanjiOnly).result, QR_OK);
  EXPECT_EQ(EncodeMixed("日本x", 1, kanjiOnly).result, QR_ERR_UNDEFINED);
  EXPECT_EQ(EncodeMixed("x", 4).result, QR_ERR_UNDEFINED) << "no level 4";
}

TEST(QrEncodeStructuredAppend, PartsJoinToTheText) {
  const std::string text = "Structured append over several symbols: 0123456789, 日本語 and 中文 too.";
  const PreparedText t = Prepare(text);
  for (const int parts : {2, 5, 16}) {
    QrSymbolInfo info;
    info.ecLevel = 2;
    info.mask = kQrMaskAuto;
    std::vector<QrEncodedSymbol> symbols;
    ASSERT_EQ(QrEncodeStructuredAppend(info, t.Input(), {}, parts, symbols), QR_OK);
    ASSERT_EQ(symbols.size(), static_cast<std::size_t>(parts));
    AppendJoiner joiner;
    // Adding the symbols last to first shows that the joiner orders the parts by what each symbol
    // says of its position, not by arrival.
    for (auto s = symbols.rbegin(); s != symbols.rend(); ++s) {
      const Decoded d = Decode(s->matrix, s->size);
      ASSERT_EQ(d.result, QR_OK);
      EXPECT_EQ(joiner.Add(d.stream), AppendJoiner::Added::New);
    }
    ASSERT_EQ(joiner.Messages().size(), 1u);
    const AppendMessage& m = joiner.Messages().front();
    ASSERT_TRUE(m.Complete());
    EXPECT_TRUE(m.ParityMatches());
    const Bytes joined = m.JoinedStream();
    EXPECT_EQ(SegmentText(*SplitSegmentStream(joined)), text);
  }
  // Digits are cheap, Kanji dear: the parts share the bits, not the characters.
  std::string skewed(300, '5');
  // 300 digits take 1000 bits and these 80 Kanji 1040. Cutting after 190 of the 380 characters
  // would give about 634 data bits against 1407, which the check on the two versions is there to
  // catch.
  for (int i = 0; i < 40; ++i) skewed += "漢字";
  const PreparedText s = Prepare(skewed);
  QrSymbolInfo level{};
  level.ecLevel = 1;
  level.mask = kQrMaskAuto;
  std::vector<QrEncodedSymbol> halves;
  ASSERT_EQ(QrEncodeStructuredAppend(level, s.Input(), {}, 2, halves), QR_OK);
  ASSERT_EQ(halves.size(), 2u);
  EXPECT_LE(std::abs(halves[0].info.version - halves[1].info.version), 1)
      << halves[0].info.version << " and " << halves[1].info.version;

  QrSymbolInfo info;
  std::vector<QrEncodedSymbol> symbols;
  // The number of parts must lie in 2 to 16 and may not exceed the number of characters, so three
  // characters cannot fill four symbols.
  EXPECT_EQ(QrEncodeStructuredAppend(info, t.Input(), {}, 1, symbols), QR_ERR_UNDEFINED);
  EXPECT_EQ(QrEncodeStructuredAppend(info, t.Input(), {}, 17, symbols), QR_ERR_UNDEFINED);
  const PreparedText short3 = Prepare("abc");
  EXPECT_EQ(QrEncodeStructuredAppend(info, short3.Input(), {}, 4, symbols), QR_ERR_UNDEFINED);
  EXPECT_TRUE(symbols.empty());
}

TEST(EncodeText, NeverMixesDoubleByteModesWithNonAsciiBytes) {
  struct Case {
    std::string text;
    std::vector<int> modes;
  };
  // " ABC 12345" stays one alphanumeric segment at 68 bits, since splitting off the digits costs
  // 41 + 31 = 72. In "plain ASCII" the space goes with the capitals: 52 + 46 = 98 bits against 100
  // for bytes alone.
  const Case cases[] = {
      {"日本語の文章", {8}},
      {"日本語 ABC 12345", {8, 2}},
      {"日本語の説明 café", {4}},                  // é has no Shift JIS form: all in bytes
      {"Привет мир, это тест", {4}},               // Cyrillic stays out of Kanji
      {"条码二维码汉字模式", {13}},                 // smaller in Chinese than in bytes
      {"日本の条码", {13}},                         // kana are in GB 2312 too
      {"plain ASCII", {4, 2}},
  };
  for (const Case& c : cases) {
    QrSymbolInfo info;
    info.ecLevel = 1;
    info.mask = kQrMaskAuto;
    std::vector<QrEncodedSymbol> symbols;
    const TextEncodingResult r =
        EncodeText(info, std::span(reinterpret_cast<const std::uint8_t*>(c.text.data()), c.text.size()), {}, symbols);
    ASSERT_EQ(r.code, QR_OK) << c.text;
    ASSERT_EQ(symbols.size(), 1u);
    const Decoded d = Decode(symbols[0].matrix, symbols[0].size);
    EXPECT_EQ(d.text, c.text);
    EXPECT_EQ(d.modes, c.modes) << c.text;
  }
  QrSymbolInfo info;
  info.ecLevel = 1;
  std::vector<QrEncodedSymbol> symbols;
  const std::string cyrillic = "Привет";
  // ECI 3 is ISO 8859-1, which has no Cyrillic letters, so the charset asked for cannot carry the
  // text.
  TextEncoding latin1;
  latin1.eci = 3;
  EXPECT_EQ(EncodeText(info, std::span(reinterpret_cast<const std::uint8_t*>(cyrillic.data()), cyrillic.size()), latin1,
                       symbols)
                .refusal,
            TextRefusal::Charset);
  TextEncoding utf8;
  utf8.eci = 26;
  const std::string notUtf8 = "\xFF\xFE";
  EXPECT_EQ(EncodeText(info, std::span(reinterpret_cast<const std::uint8_t*>(notUtf8.data()), notUtf8.size()), utf8,
                       symbols)
                .refusal,
            TextRefusal::Charset)
      << "bytes that are not UTF-8 under ECI 26";
  // Shift JIS does have double-byte Cyrillic, but the encoder keeps it out of Kanji mode, so the
  // refusal names the mode and not the charset.
  TextEncoding kanji;
  kanji.mode = TextMode::Kanji;
  EXPECT_EQ(EncodeText(info, std::span(reinterpret_cast<const std::uint8_t*>(cyrillic.data()), cyrillic.size()), kanji,
                       symbols)
                .refusal,
            TextRefusal::Mode);
}

}  // namespace
