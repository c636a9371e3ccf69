// SPDX-License-Identifier: Apache-2.0
// Every data mode and ECI qr2d encode writes, read back to the exact text by
// zxing-cpp (ZXingReader), by ZBar (zbarimg) where it reads the mode, and by
// qr2d decode; structured-append parts joined by each; and the automatic
// segmentation never giving a larger symbol than qrencode's for the same text.
#include <gtest/gtest.h>
#include <stdlib.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "support/process.h"
#include "text/charset.h"

using namespace qr2d::engine;

namespace {

namespace fs = std::filesystem;

// The text ZXingReader printed for its first symbol, and the lines it gave.
struct ZxingRead {
  // Set when the first quoted Text line is taken; later symbols in the same picture then leave the
  // text alone.
  bool found = false;
  std::string text;
  std::string identifier;
  std::string append;  // its "Structured Append" line, if any
};

// Goes through the report line by line and keeps the first match of each kind. The exit status is
// not looked at: when nothing was read the text stays empty, and the caller's comparison fails.
ZxingRead ReadZxing(const std::string& picture) {
  const ProcessResult r = RunProcess({"ZXingReader", picture});
  ZxingRead z;
  std::istringstream lines(r.out);
  for (std::string line; std::getline(lines, line);) {
    // rfind with position 0 can match only at the start of the line, so this is a prefix test.
    if (line.rfind("Text:", 0) == 0 && !z.found) {
      // Taking the first and the last quote keeps quotes inside the text itself. For "abc" in
      // quotes, close is open + 4 and the length comes to 3. A lone quote gives close equal to
      // open and is rejected.
      const std::size_t open = line.find('"');
      const std::size_t close = line.rfind('"');
      if (open != std::string::npos && close > open) z.text = line.substr(open + 1, close - open - 1), z.found = true;
    }
    if (line.rfind("Identifier:", 0) == 0 && z.identifier.empty()) z.identifier = line.substr(line.find(']'));
    if (line.rfind("Structured Append:", 0) == 0 && z.append.empty()) z.append = line;
  }
  return z;
}

// zbarimg's text (converted to UTF-8 as it does), without the final newline.
std::string ReadZbar(const std::string& picture) {
  // Unlike the byte-exact tests, this leaves out -Sbinary, because the result is compared with
  // UTF-8 text.
  const ProcessResult r = RunProcess({"zbarimg", "--raw", "-q", picture});
  std::string out = r.out;
  if (!out.empty() && out.back() == '\n') out.pop_back();
  // The marker keeps a failed read apart from a symbol whose text is empty.
  return r.status == 0 ? out : std::string("<nothing>");
}

// Gives each test a directory of its own, made in SetUp and removed in TearDown, so fixed names
// such as input.txt cannot clash between tests.
class ModesInterop : public testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(HaveProgram(QR2D_PROGRAM));
    // A missing reader skips the test, while a missing qr2d above fails it.
    if (!HaveProgram("ZXingReader") || !HaveProgram("zbarimg"))
      GTEST_SKIP() << "ZXingReader or zbarimg is missing (./dev installs zxing-cpp-tools and zbar-tools)";
    std::string dir = (fs::temp_directory_path() / "qr2d-modes-XXXXXX").string();
    ASSERT_NE(mkdtemp(dir.data()), nullptr);
    // Assigned only after mkdtemp succeeded. On a skip or failure dir_ stays empty, and TearDown
    // then removes nothing.
    dir_ = dir;
  }
  void TearDown() override {
    std::error_code ignored;
    if (!dir_.empty()) fs::remove_all(dir_, ignored);
  }
  std::string Path(const std::string& name) const { return dir_ + "/" + name; }
  // Every call overwrites the same file, so an earlier input is gone once the next is written.
  // That works because Qr2d waits for the program to finish before the caller moves on.
  std::string Input(const std::string& text) const {
    const std::string path = Path("input.txt");
    std::ofstream(path, std::ios::binary) << text;
    return path;
  }
  // Takes the list by value, so putting the program name in front leaves the caller's arguments
  // unchanged.
  ProcessResult Qr2d(std::vector<std::string> args) {
    args.insert(args.begin(), QR2D_PROGRAM);
    return RunProcess(args);
  }
  std::string dir_;
};

