// SPDX-License-Identifier: Apache-2.0
// qr2d encode as a user meets it: where the bytes come from, what it prints,
// its exit status and messages.
#include <gtest/gtest.h>
#include <stdlib.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "support/process.h"

namespace {

namespace fs = std::filesystem;

// Runs the built qr2d program as a separate process and judges it by exit status, output, messages
// and the files it leaves. Each test has its own scratch directory: SetUp makes it, File puts
// inputs there, Encode starts the program, and TearDown removes it. PictureSide and WithoutColours
// below reduce saved pictures and terminal drawings to sizes and plain characters that can be
// compared.
class CliEncode : public testing::Test {
 protected:
  void SetUp() override {
    // mkdtemp overwrites the six X's in place with a unique suffix, so the path has to be in a
    // writable buffer and is copied to dir_ only afterwards.
    std::string dir = (fs::temp_directory_path() / "qr2d-cli-XXXXXX").string();
    ASSERT_NE(mkdtemp(dir.data()), nullptr);
    dir_ = dir;
  }
  void TearDown() override {
    // The error_code overload reports a failed removal through its argument instead of throwing
    // out of the tear-down.
    std::error_code ignored;
    fs::remove_all(dir_, ignored);
  }
  // Standard input is /dev/null unless a test names a file, so a run that reads it meets end of
  // file at once instead of waiting.
  ProcessResult Encode(std::vector<std::string> args, const std::string& stdinPath = "/dev/null") {
    args.insert(args.begin(), {QR2D_PROGRAM, "encode"});
    return RunProcess(args, stdinPath);
  }
  std::string File(const std::string& name, const std::string& content) {
    const std::string path = dir_ + "/" + name;
    // The temporary stream is closed at the end of this statement, so the content is on disk
    // before the path goes to another process.
    std::ofstream(path, std::ios::binary) << content;
    return path;
  }
  std::string dir_;
};

TEST_F(CliEncode, MatrixFromEverySource) {
  const ProcessResult fromText = Encode({"--matrix", "abc"});
  ASSERT_EQ(fromText.status, 0) << fromText.err;
  // Version 1 has 21 rows, each of 21 digits and a newline: 21 x 22 = 462 characters.
  ASSERT_EQ(fromText.out.size(), 21u * 22);
  EXPECT_EQ(fromText.out.substr(0, 8), "11111110");
  // Row 20, the last, starts at character 20 x 22 = 440. Seven dark modules are the finder's edge
  // and the 0 is its light separator.
  EXPECT_EQ(fromText.out.substr(20 * 22, 8), "11111110");  // bottom-left finder
  // Offset 13 is the separator left of the finder; columns 14 to 20 are dark and the newline ends
  // row 0.
  EXPECT_EQ(fromText.out.substr(22 - 9, 9), "01111111\n");  // top-right finder
  const std::string file = File("abc.txt", "abc");
  // The same three bytes come from a named file, from standard input asked for with "-", and from
  // standard input when no text is given. All must yield the identical matrix.
  EXPECT_EQ(Encode({"--matrix", "-i", file}).out, fromText.out);
  EXPECT_EQ(Encode({"--matrix", "-i", "-"}, file).out, fromText.out);
  EXPECT_EQ(Encode({"--matrix"}, file).out, fromText.out);
}

TEST_F(CliEncode, VerboseLogLines) {
  const ProcessResult automatic = Encode({"--verbose", "--matrix", "abc"});
  ASSERT_EQ(automatic.status, 0);
  // rfind with position 0 can match only at the start, so this is a prefix test that leaves the
  // chosen mask number open.
  EXPECT_EQ(automatic.err.rfind("Encoding:  Mask type is set to ", 0), 0u) << automatic.err;
  EXPECT_NE(automatic.err.find("\nEncoding:  Version 1\nEncoding:  21 x 21 modules\n"), std::string::npos);
  const ProcessResult forced = Encode({"--verbose", "--mask", "3", "--matrix", "abc"});
  // A forced mask involves no choice, so the mask line is absent and the whole of standard error
  // can be compared.
  EXPECT_EQ(forced.err, "Encoding:  Version 1\nEncoding:  21 x 21 modules\n");
}

TEST_F(CliEncode, RefusedDataExitsWithOne) {
  struct Case {
    std::vector<std::string> args;
    std::string message;
  };
  // The first case is one byte over the 1273 that level H holds. Positions in messages count from
  // 1, so the "a" of "12a" is character 3. The last file is 3 MiB of valid digits, so it is its
  // size that is refused, not its characters.
  const std::vector<Case> cases = {
      {{"-l", "H", "-i", File("big", std::string(1274, 'x'))},
       "qr2d encode: the text is 1274 bytes; at level H one symbol holds at most 1273 bytes in byte mode\n"},
      {{"--mode", "numeric", "12a"},
       "qr2d encode: numeric mode cannot hold \"a\" (character 3 of the text); it holds the digits 0-9 only\n"},
      {{"--mode", "alnum", "lower"},
       "qr2d encode: alphanumeric mode cannot hold \"l\" (character 1 of the text); it holds 0-9, A-Z (capitals), "
       "space and $%*+-./: only\n"},
      {{"-i", File("huge", std::string(3 << 20, '1')), "--mode", "numeric"},
       "qr2d encode: " + dir_ + "/huge holds more than 1 MiB, more than any symbol holds; reading stopped there\n"},
  };
  for (const Case& c : cases) {
    const ProcessResult r = Encode(c.args);
    EXPECT_EQ(r.status, 1) << c.message;
    EXPECT_EQ(r.err, c.message);
    // Nothing may reach standard output on a refusal, or a caller piping it would take a fragment
    // for a result.
    EXPECT_EQ(r.out, "");
  }
  // These four bytes are one emoji in UTF-8, a character GB 2312 does not have.
  const ProcessResult notGb = Encode({"--mode", "chinese", "\xf0\x9f\x98\x80"});
  EXPECT_EQ(notGb.status, 1);
  EXPECT_NE(notGb.err.find("GB 2312"), std::string::npos) << notGb.err;
}

TEST_F(CliEncode, UsageAndFileErrorsExitWithTwo) {
  // This file is named as the output of a run whose input is missing; its content is checked at
  // the end to show that the failed run did not truncate or replace it.
  const std::string existing = File("keep.bmp", "keep");
  struct Case {
    std::vector<std::string> args;
    std::string mentions;
  };
  // The numeric cases sit just outside their ranges: mask 8 where 0 to 7 exist, module sizes 0 and
  // 101, margins -1 and 101. Each message needs only to contain the given fragment, so the wording
  // around it may change.
  const std::vector<Case> cases = {
      {{"-l", "X", "a"}, "-l needs a level: L, M, Q or H, not X"},
      {{"--mask", "8", "a"}, "--mask"},
      {{"--mode", "kana", "a"}, "--mode"},
      {{"-s", "0", "a"}, "-s needs"},
      {{"-s", "101", "a"}, "-s needs"},
      {{"--margin", "101", "a"}, "--margin"},
      {{"--margin=-1", "a"}, "--margin"},
      {{"--margin", "four", "a"}, "--margin"},
      {{"--margin", "101", "-o", dir_ + "/margin.png", "a"}, "--margin"},
      {{"-i", dir_ + "/missing", "-o", existing}, "missing"},
      {{"-i", existing, "text"}, "either"},
      {{"-o", dir_ + "/picture.jpg", "a"}, "picture.jpg"},
      {{"-o", dir_ + "/no/such/dir/x.png", "a"}, "x.png"},
  };
  for (const Case& c : cases) {
    const ProcessResult r = Encode(c.args);
    EXPECT_EQ(r.status, 2) << c.mentions;
    EXPECT_NE(r.err.find(c.mentions), std::string::npos) << r.err;
  }
  std::ifstream kept(existing);
  EXPECT_EQ(std::string(std::istreambuf_iterator<char>(kept), {}), "keep");
}

TEST_F(CliEncode, SavedBitmapSizeFollowsTheModuleSize) {
  // (21 + 8) x moduleSize pixels a side: 116 x 116 at 4, 29 x 29 at 1.
  for (const auto& [moduleSize, bytes] : std::vector<std::pair<std::string, std::uintmax_t>>{{"4", 40422}, {"1", 2606}}) {
    const std::string out = dir_ + "/s" + moduleSize + ".bmp";
    ASSERT_EQ(Encode({"-s", moduleSize, "-o", out, "abc"}).status, 0);
    // The file is a 54-byte header plus rows of 3 bytes a pixel, padded to a multiple of 4. At 4:
    // 116 x 3 = 348 needs no padding, and 348 x 116 + 54 = 40422. At 1: 29 x 3 = 87 is padded to
    // 88, and 88 x 29 + 54 = 2606.
    EXPECT_EQ(fs::file_size(out), bytes) << moduleSize;
  }
  const std::string upper = dir_ + "/UPPER.PNG";
  // The capital extension must select PNG just as the small one does; the file's first eight bytes
  // prove the format.
  ASSERT_EQ(Encode({"-o", upper, "abc"}).status, 0);
  std::ifstream png(upper, std::ios::binary);
  std::string signature(8, '\0');
  png.read(signature.data(), 8);
  EXPECT_EQ(signature, "\x89PNG\r\n\x1a\n");
}

// Side in pixels of a saved picture: BMP and PNG from their headers, SVG from
// its viewBox (in modules); -1 when it cannot be told.
long PictureSide(const std::string& path) {
  std::ifstream f(path, std::ios::binary);
  const std::string bytes(std::istreambuf_iterator<char>(f), {});
  // Going through unsigned char keeps bytes from 0x80 up from turning negative and filling the
  // higher bits when they are combined.
  const auto byte = [&](std::size_t at) { return static_cast<unsigned char>(bytes[at]); };
  if (bytes.size() >= 26 && bytes.compare(0, 2, "BM") == 0) {
    // BMP stores its sizes with the lowest byte first, width at 18 and height at 22, so 26 bytes
    // are enough to read both.
    const long width = byte(18) | byte(19) << 8 | byte(20) << 16 | static_cast<long>(byte(21)) << 24;
    const long height = byte(22) | byte(23) << 8 | byte(24) << 16 | static_cast<long>(byte(25)) << 24;
    return width == height ? width : -1;
  }
  if (bytes.size() >= 24 && bytes.compare(0, 8, "\x89PNG\r\n\x1a\n") == 0) {
    // PNG stores its sizes with the highest byte first, width at 16 and height at 20, the reverse
    // of BMP.
    const long width = static_cast<long>(byte(16)) << 24 | byte(17) << 16 | byte(18) << 8 | byte(19);
    const long height = static_cast<long>(byte(20)) << 24 | byte(21) << 16 | byte(22) << 8 | byte(23);
    return width == height ? width : -1;
  }
  const std::size_t view = bytes.find("viewBox=\"0 0 ");
  if (view == std::string::npos) return -1;
  long w = -1;
  long h = -2;
  if (std::sscanf(bytes.c_str() + view, "viewBox=\"0 0 %ld %ld\"", &w, &h) != 2 || w != h) return -1;
  return w;
}

// ISO/IEC 18004's four modules around the symbol in every picture by default:
// a version-1 symbol at 4 pixels is (21 + 8) x 4 = 116 pixels a side.
TEST_F(CliEncode, DefaultQuietZoneIsFourModulesInEveryPicture) {
  for (const auto& [name, side] : std::vector<std::pair<std::string, long>>{
           {"q.bmp", 116}, {"q.png", 116}, {"q.svg", 29}}) {
    const std::string out = dir_ + "/" + name;
    const ProcessResult r = Encode({"-o", out, "abc"});
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(PictureSide(out), side) << name;
  }
  const std::string svg = dir_ + "/q.svg";
  std::ifstream f(svg);
  const std::string text(std::istreambuf_iterator<char>(f), {});
  // The path starts at 4,4 because the margin shifts the symbol by four modules each way; h7v1h-7z
  // then outlines a bar seven modules wide and one high.
  EXPECT_NE(text.find("d=\"M4,4h7v1h-7z"), std::string::npos) << text;  // the top-left finder's first row
}

// The terminal drawing without its colour settings (ESC [ ... m).
std::string WithoutColours(const std::string& drawn) {
  std::string plain;
  for (std::size_t i = 0; i < drawn.size(); ++i) {
    if (drawn[i] == '\x1b') {
      // i lands on the closing m and the loop's ++i steps past it, so ESC[40mA leaves just A. A
      // sequence with no m ends the drawing there.
      i = drawn.find('m', i);
      if (i == std::string::npos) break;
      continue;
    }
    plain += drawn[i];
  }
  return plain;
}

// --margin N: (21 + 2N) modules a side in every picture and on the terminal.
TEST_F(CliEncode, MarginOptionSetsTheQuietZone) {
  for (const int margin : {0, 1, 4, 20}) {
    const std::string m = std::to_string(margin);
    const long modules = 21 + 2 * margin;
    for (const std::string ext : {".bmp", ".png", ".svg"}) {
      const std::string out = dir_ + "/m" + m + ext;
      const ProcessResult r = Encode({"--margin", m, "-s", "3", "-o", out, "abc"});
      ASSERT_EQ(r.status, 0) << r.err;
      // The SVG viewBox counts modules, so -s does not alter it; the bitmaps take 3 pixels a
      // module. Margin 4 gives 29 for SVG and 87 for the others.
      EXPECT_EQ(PictureSide(out), ext == ".svg" ? modules : 3 * modules) << margin << ext;
    }
    ProcessResult drawn = Encode({"-t", "ANSIUTF8", "--margin", m, "abc"});
    ASSERT_EQ(drawn.status, 0) << drawn.err;
    drawn.out = WithoutColours(drawn.out);
    const std::size_t firstLine = drawn.out.find('\n');
    ASSERT_NE(firstLine, std::string::npos);
    // Characters, not bytes: a blank is one byte, a half block three.
    const long columns = std::count_if(drawn.out.begin(), drawn.out.begin() + static_cast<long>(firstLine),
                                       [](char ch) { return (static_cast<unsigned char>(ch) & 0xC0) != 0x80; });
    // UTF-8 continuation bytes have the form 10xxxxxx and are left out of the count, so each
    // character counts once.
    EXPECT_EQ(columns, modules) << margin;
    // One text line covers two module rows. With margin 1 the first line already pairs a light row
    // with the symbol's top row, so it is not blank.
    if (margin >= 2) {  // the quiet zone's top two rows: light over light, blanks on white
      EXPECT_EQ(drawn.out.substr(0, firstLine), std::string(modules, ' ')) << margin;
    }
    // The side is odd for every margin, so the last line carries a single row and the division
    // rounds up: 29 rows make 15 lines, 21 make 11.
    EXPECT_EQ(std::count(drawn.out.begin(), drawn.out.end(), '\n'), (modules + 1) / 2) << margin;
  }
  // Without a quiet zone the first text line holds the finder's first two
  // rows: dark over dark is a full block, dark over light an upper half block.
  const std::string bare = WithoutColours(Encode({"-t", "ANSIUTF8", "--margin", "0", "abc"}).out);
  const std::string full = "\u2588", upper = "\u2580";
  // Finder rows 1111111 and 1000001 give full blocks at both ends and five upper halves between.
  // The length is counted in bytes, 7 x 3 = 21, because substr works on bytes.
  EXPECT_EQ(bare.substr(0, 2 * full.size() + 5 * upper.size()), full + upper + upper + upper + upper + upper + full);
  // The matrix digits have no margin whatever --margin says.
  EXPECT_EQ(Encode({"--margin", "20", "--matrix", "abc"}).out, Encode({"--matrix", "abc"}).out);
}

TEST_F(CliEncode, HelpNamesTheMarginOption) {
  const ProcessResult r = Encode({"--help"});
  EXPECT_EQ(r.status, 0);
  EXPECT_NE(r.out.find("--margin"), std::string::npos) << r.out;
  EXPECT_NE(r.out.find("0..100"), std::string::npos) << r.out;
  EXPECT_NE(r.out.find("default 4"), std::string::npos) << r.out;
}

TEST_F(CliEncode, TerminalDrawingHasTheQuietZone) {
  ProcessResult r = Encode({"-t", "ANSIUTF8", "abc"});  // what a terminal is shown
  ASSERT_EQ(r.status, 0);
  // The colour sequences must go first, as their bytes would shift the 30-character comparison
  // below.
  r.out = WithoutColours(r.out);
  // 21 modules + 8 of quiet zone: 29 columns, 15 lines of half blocks.
  EXPECT_EQ(r.out.substr(0, 30), std::string(29, ' ') + "\n");
  EXPECT_EQ(std::count(r.out.begin(), r.out.end(), '\n'), 15);
}

}  // namespace
