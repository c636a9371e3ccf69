// SPDX-License-Identifier: Apache-2.0
// How much one symbol holds, at the edge of every version: the library's
// encoder (qr2d::encode, what qr2d encode calls), the dialog's single-mode
// coding types and libqrencode choose the same version for the most
// characters a version holds and for one more; ISO/IEC 18004's table at its
// corners; and qr2d encode writing the library's very symbol.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "common/peer_symbols.h"
#include "qr2d/qr2d.h"
#include "support/process.h"

namespace {

using qr2d::Level;
using qr2d::Mode;

struct Pair {
  const char* name;
  Level level;
  Mode mode;
  int codingType;     // the dialog's single-mode type
  std::string glyph;  // one character of the mode, as UTF-8
};

const Pair kPairs[] = {
    {"numeric at L", Level::L, Mode::Numeric, 1, "7"},   {"alphanumeric at Q", Level::Q, Mode::Alphanumeric, 2, "Q"},
    {"byte at L", Level::L, Mode::Byte, 4, "b"},         {"byte at M", Level::M, Mode::Byte, 4, "b"},
    {"byte at H", Level::H, Mode::Byte, 4, "b"},
};

std::string Repeat(const std::string& glyph, int n) {
  std::string s;
  for (int i = 0; i < n; ++i) s += glyph;
  return s;
}

// The version each chose for n characters; 0 for a refusal. The mask is
// fixed, since it changes nothing of the size, to spare the search.
int Library(const Pair& p, int n, bool forced = true) {
  qr2d::EncodeOptions options{.level = p.level, .mask = 0};
  if (forced) options.mode = p.mode;
  const auto m = qr2d::encode(Repeat(p.glyph, n), options);
  return m ? m->version() : 0;
}

int Dialog(const Pair& p, int n) {
  const auto s = qrtest::EncodeOurs(Repeat(p.glyph, n), static_cast<int>(p.level), p.codingType);
  return s ? s->Version() : 0;
}

int Qrencode(const Pair& p, int n) {
  // Digits and capitals as a string, in the mode qrencode picks for them.
  const auto s = qrtest::EncodeQrencode(Repeat(p.glyph, n), 0, static_cast<int>(p.level), p.mode != Mode::Byte);
  return s ? s->Version() : 0;
}

// The most characters the library puts in the version (or a smaller one).
int LastLength(const Pair& p, int version) {
  int low = 0, high = 7090;  // Library(low) <= version < Library(high), or refused
  while (high - low > 1) {
    const int middle = (low + high) / 2;
    const int v = Library(p, middle);
    (v != 0 && v <= version ? low : high) = middle;
  }
  return low;
}

TEST(Capacity, EveryVersionsEdgeAgreesWithQrencodeAndTheDialog) {
  for (const Pair& p : kPairs) {
    for (int version = 1; version <= 40; ++version) {
      SCOPED_TRACE(testing::Message() << p.name << ", version " << version);
      const int last = LastLength(p, version);
      const int next = version == 40 ? 0 : version + 1;  // one character more: the next version, or refused
      EXPECT_EQ(Library(p, last), version);
      EXPECT_EQ(Library(p, last + 1), next);
      EXPECT_EQ(Library(p, last, false), version) << "automatic";
      EXPECT_EQ(Library(p, last + 1, false), next) << "automatic";
      EXPECT_EQ(Dialog(p, last), version);
      EXPECT_EQ(Dialog(p, last + 1), next);
      EXPECT_EQ(Qrencode(p, last), version);
      EXPECT_EQ(Qrencode(p, last + 1), next);
    }
  }
}

// ISO/IEC 18004 Table 7, and GB/T 18284's for the Chinese mode (whose subset
// indicator takes four bits more than Kanji): versions 1 and 40, levels L M Q H.
TEST(Capacity, TheStandardsTableAtItsCorners) {
  struct Row {
    Mode mode;
    std::string glyph;
    int codingType;  // the dialog's type; 0: none
    int v1[4];
    int v40[4];
  };
  const Row rows[] = {
      {Mode::Numeric, "7", 1, {41, 34, 27, 17}, {7089, 5596, 3993, 3057}},
      {Mode::Alphanumeric, "Q", 2, {25, 20, 16, 10}, {4296, 3391, 2420, 1852}},
      {Mode::Byte, "b", 4, {17, 14, 11, 7}, {2953, 2331, 1663, 1273}},
      {Mode::Kanji, "\xE6\xBC\xA2", 0, {10, 8, 7, 4}, {1817, 1435, 1024, 784}},   // 漢
      {Mode::Hanzi, "\xE4\xB8\xAD", 0, {10, 8, 6, 4}, {1817, 1434, 1023, 783}},   // 中
  };
  for (const Row& r : rows) {
    for (int level = 0; level < 4; ++level) {
      SCOPED_TRACE(testing::Message() << qr2d::modeName(r.mode) << " at " << "LMQH"[level]);
      const Pair p{"", static_cast<Level>(level), r.mode, r.codingType, r.glyph};
      EXPECT_EQ(Library(p, r.v1[level]), 1);
      EXPECT_EQ(Library(p, r.v1[level] + 1), 2);
      EXPECT_EQ(Library(p, r.v40[level]), 40);
      EXPECT_EQ(Library(p, r.v40[level] + 1), 0);
      if (r.codingType == 0) continue;
      EXPECT_EQ(Dialog(p, r.v1[level]), 1);
      EXPECT_EQ(Dialog(p, r.v1[level] + 1), 2);
      EXPECT_EQ(Dialog(p, r.v40[level]), 40);
      EXPECT_EQ(Dialog(p, r.v40[level] + 1), 0);
    }
  }
  // The Chinese mode of the dialog takes GB 2312 bytes: 中 is D6D0.
  for (int level = 0; level < 4; ++level) {
    const int most[4] = {1817, 1434, 1023, 783};
    const auto fits = qrtest::EncodeOurs(Repeat("\xD6\xD0", most[level]), level, 13);
    ASSERT_TRUE(fits) << "LMQH"[level];
    EXPECT_EQ(fits->Version(), 40);
    EXPECT_FALSE(qrtest::EncodeOurs(Repeat("\xD6\xD0", most[level] + 1), level, 13)) << "LMQH"[level];
  }
}

// qr2d encode calls the library: the same matrix, bit for bit, for texts
// whose shortest segmentation mixes modes (a single segment of the 93
// characters below takes version 6; the mix fits 4).
TEST(Capacity, QrEncodeWritesTheLibrarysSymbol) {
  ASSERT_TRUE(HaveProgram(QR2D_PROGRAM));
  struct Case {
    std::string text;
    std::vector<std::string> options;
    qr2d::EncodeOptions library;
  };
  const std::string mixed = "Order 4711: " + std::string(58, '5') + " PART-NO-ABCDEFGH, paid";
  const std::vector<Case> cases = {
      {mixed, {"-l", "M"}, {.level = Level::M}},
      {mixed, {"-l", "L", "--mask", "5"}, {.level = Level::L, .mask = 5}},
      {"HELLO 12345678901234567890 hello", {"-l", "H", "-v", "7"}, {.level = Level::H, .minVersion = 7}},
      {"Grüße 漢字 中文", {"-l", "Q", "--eci", "utf-8"}, {.level = Level::Q, .eci = "utf-8"}},
      {"漢字かな", {"--mode", "kanji"}, {.mode = Mode::Kanji}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    std::vector<std::string> argv = {QR2D_PROGRAM, "encode", "--matrix"};
    argv.insert(argv.end(), c.options.begin(), c.options.end());
    argv.push_back(c.text);
    const ProcessResult cli = RunProcess(argv);
    ASSERT_EQ(cli.status, 0) << cli.err;
    const auto m = qr2d::encode(c.text, c.library);
    ASSERT_TRUE(m) << m.message();
    EXPECT_EQ(cli.out, m->toText());
  }
  EXPECT_EQ(mixed.size(), 93u);
  const auto mix = qr2d::encode(mixed, {.level = Level::M});
  const auto single = qr2d::encode(mixed, {.level = Level::M, .mode = Mode::Byte});
  ASSERT_TRUE(mix && single);
  EXPECT_EQ(mix->version(), 4);
  EXPECT_EQ(single->version(), 6);
}

}  // namespace
