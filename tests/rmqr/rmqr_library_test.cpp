// SPDX-License-Identifier: Apache-2.0
// rMQR through the public API: the symbol's size, name and modules (read back
// by our decoder and equal to zint's for the same text and size), the size
// chosen by each shape, every picture and drawing at rMQR's quiet zone of
// two, and the options rMQR refuses.
#include <gtest/gtest.h>

#include <string>

#include "engine/rmqr_size_name.h"
#include "engine/rmqr_tables.h"
#include "qr2d/qr2d.h"
#include "support/rmqr_read_back.h"
#include "text/rmqr_text.h"
#include "support/process.h"
#include "support/zint_rmqr.h"

using qr2d::Error;
using qr2d::Level;
using qr2d::Mode;
using qr2d::RmqrShape;
using qr2d::Symbology;
using qr2d::engine::kRmqrLevelH;
using qr2d::engine::kRmqrLevelM;
using qr2d::engine::kRmqrSizeCount;
using qr2d::engine::RmqrSizeName;
using qr2d::engine::RmqrSizes;

namespace {

// Runs texts through qr2d::encode, mostly with options built here, whose defaults (level M, no
// named size, smallest area) make a valid request for a test to vary. ModulesOf copies the matrix
// and DecodedRmqrBytes reads that copy back, so a symbol is judged by its content as well as its
// shape. SizesThatHold tries each size by name, which gives the shape test its own list to check
// the library's choice against. The library counts versions from 1 and the engine's tables from 0,
// so a size index is the version less 1.
qr2d::EncodeOptions Rmqr(std::string version = {}, Level level = Level::M, RmqrShape shape = RmqrShape::SmallestArea) {
  return {.level = level, .symbology = Symbology::RMQRCode, .version = std::move(version), .rmqrShape = shape};
}

DrawnModules ModulesOf(const qr2d::Matrix& m) {
  return {m.width(), m.height(), std::vector<std::uint8_t>(m.modules().begin(), m.modules().end())};
}

struct Written {
  const char* what;
  std::string text;
  std::string version;  // empty: the smallest area
  Level level;
  std::string read;     // the bytes read back (Kanji: Shift JIS)
};

TEST(RmqrLibrary, WritesTheTextInTheMostCompactModeAndReadsBackExactly) {
  const std::string kanji = "漢字日本語";
  const Written cases[] = {
      {"digits", "0123456789012345", "", Level::M, "0123456789012345"},
      {"alphanumeric", "HELLO WORLD $%*+-./:", "R11x59", Level::H, "HELLO WORLD $%*+-./:"},
      {"bytes", "Grüße, rMQR!", "R13x77", Level::M, "Grüße, rMQR!"},
      {"Kanji", kanji, "", Level::H, ToShiftJis(kanji)},
      {"empty", "", "R7x43", Level::M, ""},
  };
  for (const Written& c : cases) {
    SCOPED_TRACE(c.what);
    const auto m = qr2d::encode(c.text, Rmqr(c.version, c.level));
    ASSERT_TRUE(m) << m.message();
    EXPECT_EQ(m->symbology(), Symbology::RMQRCode);
    EXPECT_EQ(m->size(), 0) << "an rMQR symbol has no single side";
    EXPECT_EQ(m->level(), c.level);
    const int sizeIndex = m->version() - 1;
    ASSERT_GE(sizeIndex, 0);
    ASSERT_LT(sizeIndex, kRmqrSizeCount);
    EXPECT_EQ(m->versionName(), RmqrSizeName(sizeIndex));
    if (!c.version.empty()) {
      EXPECT_EQ(m->versionName(), c.version);
    }
    EXPECT_EQ(m->height(), RmqrSizes[sizeIndex].height);
    EXPECT_EQ(m->width(), RmqrSizes[sizeIndex].width);
    ASSERT_EQ(m->modules().size(), static_cast<std::size_t>(m->width()) * m->height());
    // Text in byte mode comes back as the UTF-8 that was given, while the Kanji text comes back as
    // Shift JIS, so the bytes also show that Kanji mode was picked.
    EXPECT_EQ(DecodedRmqrBytes(ModulesOf(*m)), c.read);
  }
}

TEST(RmqrLibrary, BytesGivenAsShiftJisInKanjiMode) {
  const std::string sjis = ToShiftJis("点茗荷");
  // The span overload is given Shift JIS bytes, unlike the UTF-8 strings of the other tests, and
  // with Kanji mode named the same bytes have to come back.
  const auto m = qr2d::encode(std::span(reinterpret_cast<const std::uint8_t*>(sjis.data()), sjis.size()),
                              {.mode = Mode::Kanji, .symbology = Symbology::RMQRCode});
  ASSERT_TRUE(m) << m.message();
  EXPECT_EQ(DecodedRmqrBytes(ModulesOf(*m)), sjis);
}

TEST(RmqrLibrary, EverySizeByNameEqualsZintsSymbol) {
  if (!HaveProgram("zint")) GTEST_SKIP() << "zint is not installed";
  // One mode a text, so that zint's own segmentation is the single segment
  // too; of each the longest prefix (in characters) the size holds.
  const std::vector<std::string> texts[] = {
      {"3", "1", "4", "1", "5", "9", "2", "6", "5", "3", "5", "8", "9", "7", "9", "3", "2", "3", "8", "4"},
      {"R", "M", "Q", "R", " ", "2", "3", "9", "4", "1", "-", "A", "B", "C", "$", "%", "*", "+", ".", "/"},
      {"r", "e", "c", "t", "a", "n", "g", "u", "l", "a", "r", " ", "m", "i", "c", "r", "o", " ", "q", "r"},
      {"漢", "字", "日", "本", "語", "点", "茗", "荷", "表", "示"},
  };
  for (int sizeIndex = 0; sizeIndex < kRmqrSizeCount; ++sizeIndex)
    for (const Level level : {Level::M, Level::H}) {
      // The bool adds 1 at level H, so a size gets a different kind of text at each level: size 0
      // takes digits at M and capitals at H. Texts are split into characters because a Kanji is
      // three UTF-8 bytes, which a cut by bytes could break.
      const std::vector<std::string>& characters = texts[(sizeIndex + (level == Level::H)) % 4];
      const std::string name = RmqrSizeName(sizeIndex);
      std::string text;
      // Starting from an error lets the loop run its first round. n counts down, so the first
      // success is the longest prefix that fits; without one, m still holds an error and the
      // assert below stops the test.
      qr2d::Result<qr2d::Matrix> m = Error::TooMuchData;
      for (std::size_t n = characters.size(); n > 0 && !m; --n) {
        text.clear();
        for (std::size_t i = 0; i < n; ++i) text += characters[i];
        m = qr2d::encode(text, Rmqr(name, level));
      }
      SCOPED_TRACE(name + (level == Level::M ? " M " : " H ") + text);
      ASSERT_TRUE(m) << m.message();
      const auto zint = ZintRmqr(text, sizeIndex, level == Level::M ? kRmqrLevelM : kRmqrLevelH);
      ASSERT_TRUE(zint.has_value());
      EXPECT_EQ(m->width(), zint->width);
      EXPECT_EQ(m->height(), zint->height);
      EXPECT_TRUE(std::equal(m->modules().begin(), m->modules().end(), zint->modules.begin(), zint->modules.end()));
    }
}

// The sizes that hold the text, found by asking for each by name.
std::vector<int> SizesThatHold(const std::string& text, Level level) {
  std::vector<int> holding;
  for (int i = 0; i < kRmqrSizeCount; ++i) {
    const auto m = qr2d::encode(text, Rmqr(RmqrSizeName(i), level));
    if (m) {
      holding.push_back(i);
    } else {
      // Too much data is the one refusal that says something about the size. Another error would
      // leave the size off the list for the wrong reason.
      EXPECT_EQ(m.error(), Error::TooMuchData);
    }
  }
  return holding;
}

TEST(RmqrLibrary, EachShapeTakesItsBestSizeAmongThoseThatHoldTheText) {
  for (const std::string& text : {std::string(30, '7'), std::string("rectangular Micro QR, ISO/IEC 23941"),
                                  std::string(120, 'x')}) {
    SCOPED_TRACE(text);
    const std::vector<int> holding = SizesThatHold(text, Level::M);
    ASSERT_FALSE(holding.empty());
    const auto area = [](int i) { return RmqrSizes[i].height * RmqrSizes[i].width; };
    const auto chosen = [&](RmqrShape shape) {
      const auto m = qr2d::encode(text, Rmqr({}, Level::M, shape));
      EXPECT_TRUE(m) << m.message();
      return m ? m->version() - 1 : -1;
    };
    const int smallest = chosen(RmqrShape::SmallestArea);
    const int lowest = chosen(RmqrShape::Lowest);
    const int narrowest = chosen(RmqrShape::Narrowest);
    for (const int i : {smallest, lowest, narrowest}) EXPECT_NE(std::find(holding.begin(), holding.end(), i), holding.end());
    // The chosen sizes were just found in this list, so being no worse than each entry makes them
    // its best.
    for (const int i : holding) {
      EXPECT_LE(area(smallest), area(i));
      EXPECT_LE(RmqrSizes[lowest].height, RmqrSizes[i].height);
      // Equal heights are settled by width: for Lowest, R13x59 beats R13x77 when both hold the
      // text and nothing lower does. Narrowest mirrors this, with R11x27 ahead of R13x27.
      if (RmqrSizes[lowest].height == RmqrSizes[i].height) {
        EXPECT_LE(RmqrSizes[lowest].width, RmqrSizes[i].width);
      }
      EXPECT_LE(RmqrSizes[narrowest].width, RmqrSizes[i].width);
      if (RmqrSizes[narrowest].width == RmqrSizes[i].width) {
        EXPECT_LE(RmqrSizes[narrowest].height, RmqrSizes[i].height);
      }
    }
  }
}

// The capacities the refusals name: the most characters of a mode each size
// holds, so that one more is refused.
TEST(RmqrLibrary, TheCapacityARefusalNamesIsExact) {
  const std::pair<Mode, std::string> modes[] = {
      {Mode::Numeric, "7"}, {Mode::Alphanumeric, "Q"}, {Mode::Byte, "q"}, {Mode::Kanji, "漢"}};
  for (int sizeIndex = 0; sizeIndex < kRmqrSizeCount; ++sizeIndex)
    for (const Level level : {Level::M, Level::H})
      for (const auto& [mode, character] : modes) {
        // The cast hands the public enum's value to the engine, so the two have to use the same
        // mode numbers.
        const int qrMode = static_cast<int>(mode);
        const std::size_t most =
            qr2d::engine::RmqrModeCapacity(qrMode, sizeIndex, level == Level::M ? kRmqrLevelM : kRmqrLevelH);
        SCOPED_TRACE(RmqrSizeName(sizeIndex) + " " + character + " " + std::to_string(most));
        ASSERT_GT(most, 0u);
        std::string text;
        // The capacity counts characters, not bytes: each 漢 adds three UTF-8 bytes but counts as
        // one.
        for (std::size_t i = 0; i < most; ++i) text += character;
        qr2d::EncodeOptions o = Rmqr(RmqrSizeName(sizeIndex), level);
        o.mode = mode;
        // With size and mode both fixed, the encoder can't turn to a larger symbol or a denser
        // mix, so one character more has to fail.
        EXPECT_TRUE(qr2d::encode(text, o));
        EXPECT_EQ(qr2d::encode(text + character, o).error(), Error::TooMuchData);
      }
}

TEST(RmqrLibrary, PicturesAndDrawingsHaveTheQuietZoneOfTwoAndReadBack) {
  const std::string text = "RMQR-2022/23941";
  const auto m = qr2d::encode(text, Rmqr("R9x59"));
  ASSERT_TRUE(m) << m.message();
  const int w = m->width(), h = m->height();
  // No margin is set here, so the pictures have to apply rMQR's 2 themselves; framed shows that a
  // given margin replaces it. toText takes no such options and gets the margin as an argument.
  const qr2d::PictureOptions standard{.moduleSize = 3};
  const qr2d::PictureOptions framed{.moduleSize = 5, .margin = 6};
  for (const auto& [options, margin] : {std::pair{standard, 2}, std::pair{framed, 6}}) {
    SCOPED_TRACE(margin);
    const auto png = m->toPng(options);
    const auto bmp = m->toBmp(options);
    const auto svg = m->toSvg(options);
    ASSERT_TRUE(png && bmp && svg);
    const auto fromPng = ModulesOfPicture(*png, w, h, options.moduleSize, margin);
    const auto fromBmp = ModulesOfPicture(*bmp, w, h, options.moduleSize, margin);
    const auto fromSvg = ModulesOfSvg(*svg, w, h, margin);
    const auto fromText = ModulesOfBlocks(m->toText(qr2d::TextStyle::Blocks, margin), w, h, margin);
    for (const auto* drawn : {&fromPng, &fromBmp, &fromSvg, &fromText}) {
      ASSERT_TRUE(drawn->has_value());
      EXPECT_TRUE(std::equal(m->modules().begin(), m->modules().end(), (*drawn)->modules.begin()));
      EXPECT_EQ(DecodedRmqrBytes(**drawn), text);
    }
  }
  // The shorthand forms draw the same quiet zone.
  EXPECT_TRUE(ModulesOfPicture(*m->toPng(2), w, h, 2, 2));
  EXPECT_TRUE(ModulesOfPicture(*m->toBmp(2), w, h, 2, 2));
  EXPECT_TRUE(ModulesOfSvg(*m->toSvg(), w, h, 2));
  EXPECT_TRUE(ModulesOfBlocks(m->toText(qr2d::TextStyle::Blocks), w, h, 2));
  std::string digits;
  // Without arguments toText gives one line a row and one digit a module, with no quiet zone
  // around them.
  for (int y = 0; y < h; ++y) {
    for (int x = 0; x < w; ++x) digits += m->dark(x, y) ? '1' : '0';
    digits += '\n';
  }
  EXPECT_EQ(m->toText(), digits);
  // w and h are the first coordinates outside. A plain y * w + x lookup would turn (w, 0) into (0,
  // 1), a dark module on the finder's left edge, so the bounds need a check of their own.
  EXPECT_FALSE(m->dark(w, 0));
  EXPECT_FALSE(m->dark(0, h));
}

TEST(RmqrLibrary, QrCodeKeepsItsQuietZoneOfFour) {
  const auto m = qr2d::encode("quiet zone");
  ASSERT_TRUE(m);
  EXPECT_EQ(m->symbology(), Symbology::QRCode);
  EXPECT_EQ(m->width(), m->size());
  EXPECT_EQ(m->height(), m->size());
  EXPECT_EQ(m->versionName(), std::to_string(m->version()));
  // toSvg gets no options, so the 4 has to come from the symbology; a default of 2 for both kinds
  // would fail here.
  EXPECT_TRUE(ModulesOfSvg(*m->toSvg(), m->size(), m->size(), 4));
}

TEST(RmqrLibrary, RefusesWhatRmqrHasNot) {
  struct Refused {
    const char* what;
    std::string text;
    qr2d::EncodeOptions options;
    Error error;
  };
  // Makes one change to options that are otherwise valid, so the refusal can be put down to that
  // change.
  const auto with = [](auto change) {
    qr2d::EncodeOptions o = Rmqr();
    change(o);
    return o;
  };
  // A request that can't be served gives BadOption, a character the mode can't hold BadCharacter,
  // and a text that doesn't fit TooMuchData. A mask of 0 counts as set and is refused. The last
  // row leaves the symbology at its default, QR Code, where an rMQR size name is no valid version.
  const Refused cases[] = {
      {"too long for the size", std::string(10, 'x'), Rmqr("R7x43"), Error::TooMuchData},
      {"too long for any size", std::string(400, 'x'), Rmqr(), Error::TooMuchData},
      {"a size rMQR lacks", "x", Rmqr("R13x78"), Error::BadOption},
      {"not a size", "x", Rmqr("13"), Error::BadOption},
      {"level L", "x", Rmqr({}, Level::L), Error::BadOption},
      {"level Q", "x", Rmqr({}, Level::Q), Error::BadOption},
      {"a mask", "x", with([](auto& o) { o.mask = 0; }), Error::BadOption},
      {"a minimum version", "x", with([](auto& o) { o.minVersion = 2; }), Error::BadOption},
      {"an ECI", "x", with([](auto& o) { o.eci = 26; }), Error::BadOption},
      {"Hanzi", "中文", with([](auto& o) { o.mode = Mode::Hanzi; }), Error::BadOption},
      {"a letter in numeric mode", "12a", with([](auto& o) { o.mode = Mode::Numeric; }), Error::BadCharacter},
      {"Latin in Kanji mode", "abc", with([](auto& o) { o.mode = Mode::Kanji; }), Error::BadCharacter},
      {"a shape outside the enum", "x", with([](auto& o) { o.rmqrShape = static_cast<RmqrShape>(7); }),
       Error::BadOption},
      {"an rMQR size for QR Code", "x", {.version = "R13x77"}, Error::BadOption},
  };
  for (const Refused& c : cases) {
    SCOPED_TRACE(c.what);
    const auto m = qr2d::encode(c.text, c.options);
    ASSERT_FALSE(m);
    EXPECT_EQ(m.error(), c.error);
  }
  // These options are valid for a single symbol, so it is the splitting over several that is
  // refused.
  EXPECT_EQ(qr2d::encodeStructuredAppend("structured", 2, Rmqr()).error(), Error::BadOption);
}

}  // namespace

namespace {

// A text of many digits and a few letters: the shortest mix puts the digits
// in a numeric segment, where one byte segment would need a larger symbol.
TEST(RmqrLibrary, AutomaticModeIsTheShortestMix) {
  // The 40 digits take 13 * 10 + 4 = 134 bits and abc takes 24, so 158 bits plus two headers. In
  // byte mode the 43 characters need 344 bits plus one header.
  const std::string text = "0123456789012345678901234567890123456789abc";
  const auto mixed = qr2d::encode(text, Rmqr());
  qr2d::EncodeOptions bytes = Rmqr();
  bytes.mode = Mode::Byte;
  const auto single = qr2d::encode(text, bytes);
  ASSERT_TRUE(mixed && single);
  // Both calls ask for the smallest area, so the module counts compare the best symbol each mode
  // can get.
  EXPECT_LT(mixed->width() * mixed->height(), single->width() * single->height());
  EXPECT_EQ(DecodedRmqrBytes(ModulesOf(*mixed)), text);
}

}  // namespace
