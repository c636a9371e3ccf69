// SPDX-License-Identifier: Apache-2.0
// qr2d encode -M through the real program: every output type read back by
// our decoder at the quiet zone asked for (and the PNG by zxing-cpp), every
// version by -v at each of its levels, the masks, the automatic choice and
// forced modes as the library writes them, and the refusals.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string>

#include "common/drawn_modules.h"
#include "interop/support/process.h"
#include "qr2d/qr2d.h"
#include "support/micro_peers.h"

using qr2d::Level;

namespace {

// Runs the built command-line program as a separate process and judges its exit status, output and
// messages. Encode puts the program and -M before a test's own arguments; what comes out is turned
// back into modules and decoded by ReadBack, or compared digit for digit with LibraryDigits, the
// library's answer to the same request. The first two tests go through files in the temporary
// directory and remove them after use, while the others read the standard streams. The program is
// looked for under QR_BINARY_DIR, or under the current directory when that is not set.
std::string Program() {
  const char* dir = std::getenv("QR_BINARY_DIR");
  return std::string(dir != nullptr ? dir : ".") + "/cli/qr2d";
}

// Takes the arguments by value so that the common start can be put in front; callers give just the
// options and, last, the text.
ProcessResult Encode(std::vector<std::string> args) {
  args.insert(args.begin(), {Program(), "encode", "-M"});
  return RunProcess(args);
}

std::string ReadFile(const std::string& path) {
  // Binary mode keeps the bytes of PNG and BMP files as written. A file that cannot be opened
  // gives an empty string, which the checks on the content then report.
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), {}};
}

microtest::Read ReadBack(const std::optional<DrawnModules>& drawn) {
  // Modules that were not recognised, or are not square, give a default Read, so the caller's
  // comparison fails instead of an empty optional being read.
  if (!drawn || drawn->width != drawn->height) return {};
  return microtest::DecodeOurs({drawn->width, drawn->modules});
}

// The library's symbol for the same request, as the command's --matrix digits.
std::string LibraryDigits(const std::string& text, qr2d::EncodeOptions o) {
  o.symbology = qr2d::Symbology::MicroQRCode;
  const auto m = qr2d::encode(text, o);
  // A refusal becomes text that cannot equal matrix digits, so the failed comparison shows the
  // library's reason.
  return m ? m->toText() : "refused: " + std::string(m.message());
}

TEST(MicroCommand, EveryOutputTypeReadsBackAtItsQuietZone) {
  const std::string text = "MICRO-QR 18004";  // M3 at level L: 15 x 15
  const std::string dir = ::testing::TempDir();
  const int n = 15;
  for (const char* margin : {"", "0", "5"}) {
    // An empty margin leaves out -m and expects the program's default of 2 modules; "0" and "5"
    // are passed on and expected as given.
    const int m = *margin == '\0' ? 2 : std::atoi(margin);
    for (const char* type : {"PNG", "BMP", "SVG", "UTF8i", "ANSIUTF8"}) {
      SCOPED_TRACE(std::string(type) + " margin " + (*margin == '\0' ? "default" : margin));
      const std::string path = dir + "/micro-cli." + type;
      std::vector<std::string> args = {"-v", "3", "-l", "L", "-t", type, "-s", "3", "-o", path, text};
      // Goes in before the last argument, so that the text stays last.
      if (*margin != '\0') args.insert(args.end() - 1, {"-m", margin});
      const ProcessResult r = Encode(args);
      ASSERT_EQ(r.status, 0) << r.err;
      const std::string out = ReadFile(path);
      // A view into out, which has to live as long as the modules are being read.
      const std::span<const std::uint8_t> bytes(reinterpret_cast<const std::uint8_t*>(out.data()), out.size());
      const std::string kind = type;
      // The pictures are sampled at 3 pixels a module, matching -s 3 above; the SVG and block
      // readers take just the module counts and the margin.
      const std::optional<DrawnModules> drawn = kind == "SVG"                    ? ModulesOfSvg(out, n, n, m)
                                                : kind == "PNG" || kind == "BMP" ? ModulesOfPicture(bytes, n, n, 3, m)
                                                                                 : ModulesOfBlocks(out, n, n, m);
      ASSERT_TRUE(drawn.has_value());
      EXPECT_EQ(ReadBack(drawn).bytes, text);
      // The next margin writes to the same path, so a file left here could be mistaken for its
      // output.
      std::remove(path.c_str());
    }
  }
}

