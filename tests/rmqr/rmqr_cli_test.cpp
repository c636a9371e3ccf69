// SPDX-License-Identifier: Apache-2.0
// qr2d encode --rmqr through the real program: every output type read back
// by our decoder at the quiet zone asked for, every size by -v equal to
// zint's symbol, the shapes as the library chooses them, and the refusals.
#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string>

#include "engine/rmqr_size_name.h"
#include "engine/rmqr_tables.h"
#include "qr2d/qr2d.h"
#include "support/rmqr_read_back.h"
#include "support/process.h"
#include "support/zint_rmqr.h"

using qr2d::engine::kRmqrLevelM;
using qr2d::engine::kRmqrSizeCount;
using qr2d::engine::RmqrSizeIndexOfName;
using qr2d::engine::RmqrSizeName;
using qr2d::engine::RmqrSizes;

namespace {

// Runs the command-line program as a child process and judges it by exit status, error text and
// output. Symbols it draws are turned back into modules, from a file or from the digits on
// standard output, and then decoded or compared with the library or zint. The program is looked up
// under QR_BINARY_DIR, or under the current directory when that is not set. Each test goes through
// Encode, which puts the program and its subcommand before the options.
std::string Program() {
  const char* dir = std::getenv("QR_BINARY_DIR");
  return std::string(dir != nullptr ? dir : ".") + "/cli/qr2d";
}

// Taken by value because the two leading words are inserted into the list itself.
ProcessResult Encode(std::vector<std::string> args) {
  args.insert(args.begin(), {Program(), "encode"});
  return RunProcess(args);
}

// Binary mode keeps the bytes of PNG and BMP files unchanged. A file that cannot be opened gives
// an empty string.
std::string ReadFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), {}};
}

TEST(RmqrCommand, EveryOutputTypeReadsBackAtItsQuietZone) {
  const std::string text = "RMQR 23941/2022";
  const std::string dir = ::testing::TempDir();
  // The name R11x43 puts the height first, so the width is 43 and the height 11.
  const int w = 43, h = 11;
  // The empty string stands for leaving -m out, in which case a quiet zone of 2 modules is
  // expected.
  for (const char* margin : {"", "0", "5"}) {
    const int m = *margin == '\0' ? 2 : std::atoi(margin);
    for (const char* type : {"PNG", "BMP", "SVG", "UTF8i", "ANSIUTF8"}) {
      SCOPED_TRACE(std::string(type) + " margin " + (*margin == '\0' ? "default" : margin));
      const std::string path = dir + "/rmqr-cli." + type;
      std::vector<std::string> args = {"--rmqr", "-v", "R11x43", "-t", type, "-s", "3", "-o", path, text};
      // Inserted before the last element, so the text stays the final argument.
      if (*margin != '\0') args.insert(args.end() - 1, {"-m", margin});
      const ProcessResult r = Encode(args);
      ASSERT_EQ(r.status, 0) << r.err;
      const std::string out = ReadFile(path);
      const std::span<const std::uint8_t> bytes(reinterpret_cast<const std::uint8_t*>(out.data()), out.size());
      const std::string kind = type;
      // Pictures are measured in pixels, so their reader also gets the 3 pixels per module set by
      // -s; the other two take only modules and margin.
      const std::optional<DrawnModules> drawn = kind == "SVG"                  ? ModulesOfSvg(out, w, h, m)
                                                : kind == "PNG" || kind == "BMP" ? ModulesOfPicture(bytes, w, h, 3, m)
                                                                                 : ModulesOfBlocks(out, w, h, m);
      ASSERT_TRUE(drawn.has_value());
      EXPECT_EQ(DecodedRmqrBytes(*drawn), text);
      std::remove(path.c_str());
    }
  }
}

TEST(RmqrCommand, EverySizeByNameEqualsZintsSymbol) {
  // Skips the whole test, the checks that do not use zint included.
  if (!HaveProgram("zint")) GTEST_SKIP() << "zint is not installed";
  const std::string text = "2468";  // held by every size at level M
  for (int sizeIndex = 0; sizeIndex < kRmqrSizeCount; ++sizeIndex) {
    const std::string name = RmqrSizeName(sizeIndex);
    SCOPED_TRACE(name);
    // No -l is given, yet the result is compared with zint at level M, so this also holds the
    // program's default level to M.
    const ProcessResult r = Encode({"--rmqr", "-v", name, "--matrix", "--verbose", text});
    ASSERT_EQ(r.status, 0) << r.err;
    // The version line is looked for on the error stream, which leaves standard output to the
    // matrix digits.
    EXPECT_NE(r.err.find("Version " + name), std::string::npos) << r.err;
    const auto drawn = ModulesOfDigits(r.out);
    ASSERT_TRUE(drawn.has_value());
    EXPECT_EQ(drawn->width, RmqrSizes[sizeIndex].width);
    EXPECT_EQ(drawn->height, RmqrSizes[sizeIndex].height);
    EXPECT_EQ(DecodedRmqrBytes(*drawn), text);
    const auto zint = ZintRmqr(text, sizeIndex, kRmqrLevelM);
    ASSERT_TRUE(zint.has_value());
    // Equal modules are a stricter demand than equal text: two symbols can decode alike and still
    // differ in their layout.
    EXPECT_EQ(drawn->modules, zint->modules);
  }
}

