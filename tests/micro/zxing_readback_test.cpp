// SPDX-License-Identifier: Apache-2.0
// Our Micro QR symbols of every version and level, texts of mixed modes
// (Kanji included) in their shortest segmentation, read back by zxing-cpp's
// ZXingReader to the exact bytes.
#include <gtest/gtest.h>

#include "interop/support/process.h"
#include "support/micro_peers.h"
#include "text/text_units.h"

using namespace qr2d::engine;
using namespace microtest;

namespace {

struct Case {
  int version;
  MicroLevel level;
  std::string text;  // UTF-8; written in Shift JIS
  std::size_t modes;  // the modes the shortest segmentation takes
};

const Case kCases[] = {
    {1, MicroLevel::DetectionOnly, "12345", 1},
    {2, MicroLevel::L, "AB12345", 2},
    {2, MicroLevel::M, "X12345", 2},
    {3, MicroLevel::L, "漢字ab1234", 3},
    {3, MicroLevel::M, "漢字ab", 2},
    {4, MicroLevel::L, "東京123456ABCDEF", 3},
    {4, MicroLevel::M, "品番AB-12345", 3},
    {4, MicroLevel::Q, "漢字x12345", 2},  // "漢字x" in byte mode is a bit shorter
};

TEST(MicroZxingReadback, EveryVersionAndLevelMixedModes) {
  if (!HaveProgram("ZXingReader")) GTEST_SKIP() << "ZXingReader is missing (./dev installs zxing-cpp-tools)";
  for (const Case& c : kCases) {
    SCOPED_TRACE(Designator(c.version, c.level) + " " + c.text);
    const auto prepared = PrepareText(std::span(reinterpret_cast<const std::uint8_t*>(c.text.data()), c.text.size()),
                                      "CP932", true);
    ASSERT_TRUE(prepared);
    MicroSymbolInfo info;
    info.version = c.version;
    info.level = c.level;
    Matrix m;
    m.modules.resize(kMicroMaxModules);
    ASSERT_EQ(MicroEncodeText(info, prepared->Input(), kMicroEveryMode, m.modules, m.size), QR_OK);
    m.modules.resize(static_cast<std::size_t>(m.size) * m.size);
    const std::string bytes = ShiftJis(c.text);

    const Read ours = DecodeOurs(m);
    ASSERT_EQ(ours.result, QR_OK);
    EXPECT_EQ(ours.bytes, bytes);
    EXPECT_EQ(ours.modes.size(), c.modes);

    std::string format;
    const auto theirs = ZxingBytes(m, &format);
    ASSERT_TRUE(theirs) << "ZXingReader read nothing";
    EXPECT_EQ(*theirs, bytes);
    EXPECT_EQ(format, "MicroQRCode");
  }
}

// Every mask of every symbol number, one mode a symbol: each is read.
TEST(MicroZxingReadback, EveryMask) {
  if (!HaveProgram("ZXingReader")) GTEST_SKIP() << "ZXingReader is missing (./dev installs zxing-cpp-tools)";
  for (const MicroSymbolEntry& entry : kMicroSymbols) {
    for (int mask = 0; mask < kMicroMaskCount; ++mask) {
      SCOPED_TRACE(Designator(entry.version, entry.level) + " mask " + std::to_string(mask));
      const auto m = EncodeOurs({{kQrModeNumeric, "4711"}}, entry.version, entry.level, mask);
      ASSERT_TRUE(m);
      EXPECT_EQ(ZxingBytes(*m).value_or("<nothing>"), "4711");
    }
  }
}

}  // namespace