TEST(MicroCommand, ZxingReadsThePngOfEveryVersion) {
  if (!HaveProgram("ZXingReader")) GTEST_SKIP() << "ZXingReader is missing (./dev installs zxing-cpp-tools)";
  const std::vector<std::string> requests[] = {
      {"-v", "1", "90210"}, {"-v", "M2", "-l", "M", "AB-42"}, {"-v", "3", "-l", "L", "漢字ab1234"},
      {"-v", "m4", "-l", "Q", "qr2d -M"}};
  for (std::vector<std::string> args : requests) {
    // Copied before the options are inserted, for use as the expected content.
    const std::string text = args.back();
    SCOPED_TRACE(args[1] + " " + text);
    const std::string path = ::testing::TempDir() + "/micro-zxing.png";
    args.insert(args.end() - 1, {"-s", "6", "-o", path});
    const ProcessResult r = Encode(args);
    ASSERT_EQ(r.status, 0) << r.err;
    std::string format;
    // A file ZXing cannot read becomes "<nothing>", which matches no request. The request with
    // Kanji is compared as Shift JIS bytes; the others are ASCII and compare unchanged.
    EXPECT_EQ(microtest::ZxingBytesOfFile(path, &format).value_or("<nothing>"),
              text.find("漢") != std::string::npos ? microtest::ShiftJis(text) : text);
    EXPECT_EQ(format, "MicroQRCode");
    std::remove(path.c_str());
  }
}

TEST(MicroCommand, EveryVersionAndLevelByV) {
  struct Asked {
    std::string v;
    const char* level;  // "" leaves out -l
    Level library;
    std::string written;
  };
  // Versions are given as a bare digit or with M in either case, and one level in lower case;
  // written is the one form the program reports. Without -l, M1 is compared with the library's
  // level L but M2 with its level M.
  const Asked cases[] = {
      {"1", "", Level::L, "M1"},   {"M1", "L", Level::L, "M1"}, {"2", "L", Level::L, "M2"},
      {"M2", "", Level::M, "M2"},  {"3", "L", Level::L, "M3"},  {"m3", "M", Level::M, "M3"},
      {"4", "L", Level::L, "M4"},  {"M4", "M", Level::M, "M4"}, {"4", "q", Level::Q, "M4"},
  };
  // Four digits fit even M1, which holds five, so one text serves every case.
  const std::string text = "2024";
  for (const Asked& c : cases) {
    SCOPED_TRACE(c.v + " " + c.level);
    std::vector<std::string> args = {"-v", c.v, "--matrix", "--verbose", text};
    if (*c.level != '\0') args.insert(args.begin(), {"-l", c.level});
    const ProcessResult r = Encode(args);
    ASSERT_EQ(r.status, 0) << r.err;
    // The line break in the words searched for makes the version end its line, so a longer name
    // would not match.
    EXPECT_NE(r.err.find("Encoding:  Version " + c.written + "\n"), std::string::npos) << r.err;
    EXPECT_EQ(r.out, LibraryDigits(text, {.level = c.library, .version = c.written}));
    EXPECT_EQ(ReadBack(ModulesOfDigits(r.out)).bytes, text);
  }
}

TEST(MicroCommand, MasksAutomaticChoiceAndModesAreTheLibrarys) {
  for (int mask = 0; mask < 4; ++mask) {
    SCOPED_TRACE(mask);
    // Lower-case letters need byte mode, which M1 and M2 lack, so M3 is the smallest version for
    // this text.
    const ProcessResult r = Encode({"-v", "M3", "--mask", std::to_string(mask), "--matrix", "mask"});
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.out, LibraryDigits("mask", {.mask = mask, .version = "M3"}));
    // The mask is also read from the symbol itself, so the check does not rest on the program and
    // the library agreeing with each other.
    EXPECT_EQ(ReadBack(ModulesOfDigits(r.out)).info.mask, mask);
  }
  // No version is given, so the program and the library each choose one. The last text has 34
  // digits: too many for M3's 23 at level L, within M4's 35. "micro 12" at level Q needs M4 too,
  // the one version with that level.
  const std::pair<std::string, Level> automatic[] = {
      {"12345", Level::L}, {"12345", Level::M}, {"HELLO", Level::M}, {"漢字12345678", Level::L},
      {"micro 12", Level::Q}, {"0123456789012345678901234567890123", Level::L}};
  for (const auto& [text, level] : automatic) {
    SCOPED_TRACE(text);
    const ProcessResult r = Encode({"-l", std::string(1, qr2d::levelName(level)), "--matrix", "--verbose", text});
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.out, LibraryDigits(text, {.level = level}));
    EXPECT_NE(r.err.find("Mask type is set to"), std::string::npos);
  }
  // The digits 1234 are valid in all three modes, so only the forced mode changes between the
  // symbols. Kanji cannot hold them and gets its own text below, through -k.
  const std::pair<const char*, qr2d::Mode> modes[] = {
      {"numeric", qr2d::Mode::Numeric}, {"alnum", qr2d::Mode::Alphanumeric}, {"byte", qr2d::Mode::Byte}};
  for (const auto& [name, mode] : modes) {
    SCOPED_TRACE(name);
    const ProcessResult r = Encode({"--mode", name, "--matrix", "1234"});
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.out, LibraryDigits("1234", {.mode = mode}));
  }
  const ProcessResult kanji = Encode({"-k", "--matrix", "漢字"});
  ASSERT_EQ(kanji.status, 0) << kanji.err;
  EXPECT_EQ(kanji.out, LibraryDigits("漢字", {.mode = qr2d::Mode::Kanji}));
}