// The version qr2d encode -v reported, or 0.
int ReportedVersion(const std::string& log) {
  const std::size_t at = log.find("Encoding:  Version ");
  // 19 is the length of the searched text, two spaces after the colon included, so atoi starts at
  // the first digit and stops at the end of the number.
  return at == std::string::npos ? 0 : std::atoi(log.c_str() + at + 19);
}

struct ModeCase {
  std::string name;
  std::vector<std::string> options;
  // Both the input given to qr2d and the text each reader must return, in UTF-8 whatever the ECI.
  std::string text;
  bool zbar = true;  // ZBar reads it: not the Chinese mode, nor the ECIs of
                     // Windows code pages, UTF-16, GB18030 and EUC-KR
  int version = 0;   // when set, the version qr2d must choose
};

// Rows without options leave the choice of modes to qr2d. The first pins the version: in numeric
// mode 300 digits take 4 + 10 + 1000 = 1014 bits, or 127 bytes, which is too much for the 124 data
// codewords of version 7 at level M but fits the 154 of version 8.
std::vector<ModeCase> ModeCases() {
  return {
      {"auto, 300 digits", {}, std::string(300, '7'), true, 8},
      {"auto, alphanumeric then digits then bytes", {}, "ABCDEF0123456789012345678901234567890abc"},
      {"auto, URL", {}, "https://example.org/path?q=1&lang=en"},
      {"auto, Japanese (Kanji)", {}, "今度のバージョンでは文章の暗号化ができます"},
      {"auto, Japanese and digits", {}, "価格: 1234567890円 (税込)"},
      {"auto, Chinese (GB 2312 only: the Chinese mode)", {}, "条码二维码汉字模式", false},
      {"auto, accented Latin", {}, "Grüße aus Köln – café"},
      // Kanji beside non-ASCII bytes would make ZBar read the bytes as Shift JIS.
      {"auto, Japanese with accented Latin", {}, "日本語の説明 café crème ünïcödé"},
      {"auto, Japanese with Greek and a check mark", {}, "東京タワー → Ελληνικά ✓ done"},
      {"auto, Cyrillic (no Kanji for its Shift JIS row)", {}, "Привет мир, это тест кириллицы"},
      {"auto, Japanese with a Chinese-only character", {}, "日本の条码と二维码", false},
      {"--mode byte, UTF-8", {"--mode", "byte"}, "byte mode: caf\xC3\xA9 中文"},
      {"--mode numeric", {"--mode", "numeric"}, "0123456789"},
      {"--mode alnum", {"-t", "alnum"}, "AC-42 $%*+-./:"},
      {"--mode kanji", {"--mode", "kanji"}, "漢字モード"},
      {"--mode chinese", {"--mode", "chinese"}, "中文字符", false},
      {"--eci utf-8", {"--eci", "utf-8"}, "Grüße, 世界 ✓"},
      {"--eci iso-8859-1", {"--eci", "iso-8859-1"}, "Olá, señor"},
      {"--eci iso-8859-5", {"--eci", "iso-8859-5"}, "Привет, мир"},
      {"--eci iso-8859-7", {"--eci", "iso-8859-7"}, "Καλημέρα"},
      {"--eci shift_jis", {"--eci", "shift_jis"}, "ｶﾞｲﾄﾞ 日本"},
      {"--eci windows-1251", {"--eci", "windows-1251"}, "Здравствуйте", false},
      {"--eci windows-1252", {"--eci", "windows-1252"}, "€uro – “quoted”", false},
      {"--eci utf-16be", {"--eci", "utf-16be"}, "水と火", false},
      {"--eci us-ascii", {"--eci", "us-ascii"}, "plain ASCII 123"},
      {"--eci big5", {"--eci", "big5"}, "中文字"},
      {"--eci gb18030", {"--eci", "gb18030"}, "条码", false},
      {"--eci euc-kr", {"--eci", "euc-kr"}, "한국어", false},
  };
}

