// SPDX-License-Identifier: Apache-2.0
// The finder scan's dark-bit masks: the dispatched copy against the plain one.
#include "engine/locator/dark_bits.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <vector>

using namespace qr2d::engine;

// Checks the dark masks, one bit per pixel, against the portable routine, first in pieces of up to
// 64 pixels, then over whole rows split into 64-bit words. Fixed seeds make each run repeat the
// same pixels.
TEST(DarkBits, DispatchedCopyMatchesThePlainOne) {
  std::mt19937 rng(64);
  std::vector<std::uint8_t> row(64);
  for (int trial = 0; trial < 200; ++trial) {
    // About three quarters of the pixels sit within one level of 0 or 255; the cast wraps -1 to
    // 255 and 256 to 0.
    for (auto& v : row) v = static_cast<std::uint8_t>(rng() % 4 == 0 ? rng() : (trial % 2 ? 0 : 255) + rng() % 3 - 1);
    for (const int threshold : {0, 1, 127, 128, 200, 255, 256})
      for (const int n : {1, 7, 15, 16, 17, 48, 63, 64})
        ASSERT_EQ(QrDarkBits(row.data(), n, threshold), QrDarkBitsPortable(row.data(), n, threshold))
            << "threshold " << threshold << " n " << n;
  }
  // Level 0 is dark from threshold 1 on, level 255 only at 256.
  std::vector<std::uint8_t> extremes(64, 255);
  extremes[3] = 0;
  // Pixel 3 must set bit 3, so the row's first pixel is the lowest bit.
  EXPECT_EQ(QrDarkBits(extremes.data(), 64, 1), std::uint64_t{1} << 3);
  EXPECT_EQ(QrDarkBits(extremes.data(), 64, 0), 0u);
  EXPECT_EQ(QrDarkBits(extremes.data(), 64, 256), ~std::uint64_t{0});
}

TEST(DarkBits, WholeRowsAsTheirWords) {
  std::mt19937 rng(65);
  for (const int w : {1, 17, 63, 64, 65, 127, 128, 200, 240, 641}) {
    std::vector<std::uint8_t> row(static_cast<std::size_t>(w));
    // Levels 100 to 104 straddle thresholds 101 and 102.
    for (auto& v : row) v = static_cast<std::uint8_t>(rng() % 3 == 0 ? rng() : 100 + rng() % 5);
    for (const int threshold : {0, 1, 101, 102, 128, 255, 256}) {
      // Rounds up, so 65 pixels take two words; the nonzero fill exposes stale bits.
      std::vector<std::uint64_t> words(static_cast<std::size_t>(w + 63) / 64, 0x5555);
      QrDarkRowBits(row.data(), w, threshold, words.data());
      for (int x = 0; x < w; x += 64)
        ASSERT_EQ(words[static_cast<std::size_t>(x / 64)], QrDarkBitsPortable(row.data() + x, std::min(64, w - x), threshold))
            << "width " << w << " threshold " << threshold << " word " << x / 64;
    }
  }
}