TEST(MicroCommand, RefusesWithClearWords) {
  struct Refused {
    std::vector<std::string> args;
    int status;
    std::string words;
  };
  // Status 1 goes with a text that the symbol or mode cannot hold, status 2 with options that
  // Micro QR lacks or that contradict each other. Some texts are just over the limit: 6 digits for
  // M1's 5, and 22 for M4's 21 at level Q.
  const Refused cases[] = {
      {{"-v", "1", "123456"}, 1, "the text is 6 digits; M1 holds at most 5 digits in numeric mode with error detection only"},
      {{"-v", "2", "1234567890123"}, 1, "the text is 13 digits; M2 holds at most 8 digits in numeric mode at level M"},
      {{"-v", "2", "hello"}, 1, "the text is 5 bytes; M2 has no byte mode"},
      {{"-l", "Q", std::string(22, '7')}, 1,
       "the text is 22 digits; the largest Micro QR symbol, M4, holds at most 21 digits in numeric mode at level Q"},
      {{"-v", "4", "-l", "Q", "0123456789abcdef"}, 1, "the text is 16 bytes; M4 holds at most 9 bytes in byte mode at level Q"},
      {{"-l", "H", "x"}, 2, "Micro QR has no level H: give -l L, M or Q"},
      {{"-v", "1", "-l", "M", "1"}, 2, "M1 has error detection only, which -l L asks for: give -l L"},
      {{"-v", "3", "-l", "Q", "1"}, 2, "M3 has no level Q: give -l L or M (Q needs M4)"},
      {{"-v", "5", "1"}, 2, "-v needs a Micro QR version with -M: 1 to 4 (or M1 to M4), not 5"},
      {{"-v", "R7x43", "1"}, 2, "-v needs a Micro QR version with -M: 1 to 4 (or M1 to M4), not R7x43"},
      {{"--mask", "4", "1"}, 2, "Micro QR has masks 0 to 3 only: give --mask auto or 0 to 3, not 4"},
      {{"--parts", "2", "12"}, 2, "Micro QR has no structured append: leave out --parts"},
      {{"--eci", "utf-8", "1"}, 2, "Micro QR has no ECI designators here: leave out --eci"},
      {{"--mode", "chinese", "1"}, 2, "Micro QR has no Chinese mode"},
      {{"--rmqr", "1"}, 2, "give -M (Micro QR) or --rmqr, not both"},
      {{"--mode", "numeric", "12a"}, 1, "numeric mode cannot hold \"a\""},
      {{"--mode", "kanji", "abc"}, 1, "Kanji mode holds only"},
  };
  for (const Refused& c : cases) {
    SCOPED_TRACE(c.words);
    const ProcessResult r = Encode(c.args);
    EXPECT_EQ(r.status, c.status);
    EXPECT_NE(r.err.find(c.words), std::string::npos) << r.err;
    // A refusal leaves standard output empty, so a program reading it gets no part of a symbol.
    EXPECT_TRUE(r.out.empty());
  }
  // Calls the program directly because Encode would add the -M whose absence is tested here.
  const ProcessResult withoutM = RunProcess({Program(), "encode", "-v", "M3", "x"});
  EXPECT_EQ(withoutM.status, 2);
  EXPECT_NE(withoutM.err.find("-v M3 is a Micro QR version: give -M too"), std::string::npos) << withoutM.err;
}

}  // namespace