TEST_F(ModesInterop, EveryModeAndEciReadsBack) {
  int row = 0;
  std::printf("| case | version | zxing-cpp | ZBar | qr2d |\n|---|---|---|---|---|\n");
  for (const ModeCase& c : ModeCases()) {
    SCOPED_TRACE(c.name);
    // The running number gives each case its own picture, so the pictures of earlier cases are not
    // overwritten.
    const std::string picture = Path("mode" + std::to_string(row++) + ".png");
    std::vector<std::string> args = {"encode", "--verbose", "-i", Input(c.text), "-o", picture};
    args.insert(args.end(), c.options.begin(), c.options.end());
    const ProcessResult enc = Qr2d(args);
    // A failed assertion ends the whole test, so the cases after it are not tried; the EXPECT
    // checks below let the loop go on.
    ASSERT_EQ(enc.status, 0) << enc.err;
    const int version = ReportedVersion(enc.err);
    if (c.version != 0) EXPECT_EQ(version, c.version);
    const ZxingRead zxing = ReadZxing(picture);
    // ZBar runs on every case so that the table shows what it made of each, but its answer is
    // checked only where the case says it reads the mode.
    const std::string zbar = ReadZbar(picture);
    ProcessResult ours = Qr2d({"decode", picture});
    // qr2d decode ends its output with a newline. Only that one character is dropped, so any other
    // extra output still fails the comparison.
    if (!ours.out.empty()) ours.out.pop_back();
    EXPECT_EQ(zxing.text, c.text) << "ZXingReader";
    if (c.zbar) EXPECT_EQ(zbar, c.text) << "zbarimg";
    EXPECT_EQ(ours.out, c.text) << "qr2d decode";
    auto mark = [&](bool ok) { return ok ? "reads" : "no"; };
    std::printf("| %s | %d | %s | %s | %s |\n", c.name.c_str(), version, mark(zxing.text == c.text),
                mark(zbar == c.text), mark(ours.out == c.text));
  }
}

// One 24-bit BMP picture of several matrices side by side, 4 pixels a
// module, each with a quiet zone of 4 modules.
std::string PartsPicture(const std::string& path, const std::vector<std::vector<std::string>>& symbols) {
  constexpr int kScale = 4;
  constexpr int kQuiet = 4;
  int width = 0, height = 0;
  for (const auto& rows : symbols) {
    // The quiet zone counts on both sides: a version 1 symbol of 21 modules takes (21 + 8) * 4 =
    // 116 pixels.
    const int side = (static_cast<int>(rows.size()) + 2 * kQuiet) * kScale;
    width += side;
    height = std::max(height, side);
  }
  // BMP rows are padded to a multiple of four bytes: a width of 117 pixels needs 351 bytes and
  // gets 352.
  const int stride = (3 * width + 3) / 4 * 4;
  // Starting all white leaves only the dark modules to draw; quiet zones, padding and the space
  // beside smaller symbols are then already right.
  std::vector<unsigned char> pixels(static_cast<std::size_t>(stride) * height, 255);
  int left = 0;
  for (const auto& rows : symbols) {
    const int n = static_cast<int>(rows.size());
    for (int y = 0; y < n * kScale; ++y)
      for (int x = 0; x < n * kScale; ++x)
        if (rows[y / kScale][x / kScale] == '1') {
          // With a positive height BMP stores the lowest row first. In a picture 116 pixels high,
          // the symbol's top line, y = 0, goes to row 116 - 1 - 16 = 99.
          const int row = height - 1 - (kQuiet * kScale + y);  // bottom row first
          const std::size_t at = static_cast<std::size_t>(row) * stride + 3 * (left + kQuiet * kScale + x);
          pixels[at] = pixels[at + 1] = pixels[at + 2] = 0;
        }
    // Moves on by the full side, so neighbouring symbols are eight light modules apart, one quiet
    // zone from each.
    left += (n + 2 * kQuiet) * kScale;
  }
  // BMP fields are little-endian. Writing the lowest byte first by shifts gives the same file
  // whatever the byte order of the machine.
  auto le = [](std::ofstream& f, std::uint32_t v, int bytes) {
    for (int i = 0; i < bytes; ++i) f.put(static_cast<char>(v >> (8 * i)));
  };
  std::ofstream f(path, std::ios::binary);
  f << "BM";
  // The pixels follow a 14-byte file header and a 40-byte info header, which makes 54. The same 54
  // is written below as the offset of the pixel data.
  le(f, 54 + static_cast<std::uint32_t>(pixels.size()), 4);
  le(f, 0, 4);
  le(f, 54, 4);
  le(f, 40, 4);
  le(f, static_cast<std::uint32_t>(width), 4);
  le(f, static_cast<std::uint32_t>(height), 4);
  le(f, 1, 2);
  le(f, 24, 2);
  // The last 24 bytes of the info header: no compression, and zero for the image size, both
  // resolutions and both palette counts.
  for (int i = 0; i < 6; ++i) le(f, 0, 4);
  f.write(reinterpret_cast<const char*>(pixels.data()), static_cast<std::streamsize>(pixels.size()));
  return path;
}

