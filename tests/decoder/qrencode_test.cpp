// SPDX-License-Identifier: Apache-2.0
// Symbols made by Debian's qrencode, which mixes numeric, alphanumeric and
// byte segments, decode to the exact input.
#include <gtest/gtest.h>

#include <random>
#include <set>

#include "engine/decoder.h"
#include "support/peer_tools.h"
#include "text/segment_text.h"

using namespace qr2d::engine;

namespace {

// Runs a fixed table of inputs through the qrencode program and compares the bytes decoded from
// its modules with those that went in. Each input travels in a temporary file, so arbitrary bytes
// need no shell quoting. The segment modes of all symbols are collected in one set and checked
// after the last case, so the table as a whole, and not each entry, must produce the three modes.
struct Case {
  std::string input;
  char level;
  int minVersion;  // 0: qrencode's choice
  bool eightBit = false;
};

std::vector<Case> Cases() {
  std::string digits, mixed, latin;
  std::mt19937 rng(4);
  for (int i = 0; i < 3000; ++i) digits += static_cast<char>('0' + rng() % 10);
  for (int i = 0; i < 60; ++i) mixed += "ABC-12345678901234/x " + std::to_string(i) + "éü中文";
  // Gives bytes 0x81 to 0xFF: 0x80 plus 0 to 126, plus 1.
  for (int i = 0; i < 200; ++i) latin += static_cast<char>(0x80 + rng() % 0x7F + 1);
  return {
      {"HELLO WORLD", 'M', 0},
      {"01234567", 'H', 0},
      {"https://example.org/a?b=1&c=%20", 'L', 0},
      {"Mixed 0123456789012 ALNUM+SEGMENTS then bytes", 'Q', 0},
      {"h\xC3\xA9llo \xE4\xB8\xAD\xE6\x96\x87", 'M', 0},
      {"ABCDEFGHIJKLMNOP0123456789", 'L', 7},
      {"short", 'H', 10},
      {"x", 'L', 27},
      {digits, 'L', 0},
      {digits.substr(0, 1500), 'H', 0},
      {mixed, 'M', 0},
      {mixed.substr(0, 650), 'Q', 22},
      {"upper ABC and 12345 digits", 'L', 40},
      {latin, 'M', 0, true},
      {"0", 'Q', 5, true},
  };
}

TEST(QrencodeInterop, MatricesDecodeToTheInput) {
  if (!HaveProgram("qrencode")) GTEST_SKIP() << "qrencode is not installed (./dev installs it)";
  std::set<int> modes;
  for (const Case& c : Cases()) {
    SCOPED_TRACE(testing::Message() << "level " << c.level << " version " << c.minVersion << " input "
                                    << c.input.substr(0, 40));
    const std::string in = TempPath("input");
    WriteFile(in, c.input);
    std::string command = "qrencode -t ASCII -m 0 -l " + std::string(1, c.level) + " -r " + ShellQuote(in) + " -o -";
    // qrencode treats -v as a minimum and moves to a larger version if the input does not fit,
    // hence the EXPECT_GE below.
    if (c.minVersion > 0) command += " -v " + std::to_string(c.minVersion);
    if (c.eightBit) command += " -8";
    const RunResult r = RunCommand(command);
    std::remove(in.c_str());
    ASSERT_EQ(r.status, 0) << r.err;
    int size = 0;
    const Bytes matrix = ParseAsciiModules(r.out, size);
    ASSERT_FALSE(matrix.empty());

    QrSymbolInfo info;
    Bytes out(QrRequiredOutputLength(QrVersionFromSize(size), kQrOutputText));
    std::int32_t length = static_cast<std::int32_t>(out.size());
    ASSERT_EQ(QrDecodeMatrix(info, matrix, size, kQrOutputText, out.data(), length), QR_OK);
    out.resize(length);
    const auto segments = SplitSegmentStream(out);
    ASSERT_TRUE(segments.has_value());
    // Compares raw bytes rather than text, so no choice of charset can affect the result.
    EXPECT_EQ(SegmentBytes(*segments), c.input);
    // The decoder reports the two format bits, not the order of strength: M is 0, L is 1, H is 2
    // and Q is 3, the positions in this string.
    EXPECT_EQ(info.ecLevel, std::string("MLHQ").find(c.level)) << "level indicator";
    EXPECT_GE(info.version, c.minVersion);
    for (const DecodedSegment& s : *segments) modes.insert(s.mode);
  }
  EXPECT_EQ(modes, (std::set<int>{kQrModeNumeric, kQrModeAlnum, kQrModeByte})) << "the table mixes all three";
}

}  // namespace
