// SPDX-License-Identifier: Apache-2.0
// Segment streams for people and programs, and the result texts.
#include <gtest/gtest.h>

#include <random>
#include <set>

#include "engine/decoder.h"
#include "engine/parser.h"
#include "support/symbol_fixture.h"
#include "text/result_text.h"
#include "text/segment_text.h"
#include "text/structured_append.h"

using namespace qr2d::engine;

namespace {

// Checks the way from the parser's segment stream to text for people, and the sentences given for
// result codes. Hand-written streams are split into segments, whose fields, raw bytes and
// converted text are compared with known values, and malformed streams must be refused. A
// randomized test feeds the parser's own output to the splitter, the text conversion and the
// joiner. Text turns a refused stream into a failed expectation and an empty string, so a table of
// cases runs on to its end.
std::string Text(const Bytes& stream) {
  const auto segments = SplitSegmentStream(stream);
  EXPECT_TRUE(segments.has_value());
  return segments ? SegmentText(*segments) : std::string();
}

TEST(SplitSegmentStream, SplitsEveryMode) {
  // A character segment is its mode, a two-byte count with the high byte first, then the
  // characters. Mode 13 has a subset byte before the count, and the last 0 ends the stream. The
  // empty byte segment in the middle must still appear as a segment.
  const Bytes stream = {1, 0, 2, '4', '2', 13, 1, 0, 1, 0xB0, 0xA1, 4, 0, 0, 2, 0, 1, 'A', 4, 0, 1, 0xFF, 0};
  const auto segments = SplitSegmentStream(stream);
  ASSERT_TRUE(segments.has_value());
  ASSERT_EQ(segments->size(), 5u);
  const std::uint8_t modes[] = {1, 13, 4, 2, 4};
  const std::uint16_t counts[] = {2, 1, 0, 1, 1};
  for (std::size_t i = 0; i < 5; ++i) {
    EXPECT_EQ((*segments)[i].mode, modes[i]);
    EXPECT_EQ((*segments)[i].count, counts[i]);
  }
  EXPECT_EQ((*segments)[1].subset, 1);
  // The count is in characters, not bytes: one character of mode 13 takes two bytes.
  EXPECT_EQ((*segments)[1].characters.size(), 2u);
  // The literal is split before the A, since A is a hex digit and would otherwise be read as part
  // of the escape.
  EXPECT_EQ(SegmentBytes(*segments), std::string("42\xB0\xA1" "A\xFF"));
}

TEST(SplitSegmentStream, RefusesMalformedStreams) {
  // These streams have no closing zero, because it could hide the cut: a 0 after the first case
  // would count as its third character and make the stream valid.
  const Bytes cases[] = {
      {4, 0, 3, 'a', 'b'},  // characters cut short
      {13, 1, 0},           // header cut short
      {4},                  //
      {6, 0, 0, 0},         // no such segment mode
      {7},                  // ECI without its designator
      {7, 0x81},            // a two-byte designator cut short
      {7, 0xE0, 0, 0},      // no designator begins 111
      {3, 0x01},            // structured append without its parity
      {9},                  // FNC1 second without its application indicator
      {8, 0, 2, 0x88, 0x9F},  // Kanji characters cut short
  };
  for (const Bytes& c : cases) EXPECT_FALSE(SplitSegmentStream(c).has_value());
  // A lone zero is a valid stream without segments, which must differ from a refusal.
  const auto empty = SplitSegmentStream(Bytes{0});
  ASSERT_TRUE(empty.has_value());
  EXPECT_TRUE(empty->empty());
  const auto unterminated = SplitSegmentStream(Bytes{4, 0, 1, 'x'});
  ASSERT_TRUE(unterminated.has_value()) << "the end of the span ends the stream";
  EXPECT_EQ(unterminated->size(), 1u);
}

TEST(SegmentText, ConvertsForPeople) {
  struct Case {
    const char* name;
    Bytes stream;
    std::string text;
  };
  // Some rows turn on small details. The designator 0x83 0xE8 is the two-byte form, 3 * 256 + 232
  // = 1000. The bytes C3 A9 are one character when guessed as UTF-8 but two under ECI 3, so the
  // designator must win over the guess. A character split over two byte segments is only valid if
  // their bytes are joined before conversion. The application indicator 37 is written as two
  // digits, while 'Z' + 100 gives the letter.
  const Case cases[] = {
      {"numeric and alphanumeric as they are", {1, 0, 3, '1', '2', ':', 2, 0, 2, 'A', ' ', 0}, "12:A "},
      {"Chinese from GB 2312", {13, 1, 0, 2, 0xB0, 0xA1, 0xD6, 0xD0, 0}, "\xE5\x95\x8A\xE4\xB8\xAD"},
      {"Chinese outside GB 2312", {13, 1, 0, 2, 0xA1, 0xFF, 0xB0, 0xA1, 0}, "\xEF\xBF\xBD\xE5\x95\x8A"},
      {"byte segment in UTF-8", {4, 0, 3, 'h', 0xC3, 0xA9, 0}, "h\xC3\xA9"},
      {"UTF-8 split over two byte segments", {4, 0, 1, 0xC3, 4, 0, 1, 0xA9, 0}, "\xC3\xA9"},
      {"byte segment in GB18030", {4, 0, 4, 0xD6, 0xD0, 0xCE, 0xC4, 0}, "\xE4\xB8\xAD\xE6\x96\x87"},
      {"byte segment in neither", {4, 0, 2, 0xFF, 0x41, 0}, "\xC3\xBF" "A"},
      {"overlong UTF-8 is not UTF-8", {4, 0, 2, 0xC0, 0xAF, 0}, "\xE8\x9C\xA1"},
      {"nothing", {0}, ""},
      {"Kanji from Shift JIS", {8, 0, 2, 0x93, 0xFA, 0x96, 0x7B, 0}, "\xE6\x97\xA5\xE6\x9C\xAC"},
      {"Kanji without a character", {8, 0, 2, 0x85, 0x40, 0x93, 0xFA, 0}, "\xEF\xBF\xBD\xE6\x97\xA5"},
      {"byte segment in Shift JIS", {4, 0, 4, 0x82, 0xA0, 0x82, 0xA2, 0}, "\xE3\x81\x82\xE3\x81\x84"},
      {"ECI 3 over UTF-8-looking bytes", {7, 3, 4, 0, 2, 0xC3, 0xA9, 0}, "\xC3\x83\xC2\xA9"},
      {"ECI 7 (Cyrillic)", {7, 7, 4, 0, 2, 0xB4, 0xB0, 0}, "\xD0\x94\xD0\x90"},
      {"ECI 20 (Shift JIS) keeps ASCII", {7, 20, 4, 0, 2, 0x5C, 0x7E, 0}, "\\~"},
      {"ECI 25 (UTF-16BE)", {7, 25, 4, 0, 4, 0x00, 'A', 0x6C, 0x34, 0}, "A\xE6\xB0\xB4"},
      {"ECI 26 in its two-byte form", {7, 0x80, 26, 4, 0, 2, 0xC3, 0xA9, 0}, "\xC3\xA9"},
      {"ECI changes between byte runs", {7, 3, 4, 0, 1, 0xE9, 7, 26, 4, 0, 2, 0xC3, 0xA9, 0}, "\xC3\xA9\xC3\xA9"},
      {"unknown ECI: bytes guessed", {7, 0x83, 0xE8, 4, 0, 2, 0xC3, 0xA9, 0}, "\xC3\xA9"},
      {"bytes invalid in the ECI's set", {7, 26, 4, 0, 2, 'a', 0xFF, 0}, "a\xEF\xBF\xBD"},
      {"FNC1: % is the separator, %% a %", {5, 2, 0, 6, 'A', '%', 'B', '%', '%', 'C', 0}, "A\x1D" "B%C"},
      {"no FNC1: % as it is", {2, 0, 3, 'A', '%', '%', 0}, "A%%"},
      {"FNC1 second: the same, after its application indicator", {9, 37, 2, 0, 2, '%', '1', 0}, "37\x1D" "1"},
      {"FNC1 second with a letter", {9, 'Z' + 100, 4, 0, 1, 'x', 0}, "Zx"},
      {"structured append adds nothing", {3, 0x01, 0x55, 4, 0, 1, 'q', 0}, "q"},
      {"a UTF-8 character across structured append", {3, 0x01, 0, 4, 0, 1, 0xC3, 3, 0x11, 0, 4, 0, 1, 0xA9, 0},
       "\xC3\xA9"},
  };
  for (const Case& c : cases) EXPECT_EQ(Text(c.stream), c.text) << c.name;
}

TEST(SplitSegmentStream, ReadsTheHeaderSegments) {
  // The headers have different lengths: mode 3 takes two more bytes, mode 7 one to three by the
  // top bits of its designator, mode 9 one, and mode 5 none. In 0xC0 0x03 0xE8 the first byte
  // marks the three-byte form and the rest is 0x03E8 = 1000.
  const Bytes stream = {3, 0x2B, 0x5A, 7, 0xC0, 0x03, 0xE8, 9, 165, 5, 7, 26, 8, 0, 1, 0x93, 0xFA, 0};
  const auto segments = SplitSegmentStream(stream);
  ASSERT_TRUE(segments.has_value());
  ASSERT_EQ(segments->size(), 6u);
  const DecodedSegment& append = (*segments)[0];
  EXPECT_EQ(append.mode, 3);
  EXPECT_EQ(append.position, 2);
  // In 0x2B the high half is the position, counted from 0, and the low half is the total less one:
  // 0xB is 11, so 12 symbols.
  EXPECT_EQ(append.total, 12);
  EXPECT_EQ(append.parity, 0x5A);
  EXPECT_EQ((*segments)[1].eci, 1000u) << "three-byte form";
  EXPECT_EQ((*segments)[2].applicationIndicator, 165) << "'A' + 100";
  EXPECT_EQ((*segments)[3].mode, 5);
  EXPECT_EQ((*segments)[4].eci, 26u);
  EXPECT_EQ((*segments)[5].count, 1);
  EXPECT_EQ(SegmentBytes(*segments), "\x93\xFA") << "header segments have no characters";
  EXPECT_STREQ(SegmentModeName(8), "kanji");
  EXPECT_STREQ(SegmentModeName(7), "eci");
}

// Whatever the parser writes, the splitter reads: random data codewords whose
// streams parse (every mode and header among them) split into segments, and
// their text and joining never fail.
TEST(SplitSegmentStream, ReadsEveryStreamTheParserWrites) {
  // The seed is fixed and the engine's sequence is set by the C++ standard, so a failing trial
  // number can be run again with the same data.
  std::mt19937 rng(17);
  std::set<int> modes;
  int parsed = 0;
  for (int trial = 0; trial < 20000; ++trial) {
    QrSymbolInfo info;
    // The product binds first, so the version is 1, 13 or 25.
    info.version = 1 + static_cast<int>(rng() % 3) * 12;
    info.ecLevel = static_cast<int>(rng() % 4);
    // ecLevel holds the indicator from the format word, but the capacity lookup wants the index in
    // the order L, M, Q, H. The map swaps 0 with 1 and 2 with 3, so it is its own inverse and
    // serves for both directions.
    const int d = QrDataCodewords(info.version, QrEcIndicatorMap[info.ecLevel]);
    Bytes data(static_cast<std::size_t>(d));
    // Mostly small values, so that counts stay within the capacity.
    for (auto& b : data) b = static_cast<std::uint8_t>(rng() % 4 == 0 ? rng() : rng() % 16);
    // The high half of the first codeword is the first mode indicator. It is drawn evenly from 16
    // values, since the small bytes above would mostly leave it 0, a terminator, and the stream
    // would be empty.
    data[0] = static_cast<std::uint8_t>((rng() % 16) << 4 | (data[0] & 0x0F));
    Bytes out(QrMaxStreamLength(d));
    const QrResult r = QrParseData(info, data, out);
    // Errors are negative and an empty stream gives 0. Neither has segments to check.
    if (r <= 0) continue;
    ++parsed;
    // The result does not count the closing zero, so one more byte is taken to include it. The
    // joiner below gets the stream without it.
    const auto segments = SplitSegmentStream(std::span(out).first(static_cast<std::size_t>(r) + 1));
    ASSERT_TRUE(segments.has_value()) << "trial " << trial;
    for (const DecodedSegment& s : *segments) modes.insert(s.mode);
    (void)SegmentText(*segments);
    // A new joiner for each trial keeps structured append headers of one stream from meeting those
    // of another. Its answer is not compared; the call only has to complete.
    AppendJoiner joiner;
    joiner.Add(std::span(out).first(static_cast<std::size_t>(r)));
  }
  // Without this floor the test could pass with nearly all trials skipped.
  EXPECT_GT(parsed, 1000);
  EXPECT_EQ(modes, (std::set<int>{1, 2, 3, 4, 5, 7, 8, 9, 13})) << "every mode came up";
}

TEST(QrResultText, PlainSentenceThenCode) {
  struct Case {
    QrResult code;
    const char* text;
  };
  // The last row uses a number without a sentence of its own: it gets the general sentence but
  // still shows its own code, in eight hex digits.
  const Case cases[] = {
      {QR_ERR_FINDER, "No QR code found in the picture (code 0x80001001)"},
      {QR_ERR_TOO_MANY_ERRORS, "The QR code is too damaged to read (code 0x80000005)"},
      {QR_ERR_VERSION_INFO, "The QR code's size marks are too damaged to read (code 0x80000006)"},
      {QR_ERR_UNSUPPORTED, "The QR code uses a feature this program does not read (code 0x8000000a)"},
      {QR_ERR_ALIGNMENT, "A QR code was found but is too bent or tilted to read (code 0x80001003)"},
      {QR_ERR_MEMORY, "There was not enough memory to finish (code 0x80000001)"},
      {QR_ERR_CAPACITY, "The text does not fit in one symbol (code 0x8000000c)"},
      {static_cast<QrResult>(0x8000ffffu), "The QR code could not be read (code 0x8000ffff)"},
  };
  for (const Case& c : cases) EXPECT_EQ(QrResultText(c.code), c.text);
  EXPECT_STREQ(QrResultMessage(QR_ERR_NO_DATA), "The QR code holds no data");
  // Success gives an empty string, not a null pointer, which this comparison would reject.
  EXPECT_STREQ(QrResultMessage(QR_OK), "");
}

// A refused text is told in the encoder's words, never in the reader's.
TEST(QrResultText, EncoderRefusals) {
  EXPECT_STREQ(QrEncodeResultMessage(QR_ERR_CAPACITY), "The text does not fit in one symbol");
  // The encoder has its own general sentence; the reader's would speak of a code that could not be
  // read.
  EXPECT_STREQ(QrEncodeResultMessage(QR_ERR_UNDEFINED), "The text could not be made into a symbol");
  EXPECT_STREQ(QrEncodeResultMessage(QR_ERR_MEMORY), QrResultMessage(QR_ERR_MEMORY));
  EXPECT_STREQ(QrEncodeResultMessage(QR_OK), "");
}

// A code without its own sentence would leave the user with the general one.
TEST(QrResultText, EveryEngineCodeHasItsOwnSentence) {
  // Held as std::string so that the comparison below is by content, not by pointer. The list is
  // kept by hand: a new result code is checked only once it is added there.
  const std::string general = QrResultMessage(QR_ERR_UNDEFINED);
  for (const QrResult code : {QR_ERR_MEMORY, QR_ERR_DIVIDE_BY_ZERO, QR_ERR_SINGULAR, QR_ERR_TOO_MANY_ERRORS,
                              QR_ERR_VERSION_INFO, QR_ERR_FORMAT_INFO, QR_ERR_CODED_DATA, QR_ERR_UNSUPPORTED,
                              QR_ERR_NO_DATA, QR_ERR_CAPACITY, QR_ERR_END_OF_DATA, QR_ERR_FINDER, QR_ERR_TIMING,
                              QR_ERR_ALIGNMENT, QR_ERR_MATRIX_SIZE, QR_ERR_FIT})
    EXPECT_NE(QrResultMessage(code), general) << QrResultCode(code);
}

}  // namespace
