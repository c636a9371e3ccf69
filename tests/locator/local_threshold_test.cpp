// SPDX-License-Identifier: Apache-2.0
// The local threshold against its definition, pixel by pixel: each block of
// 8 x 8 pixels is judged by the darkest and lightest level of its 3 x 3
// neighbourhood (or, by the own-block reach, of itself where it holds 48
// levels or more), the global threshold where that range is under 24. The
// pictures' sides are mostly not multiples of 8, so the last, narrower
// blocks of a row and a column are where a fault would show.
#include "engine/locator/local_threshold.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <vector>

using namespace qr2d::engine;

namespace {

std::vector<std::uint8_t> Reference(const QrGreyPicture& g, QrThresholdReach reach) {
  const int w = g.width, h = g.height, bw = (w + 7) / 8, bh = (h + 7) / 8;
  const auto range = [&](int bx0, int bx1, int by0, int by1, int& lo, int& hi) {
    lo = 255, hi = 0;
    for (int y = std::max(0, by0 * 8); y < std::min(h, (by1 + 1) * 8); ++y)
      for (int x = std::max(0, bx0 * 8); x < std::min(w, (bx1 + 1) * 8); ++x)
        lo = std::min<int>(lo, g.grey[static_cast<std::size_t>(y) * w + x]),
        hi = std::max<int>(hi, g.grey[static_cast<std::size_t>(y) * w + x]);
  };
  std::vector<std::uint8_t> out(g.grey.size());
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) {
      const int bx = x / 8, by = y / 8;
      int lo = 0, hi = 0;
      range(std::max(0, bx - 1), std::min(bw - 1, bx + 1), std::max(0, by - 1), std::min(bh - 1, by + 1), lo, hi);
      int ownLo = 0, ownHi = 0;
      range(bx, bx, by, by, ownLo, ownHi);
      if (reach == QrThresholdReach::kOwnBlockFirst && ownHi - ownLo >= 48) lo = ownLo, hi = ownHi;
      const int t = hi - lo < 24 ? std::min(g.threshold, 255) : (lo + hi + 1) / 2;
      out[static_cast<std::size_t>(y) * w + x] = g.grey[static_cast<std::size_t>(y) * w + x] < t ? 0 : 255;
    }
  return out;
}

}  // namespace

TEST(LocalThreshold, EveryPixelAsTheDefinitionJudgesIt) {
  std::mt19937 rng(88);
  struct Size {
    int w, h;
  };
  const Size sizes[] = {{241, 240}, {1, 1}, {7, 9}, {8, 8}, {9, 8}, {17, 23}, {64, 3}, {100, 41}};
  // One storage and one output for all, largest first, as a workspace keeps them.
  QrLocalThresholdStorage storage;
  QrGreyPicture binary;
  for (const Size s : sizes)
    for (int trial = 0; trial < 3; ++trial) {
      // Blocks of their own level and spread: flat paper, faint print and
      // sharp edges side by side.
      QrGreyPicture g;
      g.width = s.w, g.height = s.h;
      g.threshold = trial == 2 ? 256 : static_cast<int>(rng() % 256);
      g.grey.resize(static_cast<std::size_t>(s.w) * s.h);
      std::vector<int> base(static_cast<std::size_t>((s.w + 3) / 4 + 1) * ((s.h + 3) / 4 + 1));
      std::vector<int> spread(base.size());
      for (std::size_t i = 0; i < base.size(); ++i) base[i] = static_cast<int>(rng() % 256), spread[i] = static_cast<int>(rng() % 90);
      for (int y = 0; y < s.h; ++y)
        for (int x = 0; x < s.w; ++x) {
          const std::size_t cell = static_cast<std::size_t>(y / 4) * ((s.w + 3) / 4 + 1) + x / 4;
          const int level = base[cell] + static_cast<int>(rng() % (spread[cell] + 1)) - spread[cell] / 2;
          g.grey[static_cast<std::size_t>(y) * s.w + x] = static_cast<std::uint8_t>(std::clamp(level, 0, 255));
        }
      for (const QrThresholdReach reach : {QrThresholdReach::kNeighbourhood, QrThresholdReach::kOwnBlockFirst}) {
        ASSERT_EQ(QrLocalThreshold(g, reach, storage, binary), QR_OK);
        EXPECT_EQ(binary.width, s.w);
        EXPECT_EQ(binary.height, s.h);
        EXPECT_EQ(binary.grey, Reference(g, reach))
            << s.w << " x " << s.h << ", trial " << trial << (reach == QrThresholdReach::kOwnBlockFirst ? ", own block" : "");
      }
    }
}
