// SPDX-License-Identifier: Apache-2.0
// Every symbol qr2d encode writes with its defaults (level M, automatic mask,
// 4 pixels per module, ISO/IEC 18004's quiet zone of four modules), in each
// picture format qr2d decode reads (PNG and BMP), is read to the exact bytes
// by ZBar's zbarimg and zxing-cpp's ZXingReader, and by qr2d decode itself.
#include <gtest/gtest.h>
#include <stdlib.h>

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include "support/process.h"
#include "text/charset.h"

using namespace qr2d::engine;

namespace {

namespace fs = std::filesystem;

// One text to encode, with what its readers must return. The suite turns each Text into two
// Symbols, one per picture format, and a pool of threads encodes and reads them all once before
// the first test. The tests afterwards only inspect the stored results, so none of them starts an
// encoder or a reader again.
struct Text {
  std::string name;
  std::string payload;               // the bytes handed to qr2d encode
  // Differs from the payload where the mode changes the encoding: with --mode chinese UTF-8 goes
  // in and GB 2312 bytes come out.
  std::string expected;              // the bytes a reader must give back
  std::vector<std::string> options;  // besides -i and -o: only a forced mode
  bool zbar = true;                  // ZBar does not read the Chinese mode
};

// Everything one run through the encoder and the readers left behind. After a failed encode the
// reader results keep their initial values, so encodeError has to be looked at before them.
struct Symbol {
  // Points into texts_, which therefore must not grow or be replaced while symbols exist.
  const Text* text = nullptr;
  std::string extension;
  std::string picture;      // the file qr2d encode wrote
  std::string encodeError;  // empty when qr2d encode succeeded
  int version = 0;
  long side = -1;           // pixels a side, from the file's header
  ProcessResult zbar;
  ProcessResult zxing;
  ProcessResult ours;       // qr2d decode --raw

