// SPDX-License-Identifier: Apache-2.0
// Symbols made by qr2d encode, read back to the exact input bytes by two
// independent decoders: ZBar's zbarimg and zxing-cpp's ZXingReader.
#include <gtest/gtest.h>
#include <stdlib.h>

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "engine/tables.h"
#include "support/process.h"
#include "text/charset.h"

using namespace qr2d::engine;

namespace {

namespace fs = std::filesystem;

// Each test builds a list of Case records and hands it to Check, which has RoundTrip spread them
// over a pool of threads and then compares the results on the calling thread. RunCase writes one
// payload to a file, runs qr2d encode on it and lets the readers loose on the picture, passing
// everything back in an Outcome. The program path and scratch directory are shared by the suite:
// they are set before the first test and read by the workers without a lock. File names come from
// the index in the list, so cases of one batch never share a file.
struct Case {
  std::string name;
  std::vector<std::string> options;  // for qr2d encode, besides input and output
  std::string payload;               // the bytes handed to qr2d
  // Differs from payload in the Chinese cases, which hand over UTF-8 and expect GB2312 bytes back.
  std::string expected;              // the bytes a reader must give back
  std::string extension = ".png";
  int version = 0;                   // when set, the version qr2d must report
  bool zbar = true;                  // ZBar does not read the Chinese mode
};

struct Outcome {
  std::string encodeError;  // empty when qr2d succeeded as expected
  // Keeps its default status of -1 and empty output when encoding failed or the case has zbar off.
  ProcessResult zbar;
  ProcessResult zxing;
};

class Interop : public testing::Test {
 protected:
  static void SetUpTestSuite() {
    qr2d_ = QR2D_PROGRAM;
    std::string dir = (fs::temp_directory_path() / "qr2d-interop-XXXXXX").string();
    // mkdtemp replaces the X's in place, so it needs the string's own buffer. When it fails
    // workDir_ stays empty and SetUp fails every test.
    if (mkdtemp(dir.data()) != nullptr) workDir_ = dir;
  }
  static void TearDownTestSuite() {
    // The error_code overload keeps a failed cleanup from throwing.
    std::error_code ignored;
    if (!workDir_.empty()) fs::remove_all(workDir_, ignored);
  }
  void SetUp() override {
    ASSERT_TRUE(HaveProgram(qr2d_)) << "qr2d is not built at " << qr2d_;
    ASSERT_TRUE(HaveProgram("zbarimg")) << "zbarimg is missing: install zbar-tools (./dev test does)";
    ASSERT_TRUE(HaveProgram("ZXingReader")) << "ZXingReader is missing: install zxing-cpp-tools (./dev test does)";
    ASSERT_FALSE(workDir_.empty());
  }

  // Encodes and reads back every case, several at a time.
  static std::vector<Outcome> RoundTrip(const std::vector<Case>& cases) {
    // Sized before the threads start, so each worker writes its own element and nothing
    // reallocates under them.
    std::vector<Outcome> outcomes(cases.size());
    std::atomic<std::size_t> next{0};
    // hardware_concurrency may return 0 when the count is unknown; the clamp turns that into 2,
    // and a machine with 32 threads gets 8.
    const unsigned workers = std::clamp(std::thread::hardware_concurrency(), 2u, 8u);
    std::vector<std::thread> pool;
    for (unsigned w = 0; w < workers; ++w)
      pool.emplace_back([&] {
        // The atomic increment gives each index to one worker, and results land in case order
        // whichever thread finishes first.
        for (std::size_t i; (i = next++) < cases.size();) outcomes[i] = RunCase(cases[i], i);
      });
    for (auto& t : pool) t.join();
    return outcomes;
  }

