// SPDX-License-Identifier: Apache-2.0
// Micro QR symbols of the peers read by us to the exact bytes, and our
// matrices equal to theirs for the same segments, version, level and mask:
// segno (one mode a symbol, every mask and its automatic choice, which
// tests the mask evaluation), zint (its own mixed segmentation, every mask)
// and qrencode -M (its own segmentation, Kanji included, and its mask).
#include <gtest/gtest.h>

#include <algorithm>

#include "engine/micro_stream.h"
#include "interop/support/process.h"
#include "support/micro_peers.h"

using namespace qr2d::engine;
using namespace microtest;

namespace {

struct Case {
  int version;
  MicroLevel level;
  int mode;
  std::string data;  // Shift JIS for Kanji
};

const char* SegnoMode(int mode) {
  switch (mode) {
    case kQrModeNumeric: return "numeric";
    case kQrModeAlnum: return "alphanumeric";
    case kQrModeByte: return "byte";
    default: return "kanji";
  }
}

// Python's literal of the content: Kanji as its Unicode text, the rest as bytes.
std::string SegnoContent(const Case& c) {
  if (c.mode == kQrModeKanji) return "b'" + [&] {
    std::string hex;
    char buf[8];
    for (const unsigned char b : c.data) std::snprintf(buf, sizeof buf, "\\x%02x", b), hex += buf;
    return hex;
  }() + "'.decode('shift_jis')";
  return "'" + c.data + "'";
}

std::string SegnoArguments(const Case& c, int mask) {
  std::string a = SegnoContent(c) + ", version='M" + std::to_string(c.version) + "', mode='" + SegnoMode(c.mode) +
                  "', boost_error=False";
  if (c.level != MicroLevel::DetectionOnly) a += std::string(", error='") + LevelLetter(c.level) + "'";
  if (mask != kMicroMaskAuto) a += ", mask=" + std::to_string(mask);
  return a;
}

// Every version and level, each mode it has, short and full.
std::vector<Case> Cases() {
  const std::string kanji = ShiftJis("漢字の読み方");
  return {
      {1, MicroLevel::DetectionOnly, kQrModeNumeric, "12345"},
      {1, MicroLevel::DetectionOnly, kQrModeNumeric, "7"},
      {2, MicroLevel::L, kQrModeNumeric, "0123456789"},
      {2, MicroLevel::L, kQrModeAlnum, "AC-42"},
      {2, MicroLevel::M, kQrModeNumeric, "31415"},
      {2, MicroLevel::M, kQrModeAlnum, "$%*+"},
      {3, MicroLevel::L, kQrModeNumeric, "12345678901234567890123"},
      {3, MicroLevel::L, kQrModeAlnum, "HELLO WORLD 12"},
      {3, MicroLevel::L, kQrModeByte, "Micro QR!"},
      {3, MicroLevel::L, kQrModeKanji, kanji},
      {3, MicroLevel::M, kQrModeNumeric, "271828"},
      {3, MicroLevel::M, kQrModeAlnum, "ABC:/."},
      {3, MicroLevel::M, kQrModeByte, "bytes"},
      {3, MicroLevel::M, kQrModeKanji, ShiftJis("漢字")},
      {4, MicroLevel::L, kQrModeNumeric, "12345678901234567890123456789012345"},
      {4, MicroLevel::L, kQrModeAlnum, "THE QUICK BROWN FOX 1"},
      {4, MicroLevel::L, kQrModeByte, "lower case text"},
      {4, MicroLevel::L, kQrModeKanji, ShiftJis("東京都千代田区丸内")},
      {4, MicroLevel::M, kQrModeNumeric, "9876543210"},
      {4, MicroLevel::M, kQrModeAlnum, "MICRO QR CODE"},
      {4, MicroLevel::M, kQrModeByte, "a@b.example"},
      {4, MicroLevel::M, kQrModeKanji, ShiftJis("今度の版")},
      {4, MicroLevel::Q, kQrModeNumeric, "123456789012345678901"},
      {4, MicroLevel::Q, kQrModeAlnum, "Q LEVEL 13 CH"},
      {4, MicroLevel::Q, kQrModeByte, "Q: 9 byte"},
      {4, MicroLevel::Q, kQrModeKanji, ShiftJis("漢字かな")},
  };
}

std::string Describe(const Case& c, int mask) {
  return Designator(c.version, c.level) + " " + SegnoMode(c.mode) + " mask " + std::to_string(mask);
}

// segno pads M3 with zero codewords where ISO/IEC 18004 (and qrencode and
// zint) write 11101100 and 00010001: its M3 matrices are equal to ours only
// where the data leaves no whole pad codeword.
bool SegnoPadsLikeUs(const Case& c) {
  if (c.version != 3) return true;
  std::size_t bits = 0;
  const MicroSegment s{c.mode, std::span(reinterpret_cast<const std::uint8_t*>(c.data.data()), c.data.size())};
  if (MicroSegmentBits(s, c.version, bits) != QR_OK) return false;
  const int capacity = kMicroSymbols[MicroSymbolNumber(c.version, c.level)].dataBits;
  const std::size_t afterTerminator = std::min<std::size_t>(bits + MicroTerminatorBits(3), capacity);
  return (afterTerminator + 7) / 8 * 8 + 8 > static_cast<std::size_t>(capacity);
}

// The level zint's --secure option names: 1 L, 2 M, 3 Q (M1 takes any).
int ZintSecure(MicroLevel level) { return level == MicroLevel::DetectionOnly ? 1 : static_cast<int>(level); }

// A peer's symbol read by us to the expected bytes, with its version and
// level; then our encoder, given the segments we read, the version, level
// and mask, writes the same matrix.
void ExpectReadAndRewritten(const Matrix& theirs, const std::string& bytes, int version, MicroLevel level) {
  const Read read = DecodeOurs(theirs);
  ASSERT_EQ(read.result, QR_OK);
  EXPECT_EQ(read.bytes, bytes);
  EXPECT_EQ(read.info.version, version);
  EXPECT_EQ(read.info.level, level);
  EXPECT_EQ(read.info.correctedCount, 0);
  const auto ours = EncodeOurs(read.segments, version, level, read.info.mask);
  ASSERT_TRUE(ours);
  EXPECT_EQ(*ours, theirs);
}

TEST(MicroPeerMatrices, SegnoEveryVersionLevelModeAndMask) {
  if (!HaveSegno()) GTEST_SKIP() << "segno is not installed (./dev installs python3-segno)";
  for (const Case& c : Cases()) {
    for (int mask = 0; mask <= kMicroMaskAuto; ++mask) {
      SCOPED_TRACE(Describe(c, mask));
      const auto theirs = Segno(SegnoArguments(c, mask));
      ASSERT_TRUE(theirs) << SegnoArguments(c, mask);
      EXPECT_EQ(theirs->designator, Designator(c.version, c.level));
      const Read read = DecodeOurs(theirs->matrix);
      ASSERT_EQ(read.result, QR_OK);
      EXPECT_EQ(read.bytes, c.data);
      EXPECT_EQ(read.modes, std::set<int>{c.mode});
      EXPECT_EQ(read.info.version, c.version);
      EXPECT_EQ(read.info.level, c.level);
      EXPECT_EQ(read.info.mask, theirs->mask);
      EXPECT_EQ(read.info.correctedCount, 0);
      if (!SegnoPadsLikeUs(c)) continue;
      const auto ours = EncodeOurs({{c.mode, c.data}}, c.version, c.level, mask);
      ASSERT_TRUE(ours);
      EXPECT_EQ(*ours, theirs->matrix);
    }
  }
}

// Texts of mixed modes (UTF-8; zint writes Kanji in Shift JIS), each in the
// smallest version and level that hold it and in larger ones.
struct MixedCase {
  int version;
  MicroLevel level;
  std::string text;
};

const MixedCase kMixed[] = {
    {1, MicroLevel::DetectionOnly, "0815"},
    {2, MicroLevel::L, "AB12345"},
    {2, MicroLevel::M, "X-1"},
    {3, MicroLevel::L, "abc12345678"},
    {3, MicroLevel::L, "漢字1234"},
    {3, MicroLevel::M, "Ab 1"},
    {3, MicroLevel::M, "漢字AB"},
    {4, MicroLevel::L, "Order 12345678 ABC"},
    {4, MicroLevel::L, "東京123456ABCDEF"},
    {4, MicroLevel::M, "part 1234567890"},
    {4, MicroLevel::M, "品番AB-12345"},
    {4, MicroLevel::Q, "Q12345678"},
    {4, MicroLevel::Q, "漢字x"},
};

// The bytes a peer's symbol of the text holds: Kanji in Shift JIS.
std::string ExpectedBytes(const std::string& text) { return ShiftJis(text); }

TEST(MicroPeerMatrices, ZintMixedModesEveryVersionLevelAndMask) {
  if (!HaveProgram("zint")) GTEST_SKIP() << "zint is not installed (./dev installs it)";
  bool kanji = false;  // where the mode is the shortest zint uses it
  for (const MixedCase& c : kMixed) {
    for (int mask = 0; mask < kMicroMaskCount; ++mask) {
      SCOPED_TRACE(Designator(c.version, c.level) + " " + c.text + " mask " + std::to_string(mask));
      const auto theirs = Zint(c.text, c.version, ZintSecure(c.level), mask);
      ASSERT_TRUE(theirs);
      ExpectReadAndRewritten(*theirs, ExpectedBytes(c.text), c.version, c.level);
      const Read read = DecodeOurs(*theirs);
      EXPECT_EQ(read.info.mask, mask);
      kanji = kanji || read.modes.contains(kQrModeKanji);
    }
  }
  EXPECT_TRUE(kanji);
}

TEST(MicroPeerMatrices, QrencodeMixedModesAndKanjiEveryVersionAndLevel) {
  if (!HaveProgram("qrencode")) GTEST_SKIP() << "qrencode is not installed (./dev installs it)";
  for (const MixedCase& c : kMixed) {
    SCOPED_TRACE(Designator(c.version, c.level) + " " + c.text);
    const std::string bytes = ExpectedBytes(c.text);
    const bool kanji = bytes != c.text;
    const auto theirs = Qrencode(bytes, c.version, LevelLetter(c.level), kanji ? "-k" : "");
    ASSERT_TRUE(theirs);
    // -v is the smallest version qrencode may use; its segmentation is not
    // always the shortest.
    const Read read = DecodeOurs(*theirs);
    EXPECT_GE(read.info.version, c.version);
    ExpectReadAndRewritten(*theirs, bytes, read.info.version, c.level);
    if (kanji) EXPECT_TRUE(read.modes.contains(kQrModeKanji));
    // Its mask is the one our evaluation chooses too.
    EXPECT_EQ(EncodeOurs(read.segments, read.info.version, c.level), *theirs);
  }
}

}  // namespace