  std::string Name() const { return text->name + " as " + extension.substr(1); }
  bool OursReads() const { return encodeError.empty() && ours.status == 0 && ours.out == text->expected; }
};

// Appends whole copies until the length is reached, then cuts: the 32 digits repeat 16 times to
// 512 and are cut to 500. s must not be empty, or the loop would not end for a positive length.
// The cut counts bytes, so it suits ASCII text.
std::string Repeat(const std::string& s, std::size_t length) {
  std::string out;
  while (out.size() < length) out += s;
  out.resize(length);
  return out;
}

// A text at the defaults, read back as it was given.
Text Plain(const std::string& name, const std::string& payload) { return {name, payload, payload, {}, true}; }

std::vector<Text> DefaultTexts() {
  const std::string hanzi = "条码二维码、汉字模式：中文字符测试。";
  const std::string gb = ConvertCharset("UTF-8", "GB2312", hanzi).value_or("");
  const std::string vcard =
      "BEGIN:VCARD\nVERSION:3.0\nN:Doe;Jane\nFN:Jane Doe\nORG:Example Ltd.\nTEL;TYPE=work:+1-555-0100\n"
      "EMAIL:jane.doe@example.com\nURL:https://example.com/jane\nEND:VCARD\n";
  const std::string prose = "The quick brown fox jumps over the lazy dog, 0123456789 times; ";
  std::vector<Text> texts = {
      Plain("short", "abc"),
      Plain("greeting", "Hello, world!"),
      Plain("URL", "https://www.example.com/"),
      Plain("URL with a query", "https://example.org/search?q=qr+code&lang=en&page=2#results"),
      Plain("digits", "0123456789"),
      Plain("phone", "tel:+1-555-0100"),
      Plain("mail", "mailto:someone@example.com?subject=Hello"),
      Plain("Wi-Fi", "WIFI:T:WPA;S:Home Network;P:correct horse battery staple;;"),
      Plain("vCard", vcard),
      Plain("accented UTF-8", "Grüße aus Köln – café, crème brûlée"),
      {"Chinese as UTF-8 bytes, --mode byte", hanzi, hanzi, {"--mode", "byte"}, true},
      {"Chinese, --mode chinese", hanzi, gb, {"--mode", "chinese"}, false},
      Plain("300 characters", Repeat(prose, 300)),
      Plain("1000 characters", Repeat(prose, 1000)),
      Plain("500 digits", Repeat("31415926535897932384626433832795", 500)),
      Plain("empty", ""),
  };
  return texts;
}

// Pixels a side of a BMP or PNG file, from its header; -1 when not square or
// neither.
long PictureSide(const std::string& path) {
  std::ifstream f(path, std::ios::binary);
  // 26 bytes reach the end of the height field in BMP (22 to 25) and in PNG (20 to 23). A shorter
  // file makes the read fail and gives -1.
  std::string h(26, '\0');
  f.read(h.data(), static_cast<std::streamsize>(h.size()));
  if (!f) return -1;
  const auto b = [&](int at) { return static_cast<long>(static_cast<unsigned char>(h[at])); };
  // The two start values differ, so a file of neither format fails the equality below and returns
  // -1.
  long w = -1;
  long ht = -2;
  if (h.compare(0, 2, "BM") == 0) {
    w = b(18) | b(19) << 8 | b(20) << 16 | b(21) << 24;
    ht = b(22) | b(23) << 8 | b(24) << 16 | b(25) << 24;
  } else if (h.compare(0, 8, "\x89PNG\r\n\x1a\n") == 0) {
    w = b(16) << 24 | b(17) << 16 | b(18) << 8 | b(19);
    ht = b(20) << 24 | b(21) << 16 | b(22) << 8 | b(23);
  }
  return w == ht ? w : -1;
}

class DefaultSymbols : public testing::Test {
 protected:
  // Runs once for the suite, since encoding and reading the pictures is the slow part. When a
  // program or the directory is missing it returns with symbols_ empty, and SetUp then names the
  // cause in each test.
  static void SetUpTestSuite() {
    texts_ = DefaultTexts();
    std::string dir = (fs::temp_directory_path() / "qr2d-default-XXXXXX").string();
    if (mkdtemp(dir.data()) == nullptr) return;
    workDir_ = dir;
    if (!HaveProgram(QR2D_PROGRAM) || !HaveProgram("zbarimg") || !HaveProgram("ZXingReader")) return;
    for (const Text& t : texts_)
      for (const char* ext : {".png", ".bmp"}) {
        Symbol s;
        s.text = &t;
        s.extension = ext;
        // The list must be complete before the threads start: they hold references to its
        // elements, which growth of the vector would invalidate.
        symbols_.push_back(s);
      }
    std::atomic<std::size_t> next{0};
    // hardware_concurrency may return 0 when the number is unknown; the clamp makes that 2 and
    // limits a 16-thread machine to 8.
    const unsigned workers = std::clamp(std::thread::hardware_concurrency(), 2u, 8u);
    std::vector<std::thread> pool;
    for (unsigned w = 0; w < workers; ++w)
      pool.emplace_back([&] {
        // The atomic counter hands each index to exactly one worker. A worker writes only to its
        // own Symbol and to files named after the index, so no lock is needed.
        for (std::size_t i; (i = next++) < symbols_.size();) Run(symbols_[i], i);
      });
    // The results may be read only after every join, and the threads also refer to the local
    // counter, which has to outlive them.
    for (auto& t : pool) t.join();
    // The figure of the issue: how many default symbols qr2d decode reads.
    const auto read = std::count_if(symbols_.begin(), symbols_.end(), [](const Symbol& s) { return s.OursReads(); });
    // A printed summary, not a check; Qr2dDecodeReadsThemToTheirBytes is what fails when a symbol
    // is misread.
    std::printf("qr2d decode reads %zu of %zu default symbols\n", static_cast<std::size_t>(read), symbols_.size());
    for (const Symbol& s : symbols_)
      if (!s.OursReads())
        std::printf("  not read by qr2d decode: %s (version %d, %ld px)\n", s.Name().c_str(), s.version, s.side);
  }
  static void TearDownTestSuite() {
    std::error_code ignored;
    // workDir_ stays empty when mkdtemp failed, and then there is nothing to remove.
    if (!workDir_.empty()) fs::remove_all(workDir_, ignored);
    symbols_.clear();
  }
  // A fatal failure here keeps the test's body from running, so a missing tool is reported by name
  // and not as a series of wrong results.
  void SetUp() override {
    ASSERT_TRUE(HaveProgram(QR2D_PROGRAM)) << "qr2d is not built at " << QR2D_PROGRAM;
    ASSERT_TRUE(HaveProgram("zbarimg")) << "zbarimg is missing: install zbar-tools (./dev test does)";
    ASSERT_TRUE(HaveProgram("ZXingReader")) << "ZXingReader is missing: install zxing-cpp-tools (./dev test does)";
    ASSERT_FALSE(workDir_.empty());
    // Two formats for each of the 16 texts make 32 symbols. A smaller list would let the loops in
    // the tests pass without checking everything.
    ASSERT_EQ(symbols_.size(), 2 * texts_.size());
  }

  // Static because GoogleTest builds a new fixture object for each test, while these results are
  // shared by all of them.
  static inline std::vector<Text> texts_;
  static inline std::vector<Symbol> symbols_;
  static inline std::string workDir_;