  static void Check(const std::vector<Case>& cases) {
    const std::vector<Outcome> outcomes = RoundTrip(cases);
    for (std::size_t i = 0; i < cases.size(); ++i) {
      const Case& c = cases[i];
      const Outcome& o = outcomes[i];
      EXPECT_EQ(o.encodeError, "") << c.name;
      // The readers did not run after a failed encode, so comparing their output would only add
      // misleading failures.
      if (!o.encodeError.empty()) continue;
      if (c.zbar) {
        EXPECT_EQ(o.zbar.status, 0) << c.name << ": zbarimg found no symbol";
        // Compared inside EXPECT_TRUE so that a mismatch prints the two sizes and not the raw
        // binary payloads.
        EXPECT_TRUE(o.zbar.out == c.expected) << c.name << ": zbarimg read " << o.zbar.out.size() << " bytes, expected "
                                               << c.expected.size();
      }
      EXPECT_TRUE(o.zxing.out == c.expected) << c.name << ": ZXingReader read " << o.zxing.out.size()
                                              << " bytes, expected " << c.expected.size();
    }
  }

  static inline std::string qr2d_;
  static inline std::string workDir_;

 private:
  static Outcome RunCase(const Case& c, std::size_t index) {
    Outcome o;
    const std::string base = workDir_ + "/case" + std::to_string(index);
    const std::string input = base + ".in";
    const std::string picture = base + c.extension;
    // The temporary stream closes at the end of this statement, so the file is complete before
    // qr2d opens it.
    std::ofstream(input, std::ios::binary) << c.payload;
    std::vector<std::string> argv = {qr2d_, "encode", "--verbose", "-i", input, "-o", picture};
    argv.insert(argv.end(), c.options.begin(), c.options.end());
    const ProcessResult enc = RunProcess(argv);
    if (enc.status != 0) {
      o.encodeError = "qr2d exit " + std::to_string(enc.status) + ": " + enc.err;
      return o;
    }
    // The newline in the search text matters: without it, an expected version 1 would also match a
    // log that says version 17.
    if (c.version != 0 && enc.err.find("Encoding:  Version " + std::to_string(c.version) + "\n") == std::string::npos) {
      o.encodeError = "expected version " + std::to_string(c.version) + ", log: " + enc.err;
      return o;
    }
    // With -Sbinary zbarimg passes the bytes on without converting their character set, so the
    // output can be compared with nothing stripped.
    if (c.zbar) o.zbar = RunProcess({"zbarimg", "--raw", "-q", "-Sbinary", picture});
    o.zxing = RunProcess({"ZXingReader", "-bytes", picture});
    // Reached only when encoding succeeded; files of a failed case stay until the suite's
    // directory is removed.
    fs::remove(input);
    fs::remove(picture);
    return o;
  }
};

constexpr const char* kLevels[4] = {"L", "M", "Q", "H"};

std::string RandomBytes(std::size_t n, unsigned seed) {
  std::mt19937 rng(seed);
  std::string s(n, '\0');
  // The cast keeps the low eight bits of each draw. The seed fixes the sequence, so a failure
  // repeats on the next run.
  for (auto& ch : s) ch = static_cast<char>(rng());
  return s;
}

// A byte payload that lands on each version at each level: four bytes less
// than the data capacity (the stream plus its headroom).
TEST_F(Interop, EveryVersionAtEveryLevel) {
  std::vector<Case> cases;
  for (int level = 0; level < 4; ++level)
    for (int v = 1; v <= 40; ++v) {
      // The seed v * 4 + level is different for every pair, from 4 for version 1 at L to 163 for
      // version 40 at H.
      const std::string payload = RandomBytes(QrDataCodewords(v, level) - 4, v * 4 + level);
      Case c{std::string("version ") + std::to_string(v) + "-" + kLevels[level],
             {"-l", kLevels[level], "-s", std::to_string(3 + v % 3)}, payload, payload};
      // Formats alternate with v % 2 and the -s value cycles with v % 3, so any six successive
      // versions cover all six combinations.
      c.extension = v % 2 == 0 ? ".png" : ".bmp";
      c.version = v;
      cases.push_back(c);
    }
  Check(cases);
}

TEST_F(Interop, EveryMask) {
  std::vector<Case> cases;
  const std::string payload = RandomBytes(80, 7);
  for (const std::string mask : {"0", "1", "2", "3", "4", "5", "6", "7", "auto"})
    for (const std::string level : {"M", "H"})
      cases.push_back({"mask " + mask + " at " + level, {"--mask", mask, "-l", level}, payload, payload});
  Check(cases);
}

TEST_F(Interop, EverySegmentType) {
  const std::string digits = "31415926535897932384626433832795028841971693993751058209749445923078164062862089";
  const std::string alnum = "THE 45 CHARACTERS: 0123456789 ABCDEFGHIJKLMNOPQRSTUVWXYZ $%*+-./:";
  const std::string hanzi = "条码二维码、汉字模式：中文字符测试。啊齄";
  const auto gb = ConvertCharset("UTF-8", "GB2312", hanzi);
  ASSERT_TRUE(gb.has_value());
  // Numeric mode packs three digits at a time and alphanumeric two characters, so "1234" leaves
  // one digit over, "12345" two, and "AC-42" one character.
  std::vector<Case> cases = {
      {"numeric", {"--mode", "numeric"}, digits, digits},
      {"numeric, one digit left", {"--mode", "numeric", "-l", "Q"}, "1234", "1234"},
      {"numeric, two digits left", {"--mode", "numeric", "-l", "H"}, "12345", "12345"},
      {"alphanumeric", {"--mode", "alnum"}, alnum, alnum},
      {"alphanumeric, odd count", {"--mode", "alnum", "-l", "L"}, "AC-42", "AC-42"},
      {"byte", {"--mode", "byte"}, "byte mode: caf\xc3\xa9", "byte mode: caf\xc3\xa9"},
  };
  for (const std::string level : {"L", "H"}) {
    Case c{"chinese at " + level, {"--mode", "chinese", "-l", level}, hanzi, *gb};
    c.zbar = false;
    cases.push_back(c);
  }
  // Large enough for the wider count fields of versions 10-26 and 27-40.
  cases.push_back({"numeric, long", {"--mode", "numeric", "-l", "L"}, std::string(3000, '7'), std::string(3000, '7')});
  cases.push_back({"alphanumeric, long", {"--mode", "alnum", "-l", "L"}, std::string(600, 'Q'), std::string(600, 'Q')});
  Case longHanzi{"chinese, long", {"--mode", "chinese", "-l", "M"}, "", ""};
  for (int i = 0; i < 30; ++i) longHanzi.payload += hanzi;
  // Dereferenced without a check because the same characters were converted above. The 20
  // characters repeated 30 times are 1800 bytes of UTF-8 and 1200 of GB2312.
  longHanzi.expected = *ConvertCharset("UTF-8", "GB2312", longHanzi.payload);
  longHanzi.zbar = false;
  cases.push_back(longHanzi);
  Check(cases);
}

TEST_F(Interop, AllByteValues) {
  std::string all;
  for (int b = 0; b < 256; ++b) all += static_cast<char>(b);
  std::vector<Case> cases;
  for (const char* level : kLevels) {
    cases.push_back({std::string("0..255 at ") + level, {"-l", level}, all, all});
    // Reversed, the payload ends with the zero byte instead of starting with it.
    std::string reversed(all.rbegin(), all.rend());
    cases.push_back({std::string("255..0 at ") + level + " as BMP", {"-l", level}, reversed, reversed, ".bmp"});
  }
  Check(cases);
}

TEST_F(Interop, EmptyInput) {
  std::vector<Case> cases;
  // The last field demands version 1, the smallest symbol, at each level.
  for (const char* level : kLevels) cases.push_back({std::string("empty at ") + level, {"-l", level}, "", "", ".png", 1});
  Check(cases);
  // An empty read could also mean nothing was found: ZXingReader must also
  // report the symbol itself.
  const std::string picture = workDir_ + "/empty.png";
  ASSERT_EQ(RunProcess({qr2d_, "encode", "-o", picture, ""}).status, 0);
  const ProcessResult shown = RunProcess({"ZXingReader", picture});
  EXPECT_NE(shown.out.find("QRCode"), std::string::npos) << shown.out;
  // zbarimg exits with a nonzero status when it finds no symbol, so 0 here tells an empty symbol
  // from none.
  EXPECT_EQ(RunProcess({"zbarimg", "--raw", "-q", picture}).status, 0);
}

}  // namespace
