// SPDX-License-Identifier: Apache-2.0
// Micro QR through the public API: every version and level by name, read
// back by our decoder to the exact text; the automatic version and mask as
// MicroEncodeText chooses them; forced modes and masks; the capacity each
// version holds exactly; every picture and drawing at the quiet zone of two,
// read back by us and by zxing-cpp; the options Micro QR refuses.
#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <string>

#include "common/drawn_modules.h"
#include "interop/support/process.h"
#include "qr2d/qr2d.h"
#include "support/micro_peers.h"
#include "text/micro_text.h"
#include "text/text_units.h"

using qr2d::Error;
using qr2d::Level;
using qr2d::Mode;
using qr2d::Symbology;
using namespace qr2d::engine;

namespace {

// An empty version leaves the choice to the library, and mask -1 asks for the automatic mask. The
// default level M cannot go with M1, which is asked for as level L, so callers naming M1 must pass
// the level too.
qr2d::EncodeOptions Micro(std::string version = {}, Level level = Level::M, int mask = -1) {
  return {.level = level, .mask = mask, .symbology = Symbology::MicroQRCode, .version = std::move(version)};
}

// Copies the public matrix into the type the test decoder takes, so that it can also be compared
// with a matrix the engine wrote directly.
microtest::Matrix ModulesOf(const qr2d::Matrix& m) {
  return {m.size(), std::vector<std::uint8_t>(m.modules().begin(), m.modules().end())};
}

// The decoder takes one side length, so a drawing that is not square cannot be handed on. It gives
// a default Read instead, and the caller's comparison of the text then fails.
microtest::Read ReadBack(const DrawnModules& drawn) {
  if (drawn.width != drawn.height) return {};
  return microtest::DecodeOurs({drawn.width, drawn.modules});
}

// The level asked for and the level read back are kept apart because they differ at M1: it is
// requested as L, but its symbol says DetectionOnly.
struct Written {
  std::string version;
  Level level;
  MicroLevel written;  // the level the symbol says
  std::string text;
  std::string read;  // the bytes read back (Kanji: Shift JIS)
};

TEST(MicroLibrary, EveryVersionAndLevelByNameReadsBackExactly) {
  // "m1" shows that version names are taken in either case, while versionName() still answers
  // "M1". "Grüße 42" is ten bytes of UTF-8, one more than M3-L holds in byte mode alone, so it
  // fits only if the digits go into a segment of their own.
  const Written cases[] = {
      {"M1", Level::L, MicroLevel::DetectionOnly, "12345", "12345"},
      {"m1", Level::L, MicroLevel::DetectionOnly, "0", "0"},
      {"M2", Level::L, MicroLevel::L, "AB-1234", "AB-1234"},
      {"M2", Level::M, MicroLevel::M, "9876543", "9876543"},
      {"M3", Level::L, MicroLevel::L, "Grüße 42", "Grüße 42"},
      {"M3", Level::M, MicroLevel::M, "漢字ab", microtest::ShiftJis("漢字ab")},
      {"M4", Level::L, MicroLevel::L, "東京123456ABCDEF", microtest::ShiftJis("東京123456ABCDEF")},
      {"M4", Level::M, MicroLevel::M, "micro qr M4-M", "micro qr M4-M"},
      {"M4", Level::Q, MicroLevel::Q, "漢字x12345", microtest::ShiftJis("漢字x12345")},
  };
  for (const Written& c : cases) {
    SCOPED_TRACE(c.version + " " + qr2d::levelName(c.level) + " " + c.text);
    const auto m = qr2d::encode(c.text, Micro(c.version, c.level));
    ASSERT_TRUE(m) << m.message();
    // The second character is the version digit, in "M3" as in "m1": '3' - '0' gives 3.
    const int version = c.version[1] - '0';
    EXPECT_EQ(m->symbology(), Symbology::MicroQRCode);
    EXPECT_EQ(m->version(), version);
    EXPECT_EQ(m->versionName(), "M" + std::to_string(version));
    EXPECT_EQ(m->size(), MicroSymbolSize(version));
    EXPECT_EQ(m->width(), m->size());
    EXPECT_EQ(m->height(), m->size());
    EXPECT_EQ(m->level(), c.level);
    const microtest::Read read = microtest::DecodeOurs(ModulesOf(*m));
    ASSERT_EQ(read.result, QR_OK);
    EXPECT_EQ(read.bytes, c.read);
    EXPECT_EQ(read.info.version, version);
    EXPECT_EQ(read.info.level, c.written);
    // No mask was asked for, so the table has no number to expect. The check is that the mask in
    // the symbol agrees with the one the matrix reports.
    EXPECT_EQ(read.info.mask, m->mask());
  }
}

// The automatic version and mask are MicroEncodeText's for the level; level
// L tries M1's detection-only level first.
TEST(MicroLibrary, AutomaticChoiceEqualsMicroEncodeText) {
  // The 34 digits fit only M4-L, which holds 35, so at levels M and Q they take the refusal branch
  // below.
  const std::string texts[] = {"7", "12345", "123456", "AB12", "HELLO-M3", "hello",
                               "漢字", "0123456789012345678901234567890123", "Micro QR x 12"};
  for (const std::string& text : texts)
    for (const Level level : {Level::L, Level::M, Level::Q}) {
      SCOPED_TRACE(text + " " + qr2d::levelName(level));
      const auto prepared = PrepareText(std::span(reinterpret_cast<const std::uint8_t*>(text.data()), text.size()),
                                        nullptr, true);
      ASSERT_TRUE(prepared);
      microtest::Matrix expected;
      // The version, and so the size, is unknown until the engine has chosen, so the buffer starts
      // at the largest symbol. It is cut to size * size after success, as the comparison of whole
      // matrices needs equal lengths.
      expected.modules.resize(kMicroMaxModules);
      MicroSymbolInfo info;
      // MicroLevel has DetectionOnly before L, so its values lie one above Level's: L goes from 0
      // to 1, M from 1 to 2, Q from 2 to 3.
      info.level = static_cast<MicroLevel>(static_cast<int>(level) + 1);
      // Starting from a capacity error makes levels M and Q go straight to the general attempt.
      // Level L gets there only when M1 was too small: "12345" stays in M1, "123456" moves on. Any
      // other M1 error is kept and fails the assertion below.
      QrResult rc = QR_ERR_CAPACITY;
      if (level == Level::L) {
        MicroSymbolInfo m1{.version = 1, .level = MicroLevel::DetectionOnly};
        rc = MicroEncodeText(m1, prepared->Input(), kMicroEveryMode, expected.modules, expected.size);
        if (rc == QR_OK) info = m1;
      }
      if (rc == QR_ERR_CAPACITY) rc = MicroEncodeText(info, prepared->Input(), kMicroEveryMode, expected.modules, expected.size);
      const auto m = qr2d::encode(text, Micro({}, level));
      if (rc == QR_ERR_CAPACITY) {
        EXPECT_EQ(m.error(), Error::TooMuchData);
        continue;
      }
      ASSERT_EQ(rc, QR_OK);
      ASSERT_TRUE(m) << m.message();
      expected.modules.resize(static_cast<std::size_t>(expected.size) * expected.size);
      EXPECT_EQ(ModulesOf(*m), expected);
      EXPECT_EQ(m->version(), info.version);
      EXPECT_EQ(m->mask(), info.mask);
    }
  // The same five digits land in three versions: they just fill M1 at level L, M1 has no level M
  // so M2 is next, and level Q exists in M4 alone.
  EXPECT_EQ(qr2d::encode("12345", Micro({}, Level::L))->versionName(), "M1");
  EXPECT_EQ(qr2d::encode("12345", Micro({}, Level::M))->versionName(), "M2");
  EXPECT_EQ(qr2d::encode("12345", Micro({}, Level::Q))->versionName(), "M4");
}

TEST(MicroLibrary, EveryMaskOfEveryVersionIsWrittenAsAsked) {
  for (const char* version : {"M1", "M2", "M3", "M4"})
    for (int mask = 0; mask < kMicroMaskCount; ++mask) {
      SCOPED_TRACE(std::string(version) + " mask " + std::to_string(mask));
      // Level L is the one level each of the four versions accepts, and four digits fit even M1,
      // so the mask is all that varies within a version.
      const auto m = qr2d::encode("4711", Micro(version, Level::L, mask));
      ASSERT_TRUE(m) << m.message();
      EXPECT_EQ(m->mask(), mask);
      const microtest::Read read = microtest::DecodeOurs(ModulesOf(*m));
      ASSERT_EQ(read.result, QR_OK);
      EXPECT_EQ(read.info.mask, mask);
      EXPECT_EQ(read.bytes, "4711");
    }
}

TEST(MicroLibrary, ForcedModesWriteOneSegment) {
  // Digits alone would normally be written in numeric mode, so "1234" coming back as byte mode
  // shows that the forced mode was obeyed.
  const struct {
    Mode mode;
    std::string text;
    int engineMode;
  } cases[] = {
      {Mode::Numeric, "0123", kQrModeNumeric},
      {Mode::Alphanumeric, "12AB", kQrModeAlnum},
      {Mode::Byte, "1234", kQrModeByte},
      {Mode::Kanji, "漢字", kQrModeKanji},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(qr2d::modeName(c.mode));
    qr2d::EncodeOptions o = Micro();
    o.mode = c.mode;
    const auto m = qr2d::encode(c.text, o);
    ASSERT_TRUE(m) << m.message();
    const microtest::Read read = microtest::DecodeOurs(ModulesOf(*m));
    ASSERT_EQ(read.result, QR_OK);
    EXPECT_EQ(read.modes, std::set<int>{c.engineMode});
  }
  const std::string sjis = microtest::ShiftJis("点茗荷");
  // This overload takes raw bytes, here already in Shift JIS rather than UTF-8, and Kanji mode
  // must give the same bytes back.
  const auto m = qr2d::encode(std::span(reinterpret_cast<const std::uint8_t*>(sjis.data()), sjis.size()),
                              {.mode = Mode::Kanji, .symbology = Symbology::MicroQRCode});
  ASSERT_TRUE(m) << m.message();
  EXPECT_EQ(microtest::DecodeOurs(ModulesOf(*m)).bytes, sjis);
}

// The most characters of each mode each symbol holds, so that one more is
// refused: the numbers the command's refusals name.
TEST(MicroLibrary, TheCapacityOfEachVersionIsExact) {
  // Capacity counts characters, not bytes: "漢" is three bytes of UTF-8 but one Kanji character.
  // The small "q" is outside the alphanumeric set.
  const std::pair<Mode, std::string> modes[] = {
      {Mode::Numeric, "7"}, {Mode::Alphanumeric, "Q"}, {Mode::Byte, "q"}, {Mode::Kanji, "漢"}};
  // The index into kMicroSymbols is also the symbol number MicroModeCapacity takes, so the loop
  // must keep the table's order.
  for (int number = 0; number < static_cast<int>(kMicroSymbols.size()); ++number) {
    const MicroSymbolEntry& entry = kMicroSymbols[static_cast<std::size_t>(number)];
    // Undoes the offset between the two enums. DetectionOnly needs its own case, since subtracting
    // one from it would give no valid Level.
    const Level level = entry.level == MicroLevel::DetectionOnly ? Level::L : static_cast<Level>(static_cast<int>(entry.level) - 1);
    for (const auto& [mode, character] : modes) {
      // The cast relies on Mode having the same numeric values as the engine's mode constants.
      const std::size_t most = MicroModeCapacity(static_cast<int>(mode), number);
      SCOPED_TRACE(microtest::Designator(entry.version, entry.level) + " " + character + " " + std::to_string(most));
      qr2d::EncodeOptions o = Micro("M" + std::to_string(entry.version), level);
      // Without a forced mode, a text of digits or capitals could be split or packed more tightly,
      // and the limit measured would not be that of one mode.
      o.mode = mode;
      std::string text;
      for (std::size_t i = 0; i < most; ++i) text += character;
      if (most == 0) {  // the version has no such mode
        EXPECT_EQ(qr2d::encode(character, o).error(), Error::TooMuchData);
        continue;
      }
      EXPECT_TRUE(qr2d::encode(text, o));
      EXPECT_EQ(qr2d::encode(text + character, o).error(), Error::TooMuchData);
    }
  }
  // The loop takes its limits from the engine's own function, so these fixed numbers tie that
  // function to known capacities.
  EXPECT_EQ(MicroModeCapacity(kQrModeNumeric, 0), 5u);   // M1
  EXPECT_EQ(MicroModeCapacity(kQrModeNumeric, 5), 35u);  // M4-L
  EXPECT_EQ(MicroModeCapacity(kQrModeByte, 7), 9u);      // M4-Q
}

TEST(MicroLibrary, PicturesAndDrawingsHaveTheQuietZoneOfTwoAndReadBack) {
  const std::string text = "MICRO QR 18004";
  // Fourteen alphanumeric characters fill M3-L exactly.
  const auto m = qr2d::encode(text, Micro("M3", Level::L));
  ASSERT_TRUE(m) << m.message();
  const int n = m->size();
  const qr2d::PictureOptions standard{.moduleSize = 3};
  const qr2d::PictureOptions framed{.moduleSize = 5, .margin = 5};
  // The first options set no margin, so the expected two must come from the library's default; the
  // second set five explicitly.
  for (const auto& [options, margin] : {std::pair{standard, 2}, std::pair{framed, 5}}) {
    SCOPED_TRACE(margin);
    const auto png = m->toPng(options);
    const auto bmp = m->toBmp(options);
    const auto svg = m->toSvg(options);
    ASSERT_TRUE(png && bmp && svg);
    const auto fromPng = ModulesOfPicture(*png, n, n, options.moduleSize, margin);
    const auto fromBmp = ModulesOfPicture(*bmp, n, n, options.moduleSize, margin);
    const auto fromSvg = ModulesOfSvg(*svg, n, n, margin);
    // toText takes the margin as an argument, not from the options, so here it is passed even for
    // the standard case. Its default is checked after the loop.
    const auto fromText = ModulesOfBlocks(m->toText(qr2d::TextStyle::Blocks, margin), n, n, margin);
    for (const auto* drawn : {&fromPng, &fromBmp, &fromSvg, &fromText}) {
      ASSERT_TRUE(drawn->has_value());
      EXPECT_EQ(ReadBack(**drawn).bytes, text);
    }
  }
  // The short forms, given only a module size or nothing, must fall back to the same quiet zone of
  // two.
  EXPECT_TRUE(ModulesOfPicture(*m->toPng(2), n, n, 2, 2));
  EXPECT_TRUE(ModulesOfPicture(*m->toBmp(2), n, n, 2, 2));
  EXPECT_TRUE(ModulesOfSvg(*m->toSvg(), n, n, 2));
  EXPECT_TRUE(ModulesOfBlocks(m->toText(qr2d::TextStyle::Blocks), n, n, 2));
  EXPECT_EQ(ModulesOfDigits(m->toText())->modules, ModulesOf(*m).modules);
}

TEST(MicroLibrary, ZxingReadsTheLibrarysPng) {
  if (!HaveProgram("ZXingReader")) GTEST_SKIP() << "ZXingReader is missing (./dev installs zxing-cpp-tools)";
  const std::pair<std::string, Level> symbols[] = {{"M1", Level::L}, {"M2", Level::M}, {"M3", Level::L}, {"M4", Level::Q}};
  for (const auto& [version, level] : symbols) {
    SCOPED_TRACE(version);
    // Each text suits what its version can write: digits for M1, capitals, digits and a hyphen for
    // M2. The small "q" makes M3 and M4 use byte mode.
    const std::string text = version == "M1" ? "31415" : version == "M2" ? "AB-42" : "Mq/" + version;
    const auto m = qr2d::encode(text, Micro(version, level));
    ASSERT_TRUE(m) << m.message();
    const auto png = m->toPng(6);
    ASSERT_TRUE(png);
    const std::string path = ::testing::TempDir() + "/micro-library-" + version + ".png";
    // The stream is a temporary, destroyed at the end of this statement, so the file is flushed
    // and closed before ZXingReader opens it.
    std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(png->data()), png->size());
    std::string format;
    // A failed read is compared as "<nothing>", which shows in the failure message. EXPECT rather
    // than ASSERT lets the loop go on to remove the file.
    EXPECT_EQ(microtest::ZxingBytesOfFile(path, &format).value_or("<nothing>"), text);
    EXPECT_EQ(format, "MicroQRCode");
    std::remove(path.c_str());
  }
}