 private:
  // Encodes one text and hands the picture to the readers in turn. It runs on a worker thread and
  // records its outcome in s, leaving the judgement to the tests.
  static void Run(Symbol& s, std::size_t index) {
    const std::string base = workDir_ + "/symbol" + std::to_string(index);
    const std::string input = base + ".in";
    s.picture = base + s.extension;
    // The temporary stream closes at the end of the statement, so the payload is completely
    // written before qr2d opens the file.
    std::ofstream(input, std::ios::binary) << s.text->payload;
    std::vector<std::string> argv = {QR2D_PROGRAM, "encode", "--verbose", "-i", input, "-o", s.picture};
    argv.insert(argv.end(), s.text->options.begin(), s.text->options.end());
    const ProcessResult enc = RunProcess(argv);
    if (enc.status != 0) {
      s.encodeError = "qr2d encode exit " + std::to_string(enc.status) + ": " + enc.err;
      return;
    }
    const std::size_t at = enc.err.find("Encoding:  Version ");
    // 19 is the length of the searched prefix, so atoi starts at the number and stops at the
    // line's end. Without that line version stays 0, which AreDrawnWithTheQuietZone rejects. The
    // --verbose option above is what makes the program print it.
    if (at != std::string::npos) s.version = std::atoi(enc.err.c_str() + at + 19);
    s.side = PictureSide(s.picture);
    // The binary setting asks zbarimg for the bytes as stored, without a guess at their character
    // set, which a byte-for-byte comparison needs.
    if (s.text->zbar) s.zbar = RunProcess({"zbarimg", "--raw", "-q", "-Sbinary", s.picture});
    s.zxing = RunProcess({"ZXingReader", "-bytes", s.picture});
    s.ours = RunProcess({QR2D_PROGRAM, "decode", "--raw", s.picture});
  }
};

// Each picture is drawn at the defaults: (N + 8) x 4 pixels a side.
TEST_F(DefaultSymbols, AreDrawnWithTheQuietZone) {
  for (const Symbol& s : symbols_) {
    EXPECT_EQ(s.encodeError, "") << s.Name();
    if (!s.encodeError.empty()) continue;
    ASSERT_GE(s.version, 1) << s.Name();
    // A version v symbol has 17 + 4v modules a side, and the quiet zone adds 4 on both sides.
    // Version 1 gives (21 + 8) x 4 = 116 pixels, version 4 gives (33 + 8) x 4 = 164.
    EXPECT_EQ(s.side, (17 + 4 * s.version + 8) * 4) << s.Name();
  }
}

TEST_F(DefaultSymbols, ZbarimgReadsThem) {
  for (const Symbol& s : symbols_) {
    // A failed encode is already reported by AreDrawnWithTheQuietZone, so the reader tests pass
    // over it instead of failing again for the same cause.
    if (!s.encodeError.empty() || !s.text->zbar) continue;
    EXPECT_EQ(s.zbar.status, 0) << s.Name() << ": zbarimg found no symbol";
    // Comparing inside EXPECT_TRUE keeps a mismatch from printing both texts in full, up to 1000
    // bytes each; the message gives the sizes instead.
    EXPECT_TRUE(s.zbar.out == s.text->expected)
        << s.Name() << ": zbarimg read " << s.zbar.out.size() << " bytes, expected " << s.text->expected.size();
  }
}

// Includes the symbols in the Chinese mode, which the ZBar test leaves out; there the expected
// bytes are GB 2312.
TEST_F(DefaultSymbols, ZXingReaderReadsThem) {
  for (const Symbol& s : symbols_) {
    if (!s.encodeError.empty()) continue;
    EXPECT_TRUE(s.zxing.out == s.text->expected) << s.Name() << ": ZXingReader read " << s.zxing.out.size()
                                                  << " bytes, expected " << s.text->expected.size();
  }
}

TEST_F(DefaultSymbols, Qr2dDecodeReadsThemToTheirBytes) {
  for (const Symbol& s : symbols_) {
    if (!s.encodeError.empty()) continue;
    // The status is checked apart from the bytes, so a symbol that was not found is told from one
    // that was misread, and the decoder's own message is shown.
    EXPECT_EQ(s.ours.status, 0) << s.Name() << " (version " << s.version << "): qr2d decode: " << s.ours.err;
    EXPECT_TRUE(s.ours.out == s.text->expected) << s.Name() << ": qr2d decode read " << s.ours.out.size()
                                                 << " bytes, expected " << s.text->expected.size();
  }
}

}  // namespace
