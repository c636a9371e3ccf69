// SPDX-License-Identifier: Apache-2.0
// rMQR texts in their shortest segmentation and with ECI designators: never
// a larger symbol than zint's own choice for the same text, the same matrix
// wherever both wrote the same segments, always read back by our decoder to
// the exact bytes; each size's capacity edge in each mode, agreed with zint.
#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "engine/rmqr_decoder.h"
#include "engine/rmqr_encoder.h"
#include "support/process.h"
#include "support/zint_rmqr.h"
#include "text/text_units.h"

using namespace qr2d::engine;

namespace {

std::span<const std::uint8_t> Bytes(const std::string& s) {
  return {reinterpret_cast<const std::uint8_t*>(s.data()), s.size()};
}

int Area(int sizeIndex) { return RmqrSizes[sizeIndex].height * RmqrSizes[sizeIndex].width; }

std::string Name(int sizeIndex) {
  std::string name = "R";
  name += std::to_string(RmqrSizes[sizeIndex].height);
  name += 'x';
  name += std::to_string(RmqrSizes[sizeIndex].width);
  return name;
}

// A UTF-8 text as our encoder takes it without an ECI: Shift JIS bytes and
// the Kanji values.
PreparedText ShiftJisInput(const std::string& utf8) {
  const std::optional<PreparedText> p = PrepareText(Bytes(utf8), "SHIFT_JIS", true);
  EXPECT_TRUE(p.has_value()) << utf8;
  return p.value_or(PreparedText{});
}

// A symbol decoded (ours or zint's): its stream as segments.
struct Read {
  RmqrDecoded decoded;
  ParsedSegments parsed;
};

Read ReadMatrix(const std::vector<std::uint8_t>& modules, int height, int width) {
  Read r;
  EXPECT_EQ(RmqrDecodeMatrix(modules, height, width, r.decoded), QR_OK);
  r.parsed = SegmentsOfStream(r.decoded.stream);
  return r;
}

bool SameSegments(const ParsedSegments& a, const ParsedSegments& b) {
  if (a.segments.size() != b.segments.size()) return false;
  for (std::size_t i = 0; i < a.segments.size(); ++i)
    if (a.segments[i].mode != b.segments[i].mode ||
        !std::ranges::equal(a.segments[i].bytes, b.segments[i].bytes))
      return false;
  return true;
}

class RmqrTextZintTest : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!HaveProgram("zint")) GTEST_SKIP() << "zint is not installed";
  }
};

TEST_F(RmqrTextZintTest, MixedTextsTakeNoLargerSymbolThanZintsAndReadBackExactly) {
  std::mt19937 rng(23941);
  int compared = 0, sameMatrices = 0, smaller = 0, multiSegment = 0;
  for (const int level : {kRmqrLevelM, kRmqrLevelH})
    for (int runs = 1; runs <= 48; runs += 1 + runs / 6) {
      const std::string text = MixedText(rng, runs, 7);
      SCOPED_TRACE(text);
      const std::optional<ZintMatrix> peer = ZintRmqrAutoSize(text, level);
      const PreparedText input = ShiftJisInput(text);
      RmqrSymbol ours;
      const QrResult rc = RmqrEncodeText({level, -1, RmqrShape::kSmallestArea}, input.Input(), kRmqrEveryMode, ours);
      if (!peer) {  // beyond R17x139 for zint; we may still fit it
        EXPECT_TRUE(rc == QR_OK || rc == QR_ERR_CAPACITY);
        continue;
      }
      ASSERT_EQ(rc, QR_OK);
      const Read theirs = ReadMatrix(peer->modules, peer->height, peer->width);
      const Read back = ReadMatrix(ours.modules, ours.height, ours.width);
      EXPECT_EQ(back.parsed.bytes, ToShiftJis(text));
      EXPECT_LE(Area(ours.sizeIndex), Area(theirs.decoded.format.sizeIndex));
      smaller += Area(ours.sizeIndex) < Area(theirs.decoded.format.sizeIndex);
      multiSegment += back.parsed.segments.size() > 1;
      if (SameSegments(back.parsed, theirs.parsed) && ours.sizeIndex == theirs.decoded.format.sizeIndex) {
        EXPECT_EQ(ours.modules, peer->modules);
        ++sameMatrices;
      }
      ++compared;
    }
  EXPECT_GT(compared, 15);
  EXPECT_GT(multiSegment, 10);
  EXPECT_GT(sameMatrices, 5);
  std::printf("%d texts: %d in a smaller symbol than zint's, %d the same matrix\n", compared, smaller, sameMatrices);
}

