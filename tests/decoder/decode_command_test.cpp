// SPDX-License-Identifier: Apache-2.0
// qr2d decode: module matrices and pictures, the three output forms, the
// messages and the exit statuses.
#include <gtest/gtest.h>

#include <filesystem>
#include <sstream>
#include <vector>

#include <nlohmann/json.hpp>

#include "engine/encoder.h"
#include "image/bmp_file.h"
#include "image/dib_image.h"
#include "image/png_file.h"
#include "support/peer_tools.h"
#include "support/symbol_fixture.h"

using namespace qr2d::engine;

namespace {

// Runs the decode command of the qr2d program as a separate process and checks its output,
// messages and exit status. Symbols are mostly made in process, then written as lines of 0 and 1
// by MatrixText or drawn into a bitmap by PictureFile, and the fixture's Decode passes them on as
// a file or as standard input. The program's path is set when the tests are compiled; without it
// Qr2d returns an empty string and SetUp skips the fixture's tests.
std::string Qr2d() {
#ifdef QR2D_PROGRAM
  return QR2D_PROGRAM;
#else
  return std::string();
#endif
}

// One byte a module, row after row, nonzero for dark. Readers index it as row * size + column, so
// matrix must hold size * size entries.
struct Symbol {
  Bytes matrix;
  int size = 0;
};

// The defaults are a byte segment at level M. A refused encoding is recorded as a failure, but the
// function still returns, so the calling test runs on.
Symbol Encode(const std::string& data, int codingType = 4, int level = 1) {
  Symbol s;
  QrSymbolInfo info;
  info.ecLevel = level;
  info.mask = kQrMaskAuto;
  info.codingType = codingType;
  // The encoder reports the side only afterwards, so the buffer starts at the largest size.
  s.matrix.assign(kQrMaxModules, 0);
  EXPECT_EQ(QrEncoding(info, Bytes(data.begin(), data.end()), s.matrix, s.size), QR_OK);
  // Cuts the buffer to the modules in use: a side of 21 leaves 441.
  s.matrix.resize(static_cast<std::size_t>(s.size) * s.size);
  return s;
}

// Each row ends in a newline, so a side of 21 gives 21 * 22 = 462 characters. Tests below that cut
// or alter the text count on this layout.
std::string MatrixText(const Symbol& s) {
  std::string text;
  for (int r = 0; r < s.size; ++r) {
    for (int c = 0; c < s.size; ++c) text += s.matrix[r * s.size + c] ? '1' : '0';
    text += '\n';
  }
  return text;
}

std::string MatrixFile(const std::string& text) {
  const std::string path = TempPath("matrix.txt");
  WriteFile(path, text);
  return path;
}

// Axis-aligned picture of symbols side by side: 4 pixels per module and a
// 4-module quiet zone around each.
std::string PictureFile(const std::vector<Symbol>& symbols) {
  constexpr int kScale = 4;
  constexpr int kQuiet = 4;
  int width = 0, height = 0;
  // A side of 21 takes (21 + 8) * 4 = 116 pixels. Widths add up, while the height is that of the
  // largest symbol.
  for (const Symbol& s : symbols) width += (s.size + 2 * kQuiet) * kScale, height = std::max(height, (s.size + 2 * kQuiet) * kScale);
  DibImage image;
  EXPECT_TRUE(CreateDibImage(image, width, height));
  const std::span<std::uint8_t> pixels = image.Pixels();
  // The loops below write only each symbol's own square, so the area under a smaller symbol needs
  // its white from here.
  std::fill(pixels.begin(), pixels.end(), std::uint8_t{255});
  int left = 0;
  for (const Symbol& s : symbols) {
    const int side = (s.size + 2 * kQuiet) * kScale;
    for (int y = 0; y < side; ++y)
      for (int x = 0; x < side; ++x) {
        // Pixel 0 gives module -4 and pixel 16 gives module 0; modules below 0 or from size on are
        // quiet zone.
        const int r = y / kScale - kQuiet;
        const int c = x / kScale - kQuiet;
        const bool dark = r >= 0 && c >= 0 && r < s.size && c < s.size && s.matrix[r * s.size + c];
        // No row padding is reckoned with: every side is a multiple of 4 pixels, so 3 * width is a
        // multiple of 4 bytes, the alignment of bitmap rows. A width of 116 gives 348. Another
        // scale would have to keep this true.
        const std::size_t at = 3 * (static_cast<std::size_t>(height - 1 - y) * width + left + x);  // bottom row first
        pixels[at] = pixels[at + 1] = pixels[at + 2] = dark ? 0 : 255;
      }
    left += side;
  }
  const std::string path = TempPath("symbol.bmp");
  EXPECT_TRUE(WriteBmpFile(path, image));
  return path;
}

// Naming the vector type makes the call choose the overload above instead of this one again.
std::string PictureFile(const Symbol& s) { return PictureFile(std::vector<Symbol>{s}); }

class DecodeCommand : public testing::Test {
 protected:
  // A skip in SetUp keeps the test body from running, so the tests can use Qr2d() without checking
  // it for an empty path.
  void SetUp() override {
    if (Qr2d().empty()) GTEST_SKIP() << "qr2d is not part of this build";
  }
  // The arguments go to the command line as they stand, so callers quote paths themselves. The
  // input becomes standard input, which the command reads where a file is named "-".
  RunResult Decode(const std::string& args, const std::string& input = "") {
    return RunCommand(ShellQuote(Qr2d()) + " decode " + args, input);
  }
};

// Text output ends in a newline that is not part of the payload.
TEST_F(DecodeCommand, MatrixToText) {
  const std::string file = MatrixFile(MatrixText(Encode("Hello, matrix")));
  const RunResult r = Decode("--matrix " + ShellQuote(file));
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(r.out, "Hello, matrix\n");
  EXPECT_EQ(r.err, "");
}

TEST_F(DecodeCommand, MatrixFromStandardInputWithBlankLinesAndCarriageReturns) {
  std::string text = "\n";
  // Each row end becomes a carriage return, a newline and a blank line, and one blank line comes
  // before the first row; none of them may count as a row.
  for (char c : MatrixText(Encode("stdin"))) text += c == '\n' ? std::string("\r\n\n") : std::string(1, c);
  const RunResult r = Decode("--matrix -", text);
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(r.out, "stdin\n");
}

TEST_F(DecodeCommand, MatrixToJson) {
  // GB 2312 B0A1 D6D0 as a Chinese segment at level Q.
  const std::string file = MatrixFile(MatrixText(Encode("\xB0\xA1\xD6\xD0", 13, 2)));
  const RunResult r = Decode("--json --matrix " + ShellQuote(file));
  ASSERT_EQ(r.status, 0) << r.err;
  const auto j = nlohmann::json::parse(r.out);
  EXPECT_EQ(j["file"], file);
  EXPECT_EQ(j["ok"], true);
  // The text is converted to UTF-8, while bytes_hex keeps the four encoded bytes. They form two
  // characters, hence the count of 2 below.
  EXPECT_EQ(j["text"], "\xE5\x95\x8A\xE4\xB8\xAD");
  EXPECT_EQ(j["bytes_hex"], "b0a1d6d0");
  EXPECT_EQ(j["version"], 1);
  EXPECT_EQ(j["level"], "Q");
  // The encoder chooses the mask itself, so its exact value is not fixed here.
  EXPECT_GE(j["mask"], 0);
  EXPECT_EQ(j["corrected"], 0);
  EXPECT_EQ(j["segments"], nlohmann::json::parse(R"([{"mode":"chinese","count":2}])"));
  // The parsed object does not keep the order of its fields, so this looks at the raw output.
  EXPECT_EQ(r.out.find("{\"file\":"), 0u) << "fields in their usual order";
}

TEST_F(DecodeCommand, MatricesOfEveryKindOfTheFamily) {
  // qr2d encode --matrix writes each kind; decode tells them apart by shape.
  struct Case {
    const char* encode;
    const char* symbology;
    const char* versionName;
    int version;
  };
  // For rMQR the version is a running number, 1 for R7x43 and 32 for R17x139, so only the
  // symbology and version name tell it from a QR Code version.
  const Case cases[] = {
      {"-v 2 -l H", "QRCode", "2", 2},
      {"-M -v 1", "MicroQRCode", "M1", 1},
      {"-M -v 3 -l M", "MicroQRCode", "M3", 3},
      {"-M -v 4 -l Q", "MicroQRCode", "M4", 4},
      {"--rmqr -v R7x43", "rMQRCode", "R7x43", 1},
      {"--rmqr -v R17x139 -l H", "rMQRCode", "R17x139", 32},
  };
  for (const Case& c : cases) {
    // The payload has to fit the smallest kind: M1 takes digits only, and five at most.
    const RunResult matrix = RunCommand(ShellQuote(Qr2d()) + " encode --matrix " + c.encode + " 12345");
    ASSERT_EQ(matrix.status, 0) << c.encode << ": " << matrix.err;
    const RunResult r = Decode("--json --matrix -", matrix.out);
    ASSERT_EQ(r.status, 0) << c.encode << ": " << r.err;
    const auto j = nlohmann::json::parse(r.out);
    EXPECT_EQ(j["text"], "12345") << c.encode;
    EXPECT_EQ(j["symbology"], c.symbology) << c.encode;
    EXPECT_EQ(j["version"], c.version) << c.encode;
    EXPECT_EQ(j["version_name"], c.versionName) << c.encode;
  }
}

TEST_F(DecodeCommand, RawWritesTheBytesAsTheyAre) {
  // The explicit length keeps the leading zero byte, at which a plain C string would end.
  const std::string data("\x00\xFF\x80 bytes\n\r", 10);
  const RunResult r = Decode("--raw --matrix " + ShellQuote(MatrixFile(MatrixText(Encode(data)))));
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(r.out, data);
  const RunResult text = Decode("--matrix " + ShellQuote(MatrixFile(MatrixText(Encode(std::string("a\0b", 3))))));
  EXPECT_EQ(text.out, std::string("a\0b\n", 4)) << "zero bytes are text too";
}

TEST_F(DecodeCommand, SymbolThatDoesNotDecode) {
  Symbol s = Encode("lost");
  // The format information carries the level and the mask, so without it the remaining modules
  // cannot be interpreted.
  SpoilFormatInformation(s.matrix, s.size);
  const std::string file = MatrixFile(MatrixText(s));
  RunResult r = Decode("--matrix " + ShellQuote(file));
  EXPECT_EQ(r.status, 1);
  EXPECT_EQ(r.out, "");
  EXPECT_EQ(r.err, file + ": The QR code is too damaged to read\n");

  r = Decode("--verbose --matrix " + ShellQuote(file));
  EXPECT_EQ(r.status, 1);
  EXPECT_EQ(r.err, file + ": The QR code is too damaged to read (code 0x80000005)\n");

  // With --json the failure becomes a record on standard output, and the exit status stays 1.
  r = Decode("--json --matrix " + ShellQuote(file));
  EXPECT_EQ(r.status, 1);
  EXPECT_EQ(nlohmann::json::parse(r.out), nlohmann::json({{"file", file},
                                                          {"ok", false},
                                                          {"code", "0x80000005"},
                                                          {"message", "The QR code is too damaged to read"}}));
}

TEST_F(DecodeCommand, MalformedMatricesAreUsageErrors) {
  const std::string good = MatrixText(Encode("x"));
  std::string ragged = good;
  // Takes the last module off the first row, leaving 20 among rows of 21.
  ragged.erase(ragged.find('\n') - 1, 1);
  std::string letter = good;
  letter[3] = 'x';
  std::string spaced = good;
  spaced.insert(good.find('\n'), " ");
  // The good matrix is version 1, so a line is 21 digits and a newline; dropping 22 characters
  // removes exactly the last row.
  const std::string cases[] = {
      "",                                            // nothing
      ragged,                                        // one short line
      letter,                                        // not a digit
      spaced,                                        // trailing blank
      good.substr(0, good.size() - 22),              // 20 rows of 21
      std::string(22, '0').append("\n").append(std::string(22 * 23, '0')),  // not square either
      std::string(7, '0').append("\n").append(std::string(7 * 44, '0')),     // 8 rows of 7: no rMQR either
  };
  for (const std::string& text : cases) {
    const RunResult r = Decode("--matrix -", text);
    EXPECT_EQ(r.status, 2) << text;
    EXPECT_EQ(r.out, "");
    // Standard input is named "-" in messages, as it was on the command line.
    EXPECT_NE(r.err.find("qr2d decode: -: "), std::string::npos) << r.err;
  }
  // Well formed and square, so only the size can be refused: QR Code sides go 21, 25, 29 and so
  // on, and Micro QR Code ends at 17.
  std::string square22;
  for (int i = 0; i < 22; ++i) square22 += std::string(22, '1') + "\n";
  EXPECT_EQ(Decode("--matrix -", square22).status, 2) << "22 is no symbol size";
}

TEST_F(DecodeCommand, ExitStatusIsTheWorstOfTheFiles) {
  const std::string good = MatrixFile(MatrixText(Encode("good")));
  // An all-light square of 21 rows is a well-formed matrix, so it fails in decoding with status 1,
  // not as a usage error with 2. Both files ask for the same base name, so the test relies on
  // TempPath giving a new path at each call.
  const std::string bad = MatrixFile(std::string(21, '0').append("\n").append([] {
    std::string rows;
    for (int i = 1; i < 21; ++i) rows += std::string(21, '0') + "\n";
    return rows;
  }()));
  const std::string missing = TempPath("missing");

  RunResult r = Decode("--matrix " + ShellQuote(good) + " " + ShellQuote(bad));
  EXPECT_EQ(r.status, 1);
  EXPECT_EQ(r.out, good + ": good\n");  // several files: each line names its own
  EXPECT_NE(r.err.find(bad + ": The QR code"), std::string::npos) << r.err;

  // The missing file comes first to show that the files after it are still read, and that a later
  // success does not lower the status.
  r = Decode("--matrix " + ShellQuote(missing) + " " + ShellQuote(good));
  EXPECT_EQ(r.status, 3);  // a missing file
  EXPECT_EQ(r.out, good + ": good\n");
  EXPECT_EQ(r.err, missing + ": no such file\n");

  for (const std::string mode : {"--matrix ", ""}) {  // a folder is no file to read
    r = Decode(mode + ShellQuote(testing::TempDir()));
    EXPECT_EQ(r.status, 4) << mode << r.err;
  }
}

TEST_F(DecodeCommand, UsageErrors) {
  const std::string good = ShellQuote(MatrixFile(MatrixText(Encode("u"))));
  // In turn: no file at all, two files with --raw, two output forms at once, and an unknown
  // option.
  for (const std::string& args : {std::string("--matrix"), "--raw --matrix " + good + " " + good,
                                  "--raw --json --matrix " + good, "--bogus " + good}) {
    const RunResult r = Decode(args);
    EXPECT_EQ(r.status, 2) << args;
    EXPECT_EQ(r.out, "") << args;
  }
}

TEST_F(DecodeCommand, Pictures) {
  const std::string text = "Picture road 0123456789";
  const std::string bmp = PictureFile(Encode(text, 4, 1));
  RunResult r = Decode(ShellQuote(bmp));
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(r.out, text + "\n");

  // Standard input has no file name, so the picture's format has to be told from its content. Raw
  // output adds no newline.
  r = Decode("--raw -", ReadFile(bmp));
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(r.out, text);

  // All modules light gives a plain white picture: readable, but with nothing to find, hence
  // status 1.
  Symbol blank;
  blank.size = 21;
  blank.matrix.assign(21 * 21, 0);
  const std::string empty = PictureFile(blank);
  r = Decode(ShellQuote(empty));
  EXPECT_EQ(r.status, 1);
  EXPECT_EQ(r.err, empty + ": No QR code found in the picture\n");

  const std::string junk = TempPath("junk.bmp");
  // The text starts with a bitmap's signature but no valid header follows, so the file itself is
  // unreadable. That is status 2, which outweighs the success of the second file.
  WriteFile(junk, "BM not really a bitmap");
  r = Decode("--json " + ShellQuote(junk) + " " + ShellQuote(bmp));
  EXPECT_EQ(r.status, 2);
  EXPECT_NE(r.err.find(junk + ":"), std::string::npos) << r.err;
  // Records follow the order of the arguments, and the unreadable file has one too.
  std::istringstream lines(r.out);
  std::string first, second;
  std::getline(lines, first);
  std::getline(lines, second);
  EXPECT_EQ(nlohmann::json::parse(first)["ok"], false);
  EXPECT_EQ(nlohmann::json::parse(second)["text"], text);
}

// Every symbol of a picture: a line each, and in JSON each with its corners.
TEST_F(DecodeCommand, PictureWithTwoSymbolsGivesBoth) {
  const std::string one = "first of two", two = "the second symbol";
  const std::string bmp = PictureFile({Encode(one), Encode(two, 4, 2)});
  RunResult r = Decode(ShellQuote(bmp));
  EXPECT_EQ(r.status, 0) << r.err;
  // The order in which symbols of one picture are reported is left open, so both are accepted.
  EXPECT_TRUE(r.out == one + "\n" + two + "\n" || r.out == two + "\n" + one + "\n") << r.out;

  r = Decode("--json " + ShellQuote(bmp));
  EXPECT_EQ(r.status, 0) << r.err;
  // One object a symbol, each with its file.
  std::istringstream lines(r.out);
  std::vector<nlohmann::json> symbols;
  for (std::string line; std::getline(lines, line);) symbols.push_back(nlohmann::json::parse(line));
  ASSERT_EQ(symbols.size(), 2u);
  for (const auto& symbol : symbols) {
    EXPECT_EQ(symbol["file"], bmp);
    // The indexing below needs the corners to be there, so a wrong count stops the test here.
    ASSERT_EQ(symbol["corners"].size(), 4u);
    // The first symbol lies left of the second, both 16 pixels from the top.
    const double left = symbol["corners"][0][0], top = symbol["corners"][0][1];
    EXPECT_NEAR(top, 16, 2.5);
    // The second symbol's square starts at (21 + 8) * 4 = 116 and its own quiet zone adds 16, so
    // its left edge is at 132. The tolerance of 2.5 pixels is less than one module of 4.
    EXPECT_NEAR(left, symbol["text"] == one ? 16 : (21 + 8) * 4 + 16, 2.5) << symbol["text"];  // the first is version 1
  }
}

TEST_F(DecodeCommand, TraceWritesEachPicturesStagesAndStillDecodes) {
  const std::string text = "Trace me 42";
  const std::string bmp = PictureFile(Encode(text));
  const std::filesystem::path root = TempPath("trace");
  const std::filesystem::path dir = root / "made" / "by-qr2d";  // missing: created
  // Giving the same picture twice makes both traces want the same file names in one folder.
  RunResult r = Decode("--trace " + ShellQuote(dir.string()) + " " + ShellQuote(bmp) + " " + ShellQuote(bmp));
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(r.out, bmp + ": " + text + "\n" + bmp + ": " + text + "\n");
  EXPECT_EQ(r.err, "");
  const std::string stem = std::filesystem::path(bmp).stem().string();
  for (const std::string& name : {stem, stem + "-2"}) {  // one base name twice: no collision
    const std::string figures = ReadFile((dir / (name + ".txt")).string());
    EXPECT_NE(figures.find("threshold: "), std::string::npos) << figures;
    EXPECT_NE(figures.find("attempts: "), std::string::npos) << figures;
    // Every picture the text lists is there and is a PNG, named after the picture.
    const std::size_t at = figures.find("\npictures:");
    ASSERT_NE(at, std::string::npos) << figures;
    // The search text is 10 characters long and begins with a newline, so the search for the
    // line's end starts one past it; otherwise it would find that same newline.
    std::istringstream listed(figures.substr(at + 10, figures.find('\n', at + 1) - at - 10));
    for (std::string file; listed >> file;) {
      // The word "none" stands in the list when no pictures were written, and is not a file name.
      if (file == "none") break;
      // A reverse search limited to position 0 is a test for a prefix. The dot matters: without
      // it, files of the "-2" trace would also pass for the first.
      EXPECT_EQ(file.rfind(name + ".", 0), 0u) << file;
      DibImage image;
      int bits = 0;
      EXPECT_TRUE(ReadPngFile(dir / file, image, bits)) << file;
    }
  }

  // A regular file stands where a parent folder is needed, so the folder cannot be created. The
  // command then stops before decoding, which the empty output shows.
  WriteFile((root / "file").string(), "a file, no folder");
  r = Decode("--trace " + ShellQuote((root / "file" / "sub").string()) + " " + ShellQuote(bmp));
  EXPECT_EQ(r.status, 2);
  EXPECT_EQ(r.out, "");
  EXPECT_NE(r.err.find("qr2d decode: --trace " + (root / "file" / "sub").string() + ": cannot create the folder"),
            std::string::npos)
      << r.err;
  // Tracing is for pictures only, so combining it with --matrix is a usage error.
  EXPECT_EQ(Decode("--trace " + ShellQuote(dir.string()) + " --matrix " + ShellQuote(bmp)).status, 2);
  std::filesystem::remove_all(root);
}

TEST_F(DecodeCommand, PicturesMadeByQrencode) {
  if (!HaveProgram("qrencode")) GTEST_SKIP() << "qrencode is not installed (./dev installs it)";
  // The symbol comes from another encoder, so a mistake shared by this project's encoder and
  // decoder would show here.
  const std::string png = TempPath("peer.png");
  const std::string text = "qrencode PNG 2024 mixed";
  ASSERT_EQ(RunCommand("qrencode -s 5 -l H -o " + ShellQuote(png) + " " + ShellQuote(text)).status, 0);
  const RunResult r = Decode("--json " + ShellQuote(png));
  ASSERT_EQ(r.status, 0) << r.err;
  const auto j = nlohmann::json::parse(r.out);
  EXPECT_EQ(j["text"], text);
  EXPECT_EQ(j["level"], "H");
}

// qrencode -S writes the parts of one message to FILE-01.png, FILE-02.png...
std::vector<std::string> QrencodeParts(const std::string& message, int version) {
  const std::string stem = TempPath("parts");
  // No text is given as an argument, so qrencode takes the message from standard input.
  EXPECT_EQ(RunCommand("qrencode -S -v " + std::to_string(version) + " -s 4 -o " + ShellQuote(stem + ".png"), message).status, 0);
  std::vector<std::string> files;
  // Counts up until a number has no file. The names are built with "-0" and the number, which fits
  // parts 1 to 9.
  for (int i = 1; std::filesystem::exists(stem + "-0" + std::to_string(i) + ".png"); ++i)
    files.push_back(stem + "-0" + std::to_string(i) + ".png");
  return files;
}

TEST_F(DecodeCommand, StructuredAppendPartsJoinInAnyOrder) {
  if (!HaveProgram("qrencode")) GTEST_SKIP() << "qrencode is not installed (./dev installs it)";
  const std::string message = "One message in four parts or so, read in any order: 0123456789.";
  const std::vector<std::string> files = QrencodeParts(message, 1);
  // With three parts or more, leaving out the second still leaves a first and a last one.
  ASSERT_GE(files.size(), 3u);
  std::string all;
  // Passes the files last part first, so joining cannot lean on the order of the arguments.
  for (auto f = files.rbegin(); f != files.rend(); ++f) all += " " + ShellQuote(*f);
  const RunResult joined = Decode(all);
  EXPECT_EQ(joined.status, 0) << joined.err;
  EXPECT_EQ(joined.out, message + "\n") << "the parts are shown joined, once";

  std::string withoutSecond;
  for (std::size_t i = 0; i < files.size(); ++i)
    if (i != 1) withoutSecond += " " + ShellQuote(files[i]);
  const RunResult missing = Decode(withoutSecond);
  // An incomplete message counts as a failure, and the parts that were read are not shown as text.
  EXPECT_EQ(missing.status, 1);
  EXPECT_EQ(missing.out, "");
  EXPECT_NE(missing.err.find("part 2 of " + std::to_string(files.size()) + " missing"), std::string::npos) << missing.err;

  const RunResult json = Decode("--json" + all);
  ASSERT_EQ(json.status, 0) << json.err;
  std::istringstream lines(json.out);
  std::vector<nlohmann::json> records;
  for (std::string line; std::getline(lines, line);) records.push_back(nlohmann::json::parse(line));
  ASSERT_EQ(records.size(), files.size() + 1) << "one record a part, then the joined message";
  // The files were given in reverse, so the first record is the last part. Positions count from 1
  // here, which makes the last equal to the total.
  EXPECT_EQ(records.front()["structured_append"]["position"], files.size());
  EXPECT_EQ(records.front()["structured_append"]["total"], files.size());
  EXPECT_EQ(records.back()["joined"], true);
  EXPECT_EQ(records.back()["text"], message);
  EXPECT_EQ(records.back()["files"].size(), files.size());
}

// The Encode helper has no way to ask for an ECI, so these streams are put together bit by bit:
// mode, designator, mode, count, bytes, terminator.
TEST_F(DecodeCommand, JsonTellsTheSymbologyIdentifierAndEci) {
  // ECI 26, then "\xC3\xA9" as a byte segment, at version 1-M.
  const Bytes data = StreamCodewords(1, 1, BitStream().Put(7, 4).Put(26, 8).Put(4, 4).Put(2, 8).Put(0xC3, 8).Put(0xA9, 8).Put(0, 4));
  const Symbol s{BuildSymbol(1, 1, 0, data), 21};
  const RunResult r = Decode("--json --matrix " + ShellQuote(MatrixFile(MatrixText(s))));
  ASSERT_EQ(r.status, 0) << r.err;
  const auto j = nlohmann::json::parse(r.out);
  EXPECT_EQ(j["text"], "\xC3\xA9");
  // The identifier's last digit depends on the ECI: 2 with one, 1 for the plain symbol at the end
  // of this test.
  EXPECT_EQ(j["symbology_identifier"], "]Q2");
  EXPECT_EQ(j["eci"], nlohmann::json::parse("[26]"));
  EXPECT_FALSE(j.contains("eci_unknown"));
  // ECI 1000 (two-byte designator): not known, its bytes kept and guessed.
  const Bytes unknown = StreamCodewords(1, 1, BitStream().Put(7, 4).Put(0x83E8, 16).Put(4, 4).Put(1, 8).Put('k', 8).Put(0, 4));
  // In 0x83E8 the two top bits, 10, mark a two-byte designator, and the other 14 bits are 0x03E8,
  // which is 1000.
  const RunResult u = Decode("--json --matrix " + ShellQuote(MatrixFile(MatrixText(Symbol{BuildSymbol(1, 1, 0, unknown), 21}))));
  ASSERT_EQ(u.status, 0) << u.err;
  const auto ju = nlohmann::json::parse(u.out);
  EXPECT_EQ(ju["text"], "k");
  EXPECT_EQ(ju["bytes_hex"], "6b");
  EXPECT_EQ(ju["eci_unknown"], nlohmann::json::parse("[1000]"));
  const RunResult plain = Decode("--json --matrix " + ShellQuote(MatrixFile(MatrixText(Encode("plain")))));
  EXPECT_EQ(nlohmann::json::parse(plain.out)["symbology_identifier"], "]Q1");
}

}  // namespace