TEST_F(ModesInterop, StructuredAppendPartsJoin) {
  const std::string message = "Structured append from qr2d: one message, 0123456789, 日本語 and ABCDEFG in several parts.";
  for (const int parts : {2, 3, 5}) {
    SCOPED_TRACE(parts);
    const std::string stem = Path("parts" + std::to_string(parts));
    const ProcessResult enc = Qr2d({"encode", "--parts", std::to_string(parts), "-i", Input(message), "-o", stem + ".png"});
    ASSERT_EQ(enc.status, 0) << enc.err;
    // zxing-cpp reads each part with its header; the parts' texts end to end
    // are the message.
    std::string zxingJoined;
    std::vector<std::string> files;
    for (int i = 1; i <= parts; ++i) {
      // qr2d puts the part number before the extension, counting from 1: three parts give
      // parts3-1.png to parts3-3.png.
      const std::string file = stem + "-" + std::to_string(i) + ".png";
      ASSERT_TRUE(fs::exists(file)) << file;
      files.insert(files.begin(), file);  // handed to qr2d in reverse order
      const ZxingRead z = ReadZxing(file);
      // Checks the part's own position as well as the total, so parts written under each other's
      // names would fail here.
      EXPECT_NE(z.append.find("symbol " + std::to_string(i) + " of " + std::to_string(parts)), std::string::npos)
          << z.append;
      zxingJoined += z.text;
    }
    EXPECT_EQ(zxingJoined, message) << "ZXingReader, part by part";
    // Given backwards, the files join to the message only if qr2d orders them by their headers and
    // not by their place on the command line.
    std::vector<std::string> decode = {"decode"};
    decode.insert(decode.end(), files.begin(), files.end());
    const ProcessResult ours = Qr2d(decode);
    EXPECT_EQ(ours.status, 0) << ours.err;
    EXPECT_EQ(ours.out, message + "\n") << "qr2d decode, parts in reverse order";

    // ZBar joins parts only within one picture; so does qr2d decode.
    const ProcessResult matrices =
        Qr2d({"encode", "--parts", std::to_string(parts), "--matrix", "-i", Input(message)});
    ASSERT_EQ(matrices.status, 0);
    // Starts with one empty symbol, and each blank line opens another. Blank lines may therefore
    // only separate the matrices: one after the last would add an empty symbol and fail the count
    // below.
    std::vector<std::vector<std::string>> symbols(1);
    std::istringstream lines(matrices.out);
    for (std::string line; std::getline(lines, line);) {
      if (line.empty()) symbols.emplace_back();
      else symbols.back().push_back(line);
    }
    ASSERT_EQ(symbols.size(), static_cast<std::size_t>(parts));
    const std::string together = PartsPicture(Path("together.bmp"), symbols);
    EXPECT_EQ(ReadZbar(together), message) << "zbarimg, every part in one picture";
    const ProcessResult oneFile = Qr2d({"decode", together});
    EXPECT_EQ(oneFile.out, message + "\n") << "qr2d decode, every part in one picture";
  }
}