TEST_F(RmqrTextZintTest, WhatZintFitsIntoASizeWeFitThereToo) {
  // At every size, long mixed texts zint writes there (--vers): ours at the
  // same size holds them too, as the exact bytes.
  std::mt19937 rng(2022);
  for (int sizeIndex = 0; sizeIndex < kRmqrSizeCount; ++sizeIndex)
    for (const int level : {kRmqrLevelM, kRmqrLevelH}) {
      SCOPED_TRACE(Name(sizeIndex) + (level == kRmqrLevelM ? " M" : " H"));
      int fitted = 0;
      for (int runs = 2 + RmqrDataCodewords(sizeIndex, level) / 3; runs >= 1 && fitted < 2; runs = runs * 3 / 4) {
        const std::string text = MixedText(rng, runs, runs > 1 ? 7 : 2);
        const std::optional<ZintMatrix> peer = ZintRmqr(text, sizeIndex, level);
        if (!peer) continue;
        RmqrSymbol ours;
        ASSERT_EQ(RmqrEncodeText({level, sizeIndex, RmqrShape::kSmallestArea}, ShiftJisInput(text).Input(),
                                 kRmqrEveryMode, ours),
                  QR_OK)
            << text;
        EXPECT_EQ(ReadMatrix(ours.modules, ours.height, ours.width).parsed.bytes, ToShiftJis(text)) << text;
        ++fitted;
        if (runs == 1) break;
      }
      EXPECT_GT(fitted, 0);
    }
}

// The largest single-mode text of each size and level: ours and zint's
// symbols of it are the same matrix, one character more is refused at that
// size by both and moves our automatic choice elsewhere (or, past
// R17x139, is refused).
TEST_F(RmqrTextZintTest, EachModesCapacityEdgeAgreesWithZint) {
  struct ModeCase {
    const char* name;
    const char* character;  // UTF-8
  };
  const ModeCase modes[] = {{"numeric", "7"}, {"alphanumeric", "A"}, {"byte", "a"}, {"Kanji", "漢"}};
  const auto repeated = [](const char* c, int n) {
    std::string s;
    for (int i = 0; i < n; ++i) s += c;
    return s;
  };
  for (const ModeCase& mode : modes)
    for (int sizeIndex = 0; sizeIndex < kRmqrSizeCount; ++sizeIndex)
      for (const int level : {kRmqrLevelM, kRmqrLevelH}) {
        SCOPED_TRACE(std::string(mode.name) + " " + Name(sizeIndex) + (level == kRmqrLevelM ? " M" : " H"));
        const RmqrEncodeRequest fixed{level, sizeIndex, RmqrShape::kSmallestArea};
        RmqrSymbol ours;
        int n = 0;
        while (RmqrEncodeText(fixed, ShiftJisInput(repeated(mode.character, n + 1)).Input(), kRmqrEveryMode, ours) ==
               QR_OK)
          ++n;
        ASSERT_GT(n, 0);
        const std::string edge = repeated(mode.character, n);
        const std::string over = repeated(mode.character, n + 1);
        EXPECT_EQ(RmqrEncodeText(fixed, ShiftJisInput(over).Input(), kRmqrEveryMode, ours), QR_ERR_CAPACITY);

        ASSERT_EQ(RmqrEncodeText(fixed, ShiftJisInput(edge).Input(), kRmqrEveryMode, ours), QR_OK);
        const std::optional<ZintMatrix> peer = ZintRmqr(edge, sizeIndex, level);
        ASSERT_TRUE(peer.has_value()) << n;
        EXPECT_EQ(ours.modules, peer->modules);
        EXPECT_FALSE(ZintRmqr(over, sizeIndex, level).has_value()) << n + 1;

        const QrResult rc = RmqrEncodeText({level, -1, RmqrShape::kSmallestArea}, ShiftJisInput(over).Input(),
                                           kRmqrEveryMode, ours);
        if (rc == QR_OK)
          EXPECT_NE(ours.sizeIndex, sizeIndex);
        else
          EXPECT_EQ(rc, QR_ERR_CAPACITY);
      }
}

