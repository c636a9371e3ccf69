// SPDX-License-Identifier: Apache-2.0
// Symbols of every data mode made by other encoders, read by us to the exact
// text: Kanji, ECI, FNC1 (GS1 and application indicators) and structured
// append from qrencode (its command line and libqrencode) and from segno.
#include <gtest/gtest.h>
#include <qrencode.h>

#include <algorithm>
#include <memory>
#include <random>
#include <sstream>

#include "engine/decoder.h"
#include "support/peer_tools.h"
#include "text/charset.h"
#include "text/segment_text.h"
#include "text/structured_append.h"
#include "text/symbol_facts.h"

using namespace qr2d::engine;

namespace {

// Each test gets a square matrix of modules, row by row with 1 for dark, from a producer other
// than our encoder and hands it to DecodeModules, whose Read carries what the expectations look
// at. Helpers that fail return a Read whose result is not QR_OK, so that field is asserted before
// the text. Structured append goes further: the Reads of all parts pass through CheckJoining to
// Join, which works on their segment streams and not on their texts. Tests that start a program
// skip themselves when it is not installed.
constexpr const char* kSegnoPython = "/usr/bin/python3";  // Debian's, where python3-segno installs

struct Read {
  // Starts as an error, so a default-made Read, as EncodeWithLibqrencode returns on failure,
  // cannot pass for a decoded symbol.
  QrResult result = QR_ERR_UNDEFINED;
  Bytes stream;  // the segment stream, terminator included
  std::string text;
  SymbolFacts facts;
  std::set<int> modes;
};

Read DecodeModules(const Bytes& matrix, int size) {
  Read r;
  QrSymbolInfo info;
  r.stream.resize(QrRequiredOutputLength(QrVersionFromSize(size), kQrOutputText));
  // Goes in as the buffer's capacity and comes back as the length of the stream.
  std::int32_t length = static_cast<std::int32_t>(r.stream.size());
  r.result = QrDecodeMatrix(info, matrix, size, kQrOutputText, r.stream.data(), length);
  if (r.result != QR_OK) return r;
  // One byte more than the reported length, so that the terminator stays in the stream that Join
  // later hands to AppendJoiner.
  r.stream.resize(static_cast<std::size_t>(length) + 1);
  const auto segments = SplitSegmentStream(r.stream);
  if (!segments) {
    // A stream that cannot be split counts as a failed decode, so the callers' one check of result
    // covers it as well.
    r.result = QR_ERR_UNDEFINED;
    return r;
  }
  r.text = SegmentText(*segments);
  r.facts = DescribeSymbol(*segments);
  for (const DecodedSegment& s : *segments) r.modes.insert(s.mode);
  return r;
}

// A failed conversion gives an empty string instead of an error here. It surfaces later as a test
// failure, because no text converted this way is expected to be empty.
std::string Sjis(const std::string& utf8) { return ConvertCharset("UTF-8", "CP932", utf8).value_or(""); }

// Texts for the Kanji mode: every character double-byte in Shift JIS.
const char* const kKanjiTexts[] = {"日本語", "今度のバージョンでは文章の暗号化ができます", "東京都千代田区丸の内",
                                   "カタカナとひらがな", "漢字"};

TEST(PeerModes, QrencodeKanjiMode) {
  if (!HaveProgram("qrencode")) GTEST_SKIP() << "qrencode is not installed (./dev installs it)";
  for (const char* text : kKanjiTexts) {
    SCOPED_TRACE(text);
    // With -k qrencode takes its input as Shift JIS, hence the conversion; -m 0 leaves out the
    // quiet zone, so the ASCII output holds the symbol's modules and nothing around them.
    const RunResult run = RunCommand("qrencode -k -t ASCII -m 0 -o -", Sjis(text));
    ASSERT_EQ(run.status, 0) << run.err;
    int size = 0;
    const Bytes m = ParseAsciiModules(run.out, size);
    ASSERT_FALSE(m.empty());
    const Read r = DecodeModules(m, size);
    ASSERT_EQ(r.result, QR_OK);
    EXPECT_EQ(r.text, text);
    // Byte segments could give the same text, so the mode is checked separately.
    EXPECT_TRUE(r.modes.count(kQrModeKanji)) << "qrencode -k writes the Kanji mode";
  }
}

// A libqrencode input built segment by segment.
using InputPtr = std::unique_ptr<QRinput, decltype(&QRinput_free)>;
struct PeerSegment {
  QRencodeMode mode;
  std::string data;  // characters; for QR_MODE_ECI the assignment number in decimal
};

Read EncodeWithLibqrencode(const std::vector<PeerSegment>& segments, int fnc1, unsigned char indicator = 0) {
  // Version 0 leaves the choice of version to libqrencode, which is why the size is read from the
  // finished code below.
  InputPtr input(QRinput_new2(0, QR_ECLEVEL_M), &QRinput_free);
  if (!input) return {};
  if (fnc1 == 1) QRinput_setFNC1First(input.get());
  if (fnc1 == 2) QRinput_setFNC1Second(input.get(), indicator);
  for (const PeerSegment& s : segments) {
    // The data of an ECI segment is a number in text form: "26" is parsed and becomes assignment
    // 26. Other segments pass their bytes unchanged, with an explicit size.
    const int rc = s.mode == QR_MODE_ECI
                       ? QRinput_appendECIheader(input.get(), static_cast<unsigned>(std::stoul(s.data)))
                       : QRinput_append(input.get(), s.mode, static_cast<int>(s.data.size()),
                                        reinterpret_cast<const unsigned char*>(s.data.data()));
    if (rc != 0) return {};
  }
  std::unique_ptr<QRcode, decltype(&QRcode_free)> code(QRcode_encodeInput(input.get()), &QRcode_free);
  if (!code) return {};
  Bytes m(static_cast<std::size_t>(code->width) * code->width);
  // libqrencode keeps the colour in the lowest bit of each module and uses the higher bits for
  // notes on the module's role, so these have to be masked off.
  for (std::size_t i = 0; i < m.size(); ++i) m[i] = code->data[i] & 1;
  return DecodeModules(m, code->width);
}

// (libqrencode's three-byte ECI designators are read by neither zxing-cpp nor
// us, and it refuses FNC1 in first position: the parser's own cases and the
// hand-built GS1 symbols below cover those.)
TEST(PeerModes, LibqrencodeEciAndFnc1) {
  struct Case {
    const char* name;
    std::vector<PeerSegment> segments;
    int fnc1;  // 0 none, 1 first position, 2 second
    // The codeword as it stands in the symbol: 37 for the number 37, but a letter's ASCII code
    // plus 100, so 'a' is 97 + 100 = 197. It is 0 and unused unless fnc1 is 2.
    unsigned char indicator;
    std::string text;
    std::vector<std::uint32_t> ecis;
    const char* identifier;
  };
  // The ECI has to win over guessing: under ECI 3 the bytes C3 A9 are two Latin-1 characters,
  // although they are also valid UTF-8 for one. With FNC1 the % of "AB%C" turns into the separator
  // 1D, and the application indicator's text comes first, giving 37AB, 1D, C. The literal is split
  // before "C" because C is a hex digit and would otherwise be taken into the \x1D escape.
  const Case cases[] = {
      {"ECI 26, UTF-8", {{QR_MODE_ECI, "26"}, {QR_MODE_8, "h\xC3\xA9llo \xE4\xB8\xAD"}}, 0, 0, "h\xC3\xA9llo \xE4\xB8\xAD",
       {26}, "]Q2"},
      {"ECI 20, Shift JIS", {{QR_MODE_ECI, "20"}, {QR_MODE_8, Sjis("ｶﾀｶﾅ\\~")}}, 0, 0, "ｶﾀｶﾅ\\~", {20}, "]Q2"},
      {"ECI 7, Cyrillic", {{QR_MODE_ECI, "7"}, {QR_MODE_8, "\xBF\xE0\xD8\xD2\xD5\xE2"}}, 0, 0, "Привет", {7}, "]Q2"},
      {"ECI 3 over UTF-8-looking bytes", {{QR_MODE_ECI, "3"}, {QR_MODE_8, "\xC3\xA9"}}, 0, 0, "\xC3\x83\xC2\xA9", {3},
       "]Q2"},
      {"ECI 28, Big5", {{QR_MODE_ECI, "28"}, {QR_MODE_8, "\xA4\xA4\xA4\xE5"}}, 0, 0, "中文", {28}, "]Q2"},
      {"ECI 1000 (two-byte designator, unknown)", {{QR_MODE_ECI, "1000"}, {QR_MODE_8, "plain"}}, 0, 0, "plain", {1000},
       "]Q2"},
      {"FNC1 second, application indicator 37", {{QR_MODE_AN, "AB%C"}}, 2, 37, "37AB\x1D" "C", {}, "]Q5"},
      {"FNC1 second, application indicator 'a'", {{QR_MODE_8, "data"}}, 2, 'a' + 100, "adata", {}, "]Q5"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const Read r = EncodeWithLibqrencode(c.segments, c.fnc1, c.indicator);
    ASSERT_EQ(r.result, QR_OK);
    EXPECT_EQ(r.text, c.text);
    EXPECT_EQ(r.facts.ecis, c.ecis);
    EXPECT_EQ(SymbologyIdentifier(r.facts), c.identifier);
    // The table has no case with fnc1 1, so this checks that gs1 stays false, also for FNC1 in
    // second position.
    EXPECT_EQ(r.facts.gs1, c.fnc1 == 1);
    if (c.fnc1 == 2) {
      ASSERT_TRUE(r.facts.applicationIndicator.has_value());
      EXPECT_EQ(*r.facts.applicationIndicator, c.indicator);
    }
  }
  EXPECT_EQ(ApplicationIndicatorText(37), "37");
  // Numbers are padded to two digits.
  EXPECT_EQ(ApplicationIndicatorText(7), "07");
  EXPECT_EQ(ApplicationIndicatorText('a' + 100), "a");
  // 100 is past the two-digit numbers, and 100 - 100 = 0 is no letter, so there is no text for it.
  EXPECT_EQ(ApplicationIndicatorText(99 + 1), "");
}

// GS1 symbols built bit by bit from the standard's rules, as a GS1 encoder
// writes them: FNC1 first, then digits, alphanumeric and bytes.
TEST(PeerModes, HandBuiltGs1Symbols) {
  // Appends an alphanumeric segment (version 1-9 count width).
  auto putAlnum = [](BitStream& b, const std::string& chars) {
    // A character's index is its value, so a pair is first * 45 + second in 11 bits: "AB" is 10 *
    // 45 + 11 = 461. A last single character takes 6 bits. Characters outside the set must not be
    // passed, since find would return npos.
    static const std::string set = "0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZ $%*+-./:";
    b.Put(2, 4).Put(static_cast<std::uint32_t>(chars.size()), 9);
    std::size_t i = 0;
    for (; i + 1 < chars.size(); i += 2)
      b.Put(static_cast<std::uint32_t>(set.find(chars[i]) * 45 + set.find(chars[i + 1])), 11);
    if (i < chars.size()) b.Put(static_cast<std::uint32_t>(set.find(chars[i])), 6);
  };
  // FNC1, the sixteen digits 0104912345123459, then "10ABC%%1%21": %% is a
  // %, a lone % the separator.
  BitStream mixed = BitStream().Put(5, 4).Put(1, 4).Put(16, 10);
  // Groups of three digits take 10 bits each, so 010 is written as the number 10. The sixteenth
  // digit, 9, is left alone and takes 4 bits.
  for (const int group : {10, 491, 234, 512, 345}) mixed.Put(group, 10);
  mixed.Put(9, 4);
  putAlnum(mixed, "10ABC%%1%21");
  BitStream bytes = BitStream().Put(5, 4).Put(4, 4).Put(5, 8);
  // Byte mode has no % escape: the separator is the byte 1D itself, and it counts among the five
  // bytes announced above.
  for (const char c : std::string("10x\x1D" "9")) bytes.Put(static_cast<std::uint8_t>(c), 8);
  const std::pair<BitStream, std::string> cases[] = {
      {mixed, "0104912345123459" "10ABC%1\x1D" "21"},
      {bytes, "10x\x1D" "9"},
  };
  for (const auto& [stream, text] : cases) {
    SCOPED_TRACE(text);
    // Put changes the stream it is called on, so the constant case is copied before the four zero
    // bits of the terminator are added.
    const Bytes m = BuildSymbol(2, 1, 0, StreamCodewords(2, 1, BitStream(stream).Put(0, 4)));
    const Read r = DecodeModules(m, QrSymbolSize(2));
    ASSERT_EQ(r.result, QR_OK);
    EXPECT_EQ(r.text, text);
    EXPECT_TRUE(r.facts.gs1);
    EXPECT_EQ(SymbologyIdentifier(r.facts), "]Q3");
  }
}

// Joins the parts of a message handed over in the given order.
struct Joined {
  // These defaults are returned as they are when the parts form no message or more than one, which
  // makes the caller's checks fail.
  bool complete = false;
  bool parityMatches = false;
  std::string text;
  // Filled only when complete is false.
  std::string missing;
};

Joined Join(const std::vector<Read>& parts) {
  AppendJoiner joiner;
  Joined j;
  // Anything but NotAPart is accepted, so a part handed over twice passes here.
  for (const Read& p : parts) EXPECT_NE(joiner.Add(p.stream), AppendJoiner::Added::NotAPart);
  if (joiner.Messages().size() != 1) return j;
  const AppendMessage& m = joiner.Messages().front();
  j.complete = m.Complete();
  if (!j.complete) {
    j.missing = MissingPartsText(m);
    return j;
  }
  j.parityMatches = m.ParityMatches();
  const Bytes stream = m.JoinedStream();
  const auto segments = SplitSegmentStream(stream);
  if (segments) j.text = SegmentText(*segments);
  return j;
}

// Parts in a shuffled order join to the message; without one of them the
// missing part is named; a part seen twice counts once.
void CheckJoining(std::vector<Read> parts, const std::string& message) {
  for (const Read& p : parts) ASSERT_EQ(p.result, QR_OK);
  // An unsplit message would prove nothing, and the erase below needs a second element.
  ASSERT_GE(parts.size(), 2u);
  for (std::size_t i = 0; i < parts.size(); ++i) {
    ASSERT_TRUE(parts[i].facts.append.has_value());
    // The parts must arrive here in symbol order. Positions count from 0, while the text about
    // missing parts counts from 1.
    EXPECT_EQ(parts[i].facts.append->position, static_cast<int>(i));
    EXPECT_EQ(parts[i].facts.append->total, static_cast<int>(parts.size()));
  }
  std::vector<Read> shuffled = parts;
  // The fixed seed repeats the same order on each run.
  std::shuffle(shuffled.begin(), shuffled.end(), std::mt19937(17));
  shuffled.push_back(shuffled.front());
  const Joined all = Join(shuffled);
  EXPECT_TRUE(all.complete);
  EXPECT_TRUE(all.parityMatches);
  EXPECT_EQ(all.text, message);

  std::vector<Read> withoutSecond = parts;
  // Index 1 is position 1, reported as part 2.
  withoutSecond.erase(withoutSecond.begin() + 1);
  const Joined some = Join(withoutSecond);
  EXPECT_FALSE(some.complete);
  EXPECT_EQ(some.missing, "part 2 of " + std::to_string(parts.size()) + " missing");
}

TEST(PeerModes, QrencodeStructuredAppend) {
  if (!HaveProgram("qrencode")) GTEST_SKIP() << "qrencode is not installed (./dev installs it)";
  // A UTF-8 character falls across two symbols: qrencode splits the bytes.
  const std::string message =
      "Structured append: one message over several symbols, 0123456789 and caf\xC3\xA9 \xE4\xB8\xAD\xE6\x96\x87 too.";
  const std::string stem = TempPath("parts");
  // -S needs a fixed version, given by -v 1; qrencode then writes one numbered file per symbol,
  // with the number put before the extension.
  const RunResult run =
      RunCommand("qrencode -S -v 1 -l L -t ASCII -m 0 -o " + ShellQuote(stem + ".txt"), message);
  ASSERT_EQ(run.status, 0) << run.err;
  std::vector<Read> parts;
  // The number of symbols is not known beforehand: the loop ends at the first name that yields no
  // content. If there is none at all, CheckJoining fails on its minimum of two parts.
  for (int i = 1;; ++i) {
    char suffix[16];
    std::snprintf(suffix, sizeof suffix, "-%02d.txt", i);
    const std::string file = stem + suffix;
    const std::string ascii = ReadFile(file);
    if (ascii.empty()) break;
    // Removed before parsing, so a failed assertion below does not leave this file behind.
    std::remove(file.c_str());
    int size = 0;
    const Bytes m = ParseAsciiModules(ascii, size);
    ASSERT_FALSE(m.empty());
    parts.push_back(DecodeModules(m, size));
  }
  CheckJoining(parts, message);
}

// Runs a segno script that prints each symbol as rows of 0/1 digits, symbols
// separated by blank lines.
std::vector<Read> SegnoSymbols(const std::string& make) {
  // The code in make has to set qrs to one symbol or to a sequence of them; segno's sequence type
  // is a tuple, so the isinstance test catches it.
  const std::string script = "import segno\n" + make +
                             "\nfor q in (qrs if isinstance(qrs, (list, tuple)) else [qrs]):\n"
                             "    print('\\n'.join(''.join(str(b) for b in row) for row in q.matrix))\n"
                             "    print()\n";
  const RunResult run = RunCommand(std::string(kSegnoPython) + " -", script);
  // ASSERT cannot be used in a function that returns a value. After a failed script the callers
  // also stop on the number of symbols.
  EXPECT_EQ(run.status, 0) << run.err;
  std::vector<Read> symbols;
  std::istringstream lines(run.out);
  Bytes m;
  int size = 0;
  for (std::string line; std::getline(lines, line);) {
    if (line.empty()) {
      // A symbol is stored only when its blank line arrives, so the script's closing print() is
      // needed for the last one too.
      if (size > 0) symbols.push_back(DecodeModules(m, size));
      m.clear();
      size = 0;
      continue;
    }
    size = static_cast<int>(line.size());
    for (const char c : line) m.push_back(c == '1' ? 1 : 0);
  }
  return symbols;
}

// Runs a real import, because the interpreter may be there without the module.
bool HaveSegno() { return RunCommand(std::string(kSegnoPython) + " -c 'import segno'").status == 0; }

TEST(PeerModes, SegnoEciKanjiAndStructuredAppend) {
  if (!HaveSegno()) GTEST_SKIP() << "segno is not installed (./dev installs python3-segno)";
  struct Case {
    const char* name;
    std::string make;  // Python that sets qrs
    std::string text;
    std::vector<std::uint32_t> ecis;
    int mode;  // a mode the symbol must hold
  };
  // make_qr is used because segno's plain make may choose a Micro QR symbol. In the last case the
  // reader gets no hint about the charset: "Olá" is 4F 6C E1 in Latin-1, which is not valid UTF-8.
  const Case cases[] = {
      {"ECI UTF-8", "qrs = segno.make_qr('Grüße, 世界', encoding='utf-8', eci=True)", "Grüße, 世界", {26}, kQrModeByte},
      {"ECI ISO-8859-5", "qrs = segno.make_qr('Привет', encoding='iso-8859-5', eci=True)", "Привет", {7}, kQrModeByte},
      {"ECI Shift JIS bytes", "qrs = segno.make_qr('ｶﾞｲﾄﾞ', encoding='shift_jis', eci=True)", "ｶﾞｲﾄﾞ", {20},
       kQrModeByte},
      {"ECI Big5", "qrs = segno.make_qr('中文字', encoding='big5', eci=True)", "中文字", {28}, kQrModeByte},
      {"ECI EUC-KR", "qrs = segno.make_qr('한국어', encoding='euc-kr', eci=True)", "한국어", {30}, kQrModeByte},
      {"ECI UTF-16BE", "qrs = segno.make_qr('水と火', encoding='utf-16-be', eci=True)", "水と火", {25}, kQrModeByte},
      {"Kanji", "qrs = segno.make_qr('漢字の読み', mode='kanji')", "漢字の読み", {}, kQrModeKanji},
      {"no ECI: Latin-1 bytes", "qrs = segno.make_qr('Olá', encoding='iso-8859-1')", "Olá", {}, kQrModeByte},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::vector<Read> symbols = SegnoSymbols(c.make);
    ASSERT_EQ(symbols.size(), 1u);
    ASSERT_EQ(symbols[0].result, QR_OK);
    EXPECT_EQ(symbols[0].text, c.text);
    EXPECT_EQ(symbols[0].facts.ecis, c.ecis);
    EXPECT_TRUE(symbols[0].modes.count(c.mode));
  }
  const std::string message = "Four parts of one message from segno: 0123456789 ABCDEF and more text to split.";
  // The message is pasted between single quotes in Python source, so it must not contain a quote
  // or a backslash.
  CheckJoining(SegnoSymbols("qrs = segno.make_sequence('" + message + "', symbol_count=4)"), message);
  const std::string kanji = "日本語の長い文章を四つの記号に分けて読みます";
  CheckJoining(SegnoSymbols("qrs = segno.make_sequence('" + kanji + "', symbol_count=3, mode='kanji')"), kanji);
}

}  // namespace
