// SPDX-License-Identifier: Apache-2.0
// The locator's grey entry: a picture of grey levels binarises exactly as
// the same picture widened to three equal bytes a pixel does, in the packed
// rows and in the rows too wide for them.
#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "engine/locator/binarize.h"
#include "engine/locator/binarize_bit_rows.h"
#include "engine/locator/finder_bits.h"

using namespace qr2d::engine;

namespace {

TEST(GreyBinarize, GreyLevelsGiveTheBinaryPictureOfTheirBgrForm) {
  for (const std::int32_t width : {1, 37, 64, kQrBitRowMaxWidth + 3}) {
    const std::int32_t height = width > 1000 ? 3 : 29;
    const std::size_t n = static_cast<std::size_t>(width) * height;
    std::vector<std::uint8_t> grey(n), bgr(3 * n);
    std::uint32_t state = 12345;
    for (std::size_t i = 0; i < n; ++i) {
      state = state * 1103515245u + 12345u;
      // Blocks of dark and light with noise, so that despeckling has work.
      const bool dark = ((i % width) / 5 + (i / width) / 4) % 2 == 0;
      grey[i] = static_cast<std::uint8_t>((dark ? 40 : 200) + static_cast<int>(state >> 27) * 3);
      bgr[3 * i] = bgr[3 * i + 1] = bgr[3 * i + 2] = grey[i];
    }
    const QrBitPlaneLayout plane = QrFinderPlaneLayout(width, height);
    std::vector<std::uint8_t> fromBgr(n), fromGrey(n);
    std::vector<std::uint64_t> darkBgr(plane.words, ~0ull), darkGrey(plane.words, 0);
    const int tBgr = QrBinarizePicture(bgr, width, height, fromBgr, plane.rowStride, darkBgr);
    const int tGrey = QrBinarizeGreyPicture(grey, width, height, fromGrey, plane.rowStride, darkGrey);
    EXPECT_EQ(tGrey, tBgr) << "width " << width;
    EXPECT_EQ(fromGrey, fromBgr) << "width " << width;
    EXPECT_EQ(darkGrey, darkBgr) << "width " << width;
  }
}

}  // namespace