// ECI designators of one, two and three bytes at fixed sizes: zint's symbol
// reads as the ECI and the bytes, our symbol of the segments read is zint's
// matrix, and our own segmentation of the same bytes reads back exactly in
// a symbol no larger than zint's choice.
TEST_F(RmqrTextZintTest, EciSymbolsMatchZintsAndReadBack) {
  struct EciCase {
    int eci;
    std::string text;
  };
  const EciCase cases[] = {
      {26, "Grüße 漢字 abc 12345"},          // UTF-8, one byte
      {26, "ABCDEF1234567890"},              // modes mixed after the ECI
      {899, "0123456789 BINARY data"},       // two bytes
      {123456, "Kanji 漢字 under a wide ECI"},  // three bytes
  };
  int matched = 0;
  for (const EciCase& c : cases)
    for (const int sizeIndex : {7, 14, 21, 26, 31})
      for (const int level : {kRmqrLevelM, kRmqrLevelH}) {
        SCOPED_TRACE(std::to_string(c.eci) + " " + Name(sizeIndex) + (level == kRmqrLevelM ? " M" : " H") + " " +
                     c.text);
        const std::optional<ZintMatrix> peer = ZintRmqr(c.text, sizeIndex, level, c.eci);
        if (!peer) {
          // Only where the text cannot fit: ours refuses it there too.
          RmqrSymbol ours;
          EXPECT_EQ(RmqrEncodeText({level, sizeIndex, RmqrShape::kSmallestArea, c.eci}, {Bytes(c.text), {}},
                                   kRmqrEveryMode, ours),
                    QR_ERR_CAPACITY);
          continue;
        }
        const Read theirs = ReadMatrix(peer->modules, peer->height, peer->width);
        EXPECT_EQ(theirs.parsed.eci, c.eci);
        EXPECT_EQ(theirs.parsed.bytes, c.text);

        RmqrSymbol rebuilt;
        ASSERT_EQ(RmqrEncodeSegments({level, sizeIndex, RmqrShape::kSmallestArea, c.eci}, theirs.parsed.segments,
                                     rebuilt),
                  QR_OK);
        EXPECT_EQ(rebuilt.modules, peer->modules);
        ++matched;

        RmqrSymbol ours;
        ASSERT_EQ(RmqrEncodeText({level, -1, RmqrShape::kSmallestArea, c.eci}, {Bytes(c.text), {}}, kRmqrEveryMode,
                                 ours),
                  QR_OK);
        const Read back = ReadMatrix(ours.modules, ours.height, ours.width);
        EXPECT_EQ(back.parsed.eci, c.eci);
        EXPECT_EQ(back.parsed.bytes, c.text);
        const std::optional<ZintMatrix> zintAuto = ZintRmqrAutoSize(c.text, level, c.eci);
        ASSERT_TRUE(zintAuto.has_value());
        EXPECT_LE(ours.height * ours.width, zintAuto->height * zintAuto->width);
      }
  EXPECT_GT(matched, 30);  // most sizes hold the texts
}

}  // namespace

