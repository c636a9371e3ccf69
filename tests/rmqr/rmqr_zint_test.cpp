// SPDX-License-Identifier: Apache-2.0
// rMQR symbols of every size and both levels written by zint: our decoder
// reads them to the exact bytes, and our encoder, given the segments read,
// writes the same matrix module for module (rMQR has one mask, so the
// segments, size and level determine the symbol).
#include <gtest/gtest.h>

#include <random>
#include <string>

#include "engine/rmqr_decoder.h"
#include "engine/rmqr_encoder.h"
#include "engine/tables.h"
#include "support/process.h"
#include "support/zint_rmqr.h"

using namespace qr2d::engine;

namespace {

struct PeerSymbol {
  std::string text;
  ZintMatrix matrix;
};

// The longest mixed text (in runs) zint fits into the size at the level.
std::optional<PeerSymbol> FittingSymbol(std::mt19937& rng, int sizeIndex, int level) {
  for (int runs = 2 + RmqrDataCodewords(sizeIndex, level) / 3; runs >= 1; runs = runs * 3 / 4) {
    for (int attempt = 0; attempt < 3; ++attempt) {
      const std::string text = MixedText(rng, runs, runs > 1 ? 7 : 2);
      if (auto m = ZintRmqr(text, sizeIndex, level)) return PeerSymbol{text, std::move(*m)};
    }
    if (runs == 1) break;
  }
  return std::nullopt;
}

class ZintRmqrTest : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!HaveProgram("zint")) GTEST_SKIP() << "zint is not installed";
  }
};

TEST_F(ZintRmqrTest, EverySizeAndLevelReadsExactlyAndRebuildsTheSameMatrix) {
  std::mt19937 rng(2022);
  int kanjiSegments = 0, mixedSymbols = 0;
  for (int sizeIndex = 0; sizeIndex < kRmqrSizeCount; ++sizeIndex) {
    for (const int level : {kRmqrLevelM, kRmqrLevelH}) {
      SCOPED_TRACE("R" + std::to_string(RmqrSizes[sizeIndex].height) + "x" +
                   std::to_string(RmqrSizes[sizeIndex].width) + (level == kRmqrLevelM ? " M" : " H"));
      const std::optional<PeerSymbol> peer = FittingSymbol(rng, sizeIndex, level);
      ASSERT_TRUE(peer.has_value());
      ASSERT_EQ(peer->matrix.height, RmqrSizes[sizeIndex].height);
      ASSERT_EQ(peer->matrix.width, RmqrSizes[sizeIndex].width);

      RmqrDecoded decoded;
      ASSERT_EQ(RmqrDecodeMatrix(peer->matrix.modules, peer->matrix.height, peer->matrix.width, decoded), QR_OK);
      EXPECT_EQ(decoded.format.sizeIndex, sizeIndex);
      EXPECT_EQ(decoded.format.level, level);
      EXPECT_EQ(decoded.correctedCount, 0);
      const ParsedSegments parsed = SegmentsOfStream(decoded.stream);
      EXPECT_EQ(parsed.bytes, ToShiftJis(peer->text)) << peer->text;

      RmqrSymbol ours;
      ASSERT_EQ(RmqrEncodeSegments({level, sizeIndex, RmqrShape::kSmallestArea}, parsed.segments, ours), QR_OK);
      EXPECT_EQ(ours.modules, peer->matrix.modules) << peer->text;

      for (const RmqrSegment& s : parsed.segments) kanjiSegments += s.mode == kQrModeKanji;
      mixedSymbols += parsed.segments.size() > 1;
    }
  }
  // The texts reached the modes they were made for.
  EXPECT_GT(kanjiSegments, 10);
  EXPECT_GT(mixedSymbols, 40);
}

TEST_F(ZintRmqrTest, TheAutomaticSizeIsZintsSmallestArea) {
  // zint's own choice for texts from a few characters to the largest size's
  // capacity; ours for the segments it wrote is the same size.
  std::mt19937 rng(139);
  int compared = 0;
  for (const int level : {kRmqrLevelM, kRmqrLevelH})
    for (int runs = 1; runs <= 40; runs += 1 + runs / 4) {
      const std::string text = MixedText(rng, runs, 7);
      const std::optional<ZintMatrix> peer = ZintRmqrAutoSize(text, level);
      if (!peer) continue;  // beyond R17x139
      RmqrDecoded decoded;
      ASSERT_EQ(RmqrDecodeMatrix(peer->modules, peer->height, peer->width, decoded), QR_OK) << text;
      const ParsedSegments parsed = SegmentsOfStream(decoded.stream);
      int size = -1;
      ASSERT_EQ(RmqrChooseSize({level, -1, RmqrShape::kSmallestArea}, parsed.segments, size), QR_OK) << text;
      EXPECT_EQ(size, decoded.format.sizeIndex) << text;
      ++compared;
    }
  EXPECT_GT(compared, 15);
}

}  // namespace