// The version of qrencode's symbol for a text at a level, or 0.
int QrencodeVersion(const std::string& bytes, const std::string& level, bool kanji, const std::string& inputPath) {
  // The bytes go through a file of their own, so binary data never has to pass as a command line
  // argument.
  std::ofstream(inputPath, std::ios::binary) << bytes;
  // A margin of 0 leaves only the symbol's rows in the ASCII output, which the count of lines
  // below relies on.
  std::vector<std::string> argv = {"qrencode", "-l", level, "-t", "ASCII", "-m", "0", "-r", inputPath, "-o", "-"};
  if (kanji) argv.push_back("-k");
  const ProcessResult r = RunProcess(argv);
  // Covers a program that could not be started too, whose status is -1.
  if (r.status != 0) return 0;
  const std::size_t rows = static_cast<std::size_t>(std::count(r.out.begin(), r.out.end(), '\n'));
  // A symbol has 17 + 4 * version rows: 21 rows give version 1 and 177 give version 40.
  return static_cast<int>((rows - 17) / 4);
}

TEST_F(ModesInterop, AutomaticSymbolsNeverLargerThanQrencodes) {
  if (!HaveProgram("qrencode")) GTEST_SKIP() << "qrencode is not installed (./dev installs it)";
  // The numbers in the text run from 1000000 to 1308841, seven digits each. The binary input steps
  // through the values 1 to 255 and, as 151 and 255 share no factor, meets all of them before it
  // repeats.
  std::string digitsInText, binary;
  for (int i = 0; i < 40; ++i) digitsInText += "item " + std::to_string(1000000 + i * 7919) + "; ";
  // No zero byte: qrencode takes its input as a C string.
  for (int i = 0; i < 300; ++i) binary += static_cast<char>(1 + (i * 151 + 7) % 255);
  const std::pair<const char*, std::string> inputs[] = {
      {"all digits", std::string(300, '7')},
      {"digits inside text", digitsInText},
      {"alphanumeric runs", "HELLO WORLD 0123456789 ABC-DEF/GHI:JKL $%*+ MORE TEXT 42"},
      {"URL", "https://www.example.com/products/index.html?id=123456&ref=ABCDEF"},
      {"Japanese", "東京都千代田区丸の内一丁目、今度のバージョンでは文章の暗号化ができます。"},
      {"Chinese", "我们的产品质量第一，欢迎光临北京市朝阳区"},
      {"mixed", "Order 20240517-0042: 3 x 日本茶 @ 1200円, ship to ABC CORP."},
      {"binary", binary},
  };
  std::printf("| input | level | qr2d auto | qrencode | qrencode -k |\n|---|---|---|---|---|\n");
  for (const auto& [name, text] : inputs) {
    for (const std::string level : {"L", "M", "Q", "H"}) {
      SCOPED_TRACE(std::string(name) + " at " + level);
      // With --matrix the symbol goes to standard output and no picture is written; the version is
      // read from the log on standard error.
      const ProcessResult enc = Qr2d({"encode", "--verbose", "--matrix", "-l", level, "-i", Input(text)});
      ASSERT_EQ(enc.status, 0) << enc.err;
      const int ours = ReportedVersion(enc.err);
      const int plain = QrencodeVersion(text, level, false, Path("peer.in"));
      // qrencode's -k looks for Kanji in Shift JIS input, so the text is converted first.
      const auto sjis = ConvertCharset("UTF-8", "SHIFT_JIS", text);
      // A text with no Shift JIS form gets 0, which skips the second comparison and prints a dash
      // in the table.
      const int kanji = sjis ? QrencodeVersion(*sjis, level, true, Path("peer.in")) : 0;
      // A 0 means that qrencode failed, and the comparison below would then blame qr2d for it.
      ASSERT_GT(plain, 0);
      EXPECT_LE(ours, plain) << "qrencode";
      if (kanji > 0) EXPECT_LE(ours, kanji) << "qrencode -k";
      std::printf("| %s | %s | %d | %d | %s |\n", name, level.c_str(), ours, plain,
                  kanji > 0 ? std::to_string(kanji).c_str() : "-");
    }
  }
}

}  // namespace