// Without zint: the automatic choice against every fixed size, and refusals.
TEST(RmqrTextEncoder, TheShapeChoosesTheFirstSizeInItsOrderThatHoldsTheText) {
  std::mt19937 rng(77);
  for (int runs : {1, 3, 8, 20}) {
    const std::string text = MixedText(rng, runs, 6);
    const PreparedText input = ShiftJisInput(text);
    std::vector<int> holding;
    for (int i = 0; i < kRmqrSizeCount; ++i) {
      RmqrSymbol s;
      if (RmqrEncodeText({kRmqrLevelM, i, RmqrShape::kSmallestArea}, input.Input(), kRmqrEveryMode, s) == QR_OK)
        holding.push_back(i);
    }
    ASSERT_FALSE(holding.empty()) << text;
    const auto best = [&](auto key) {
      int chosen = holding[0];
      for (const int i : holding)
        if (key(i) < key(chosen)) chosen = i;
      return chosen;
    };
    const struct {
      RmqrShape shape;
      int expected;
    } shapes[] = {
        {RmqrShape::kSmallestArea, best([](int i) { return Area(i) * 100 + RmqrSizes[i].height; })},
        {RmqrShape::kLowest, best([](int i) { return RmqrSizes[i].height * 1000 + RmqrSizes[i].width; })},
        {RmqrShape::kNarrowest, best([](int i) { return RmqrSizes[i].width * 1000 + RmqrSizes[i].height; })},
    };
    for (const auto& s : shapes) {
      RmqrSymbol chosen;
      ASSERT_EQ(RmqrEncodeText({kRmqrLevelM, -1, s.shape}, input.Input(), kRmqrEveryMode, chosen), QR_OK);
      EXPECT_EQ(chosen.sizeIndex, s.expected) << text;
    }
  }
}

TEST(RmqrTextEncoder, RefusesWhatNoModeOrSizeHoldsAndReadsAnEmptyTextAsNoData) {
  RmqrSymbol s;
  const std::string digits(400, '1');
  const std::string kanji = "漢字";
  const PreparedText kanjiInput = ShiftJisInput(kanji);
  struct Case {
    const char* name;
    RmqrEncodeRequest request;
    QrTextInput input;
    std::uint32_t modes;
    QrResult expected;
  };
  const Case cases[] = {
      {"more digits than R17x139 holds", {}, {Bytes(digits), {}}, kRmqrEveryMode, QR_ERR_CAPACITY},
      {"Kanji with byte mode barred", {}, kanjiInput.Input(), QrModeBit(kQrModeKanji), QR_OK},
      {"no mode allowed", {}, {Bytes(digits).first(3), {}}, 0, QR_ERR_UNDEFINED},
      {"Chinese mode only", {}, {Bytes(digits).first(3), {}}, QrModeBit(kQrModeHanzi), QR_ERR_UNDEFINED},
      {"ECI beyond 999999", {kRmqrLevelM, -1, RmqrShape::kSmallestArea, 1000000}, {}, kRmqrEveryMode,
       QR_ERR_UNDEFINED},
      {"size 32", {kRmqrLevelM, 32, RmqrShape::kSmallestArea}, {}, kRmqrEveryMode, QR_ERR_UNDEFINED},
      {"level Q", {2, -1, RmqrShape::kSmallestArea}, {}, kRmqrEveryMode, QR_ERR_UNDEFINED},
  };
  for (const Case& c : cases)
    EXPECT_EQ(RmqrEncodeText(c.request, c.input, c.modes, s), c.expected) << c.name;

  ASSERT_EQ(RmqrEncodeText({}, {}, kRmqrEveryMode, s), QR_OK);
  EXPECT_EQ(s.sizeIndex, RmqrSizeIndex(11, 27));
  RmqrDecoded decoded;
  EXPECT_EQ(RmqrDecodeMatrix(s.modules, s.height, s.width, decoded), QR_ERR_NO_DATA);
}
