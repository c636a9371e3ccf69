// SPDX-License-Identifier: Apache-2.0
#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <vector>

#include "image/pixel_convert.h"

using namespace qr2d::engine;

namespace {

using Bytes = std::vector<std::uint8_t>;

// Entry v is v, 255 - v, v / 2, so a wrong index or swapped channels show up in the comparison.
// Entry 10, for example, is 10, 245, 5.
std::array<std::uint8_t, kPaletteSize> RampPalette() {
  std::array<std::uint8_t, kPaletteSize> palette{};
  for (int v = 0; v < 256; ++v) {
    palette[4 * v] = static_cast<std::uint8_t>(v);
    palette[4 * v + 1] = static_cast<std::uint8_t>(255 - v);
    palette[4 * v + 2] = static_cast<std::uint8_t>(v / 2);
    palette[4 * v + 3] = 0x77;  // reserved: never copied
  }
  return palette;
}

// 255 is the highest index a source byte can hold, and its entry occupies the last four bytes of
// the palette, 1020 to 1023.
TEST(ExpandPalette8To24, Entry255GivesItsBlueGreenRedOnly) {
  auto palette = RampPalette();
  palette[4 * 255 + 0] = 1;
  palette[4 * 255 + 1] = 2;
  palette[4 * 255 + 2] = 3;
  palette[4 * 255 + 3] = 4;
  const Bytes src{255};
  Bytes dst(3, 0);
  ASSERT_TRUE(ExpandPalette8To24(dst, 3, src, 1, 1, 1, palette));
  EXPECT_EQ(dst, (Bytes{1, 2, 3}));
}

// Width 5 with 8-byte source rows and 20-byte destination rows: the source
// padding is never converted and the destination gaps are never written.
TEST(ExpandPalette8To24, SkipsSourcePaddingAndLeavesDestinationGaps) {
  const auto palette = RampPalette();
  constexpr int kWidth = 5, kHeight = 3;
  constexpr std::size_t kSrcStride = 8, kDstStride = 20;
  // The three padding bytes of each row hold 0xFF, while the real indices stop at 24, so padding
  // taken as a pixel would bring in the colours of entry 255.
  Bytes src(kSrcStride * kHeight, 0xFF);
  for (int y = 0; y < kHeight; ++y)
    for (int x = 0; x < kWidth; ++x) src[y * kSrcStride + x] = static_cast<std::uint8_t>(10 * y + x);
  // 0xAB marks bytes that nobody has written. Each row fills 15 of its 20 bytes and leaves five
  // marked.
  Bytes dst(kDstStride * kHeight, 0xAB);
  ASSERT_TRUE(ExpandPalette8To24(dst, kDstStride, src, kSrcStride, kWidth, kHeight, palette));
  for (int y = 0; y < kHeight; ++y) {
    for (int x = 0; x < kWidth; ++x) {
      const int v = 10 * y + x;
      for (int c = 0; c < 3; ++c) EXPECT_EQ(dst[y * kDstStride + 3 * x + c], palette[4 * v + c]) << x << "," << y;
    }
    for (std::size_t i = 3 * kWidth; i < kDstStride; ++i) EXPECT_EQ(dst[y * kDstStride + i], 0xAB);
  }
}

// Widths around the group of four: every pixel's three bytes arrive, the
// group pixels' fourth byte is 0, a leftover pixel's fourth byte and the row
// gap are untouched.
TEST(Expand24To32, EveryWidthAroundTheGroupOfFour) {
  // 1 and 3 never fill a group, 4 and 8 fill groups exactly, 5, 9 and 13 leave one pixel over, and
  // 7 leaves three.
  for (int width : {1, 3, 4, 5, 7, 8, 9, 13}) {
    SCOPED_TRACE(width);
    constexpr int kHeight = 2;
    // Both strides exceed the row length, so a routine that ran straight on from one row to the
    // next would misplace the second row.
    const std::size_t srcStride = 3 * width + 2, dstStride = 4 * width + 4;
    Bytes src(srcStride * kHeight);
    // 13 is odd, so values repeat only after 256 bytes. The largest source here has 82, so no two
    // of its bytes are equal and a misplaced one is noticed.
    for (std::size_t i = 0; i < src.size(); ++i) src[i] = static_cast<std::uint8_t>(i * 13 + 1);
    Bytes dst(dstStride * kHeight, 0xCD);
    ASSERT_TRUE(Expand24To32(dst, dstStride, src, srcStride, width, kHeight));
    // Integer division rounds down to whole groups: width 7 gives 4, so pixels 0 to 3 end in 0 and
    // pixels 4 to 6 keep 0xCD.
    const int grouped = width / 4 * 4;
    for (int y = 0; y < kHeight; ++y) {
      for (int x = 0; x < width; ++x) {
        for (int c = 0; c < 3; ++c) EXPECT_EQ(dst[y * dstStride + 4 * x + c], src[y * srcStride + 3 * x + c]);
        EXPECT_EQ(dst[y * dstStride + 4 * x + 3], x < grouped ? 0 : 0xCD) << "x=" << x;
      }
      for (std::size_t i = 4 * width; i < dstStride; ++i) EXPECT_EQ(dst[y * dstStride + i], 0xCD);
    }
  }
}

// Arguments that would make either routine step outside its buffers.
TEST(PixelConversions, RefuseRowsThatDoNotFitAndWriteNothing) {
  const auto palette = RampPalette();
  // 8, 4, 24, 12, 4, 2 would be a valid call, and each case changes one value of it. With the
  // overflowing stride, the end of the second row, stride + 4, wraps round to 3 and would seem to
  // fit in 8 bytes.
  struct Case {
    const char* what;
    std::size_t srcSize, srcStride, dstSize, dstStride;
    int width, height;
  };
  // For ExpandPalette8To24 (1 -> 3 bytes per pixel), 4 pixels x 2 rows.
  const Case cases[] = {
      {"source one byte short", 7, 4, 24, 12, 4, 2},
      {"destination one byte short", 8, 4, 23, 12, 4, 2},
      {"source stride shorter than a row", 8, 3, 24, 12, 4, 2},
      {"destination stride shorter than a row", 8, 4, 24, 11, 4, 2},
      {"zero width", 8, 4, 24, 12, 0, 2},
      {"zero height", 8, 4, 24, 12, 4, 0},
      {"stride that overflows", 8, static_cast<std::size_t>(-1), 24, 12, 4, 2},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Index 1 expands to 1, 254, 0. None of these is the 0x5A filler, so even a partial write
    // would be seen.
    const Bytes src(c.srcSize, 1);
    Bytes dst(c.dstSize, 0x5A);
    EXPECT_FALSE(ExpandPalette8To24(dst, c.dstStride, src, c.srcStride, c.width, c.height, palette));
    EXPECT_EQ(dst, Bytes(c.dstSize, 0x5A));
  }
  // The source is exactly long enough, which leaves the destination as the only reason to refuse.
  const Bytes src(12, 1);
  Bytes dst(15, 0x5A);  // 4 pixels need 16
  EXPECT_FALSE(Expand24To32(dst, 16, src, 12, 4, 1));
  EXPECT_EQ(dst, Bytes(15, 0x5A));
}

}  // namespace