TEST(RmqrCommand, ShapesChooseTheLibrarysSizes) {
  const std::string text = "rectangular Micro QR";
  const std::pair<const char*, qr2d::RmqrShape> shapes[] = {{"area", qr2d::RmqrShape::SmallestArea},
                                                            {"low", qr2d::RmqrShape::Lowest},
                                                            {"narrow", qr2d::RmqrShape::Narrowest}};
  std::vector<std::string> chosen;
  for (const auto& [name, shape] : shapes) {
    SCOPED_TRACE(name);
    // Level and shape match the options given to the program below, so both must arrive at the
    // same size and modules.
    const auto m = qr2d::encode(text, {.level = qr2d::Level::H, .symbology = qr2d::Symbology::RMQRCode, .rmqrShape = shape});
    ASSERT_TRUE(m);
    const ProcessResult r = Encode({"--rmqr", "--rmqr-shape", name, "-l", "H", "--verbose", "--matrix", text});
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_NE(r.err.find("Version " + m->versionName()), std::string::npos) << r.err;
    const auto drawn = ModulesOfDigits(r.out);
    ASSERT_TRUE(drawn.has_value());
    // With both ends given, std::equal also returns false when the lengths differ.
    EXPECT_TRUE(std::equal(m->modules().begin(), m->modules().end(), drawn->modules.begin(), drawn->modules.end()));
    chosen.push_back(m->versionName());
  }
  // Entries 1 and 2 are low and narrow, in the order of the shapes above. Were they equal, a
  // program that confused the two would still pass.
  EXPECT_NE(chosen[1], chosen[2]) << "the text should tell the lowest from the narrowest";
}

TEST(RmqrCommand, RefusesWithClearWords) {
  // In these cases status 1 goes with text that does not fit the size or the mode, and status 2
  // with options that are refused.
  struct Refused {
    std::vector<std::string> args;
    int status;
    std::string words;
  };
  // The words need only occur somewhere in the error text, so an entry may be just the start of a
  // message, as with Kanji mode.
  const Refused cases[] = {
      {{"--rmqr", "-v", "R7x43", "hello, world"}, 1,
       "the text is 12 bytes; R7x43 holds at most 5 bytes in byte mode at level M"},
      {{"--rmqr", "-l", "H", "-v", "R9x43", "12345678901234567890"}, 1,
       "the text is 20 digits; R9x43 holds at most 14 digits in numeric mode at level H"},
      {{"--rmqr", std::string(400, '7') + std::string(400, 'x')}, 1,
       "the largest rMQR symbol, R17x139, holds at most 150 bytes in byte mode at level M"},
      {{"-v", "R13x77", "x"}, 2, "-v R13x77 is an rMQR size: give --rmqr too"},
      {{"--rmqr", "-v", "R13x78", "x"}, 2, "-v needs an rMQR size with --rmqr"},
      {{"--rmqr", "-v", "5", "x"}, 2, "-v needs an rMQR size with --rmqr"},
      {{"--rmqr", "--mask", "2", "x"}, 2, "rMQR has no choice of mask"},
      {{"--rmqr", "--parts", "2", "xy"}, 2, "rMQR has no structured append"},
      {{"--rmqr", "--eci", "utf-8", "x"}, 2, "rMQR has no ECI designators"},
      {{"--rmqr", "-l", "Q", "x"}, 2, "rMQR has no level Q"},
      {{"--rmqr", "--mode", "chinese", "x"}, 2, "rMQR has no Chinese mode"},
      {{"--rmqr", "--rmqr-shape", "tall", "x"}, 2, "--rmqr-shape needs an rMQR shape: area, low or narrow, not tall"},
      {{"--rmqr", "--mode", "numeric", "12a"}, 1, "numeric mode cannot hold \"a\""},
      {{"--rmqr", "--mode", "kanji", "abc"}, 1, "Kanji mode holds only"},
  };
  for (const Refused& c : cases) {
    SCOPED_TRACE(c.words);
    const ProcessResult r = Encode(c.args);
    EXPECT_EQ(r.status, c.status);
    EXPECT_NE(r.err.find(c.words), std::string::npos) << r.err;
    // A refusal must leave standard output empty, so a pipe reading it gets no part of a symbol.
    EXPECT_TRUE(r.out.empty());
  }
}

}  // namespace