TEST(MicroLibrary, RefusesWhatMicroQrHasNot) {
  struct Refused {
    const char* what;
    std::string text;
    qr2d::EncodeOptions options;
    Error error;
  };
  // Starts from options that are valid for Micro QR and changes one thing, so that the refusal can
  // be put down to that change.
  const auto with = [](auto change) {
    qr2d::EncodeOptions o = Micro();
    change(o);
    return o;
  };
  // The errors separate three causes. A real version that cannot hold the text, even for want of
  // the mode, gives TooMuchData; an option Micro QR lacks gives BadOption; a character outside the
  // forced mode gives BadCharacter. The 36 sevens are one more than M4-L holds, and mask -2 is
  // refused although -1 means automatic.
  const Refused cases[] = {
      {"too long for M1", "123456", Micro("M1", Level::L), Error::TooMuchData},
      {"letters in M1", "A", Micro("M1", Level::L), Error::TooMuchData},
      {"bytes in M2", "a", Micro("M2"), Error::TooMuchData},
      {"too long for any version", std::string(36, '7'), Micro({}, Level::L), Error::TooMuchData},
      {"not a version", "1", Micro("M5"), Error::BadOption},
      {"a QR Code version", "1", Micro("3"), Error::BadOption},
      {"an rMQR size", "1", Micro("R7x43"), Error::BadOption},
      {"level H", "1", Micro({}, Level::H), Error::BadOption},
      {"level M at M1", "1", Micro("M1", Level::M), Error::BadOption},
      {"level Q at M3", "1", Micro("M3", Level::Q), Error::BadOption},
      {"mask 4", "1", Micro({}, Level::M, 4), Error::BadOption},
      {"mask -2", "1", Micro({}, Level::M, -2), Error::BadOption},
      {"a minimum version", "1", with([](auto& o) { o.minVersion = 2; }), Error::BadOption},
      {"an ECI", "1", with([](auto& o) { o.eci = 26; }), Error::BadOption},
      {"an ECI by name", "1", with([](auto& o) { o.eci = "utf-8"; }), Error::BadOption},
      {"Hanzi", "中文", with([](auto& o) { o.mode = Mode::Hanzi; }), Error::BadOption},
      {"a letter in numeric mode", "12a", with([](auto& o) { o.mode = Mode::Numeric; }), Error::BadCharacter},
      {"Latin in Kanji mode", "abc", with([](auto& o) { o.mode = Mode::Kanji; }), Error::BadCharacter},
  };
  for (const Refused& c : cases) {
    SCOPED_TRACE(c.what);
    const auto m = qr2d::encode(c.text, c.options);
    ASSERT_FALSE(m);
    EXPECT_EQ(m.error(), c.error);
  }
  EXPECT_EQ(qr2d::encodeStructuredAppend("structured", 2, Micro()).error(), Error::BadOption);
  EXPECT_EQ(qr2d::encode("1", {.version = "M2"}).error(), Error::BadOption) << "a Micro QR version for QR Code";
}

}  // namespace
