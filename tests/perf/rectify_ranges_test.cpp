// SPDX-License-Identifier: Apache-2.0
// The rectification solves each canvas row's in-picture pixel range once,
// reads the picture in place where the canvas has not yet overwritten it and
// samples eight pixels at a time where the processor allows; here against a
// plain per-pixel reference over a separate source, over random maps that
// reach past every edge (negative, zero and steep coefficients, offsets that
// land exactly on the borders) and maps whose canvas lies over its own source.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <random>
#include <vector>

#include "engine/locator/binarize.h"
#include "engine/locator/rectify.h"

using namespace qr2d::engine;

namespace {

std::vector<std::uint8_t> Reference(const std::vector<std::uint8_t>& source, std::int32_t w, std::int32_t h,
                                    const AffineMap& map) {
  std::vector<std::uint8_t> out(source.size(), kQrLight);
  const std::int64_t q0 = QrFixedPoint(map.a[0]), q1 = QrFixedPoint(map.a[1]);
  const std::int64_t q2 = QrFixedPoint(map.a[2]), q3 = QrFixedPoint(map.a[3]);
  std::int64_t rowX = QrFixedPoint(map.a[4]) + 32768, rowY = QrFixedPoint(map.a[5]) + 32768;
  const std::int64_t m = std::min(w, h);
  for (std::int64_t v = 0; v < m; ++v, rowX += q1, rowY += q3) {
    std::int64_t xq = rowX, yq = rowY;
    for (std::int64_t u = 0; u < m; ++u, xq += q0, yq += q2) {
      const std::int64_t x = xq >> 15, y = yq >> 15;
      if (x > 0 && x < w && y > 0 && y < h) out[v * w + u] = source[y * w + x] > 200 ? kQrLight : kQrDark;
    }
  }
  return out;
}

// Both entry points on the same source, with stale work storage.
void ExpectBothEqualReference(const std::vector<std::uint8_t>& source, std::int32_t w, std::int32_t h,
                              const AffineMap& map, std::mt19937& rng, const char* what) {
  const std::vector<std::uint8_t> expected = Reference(source, w, h, map);
  for (const bool portable : {false, true}) {
    std::vector<std::uint8_t> picture = source, copy(source.size());
    for (auto& c : copy) c = static_cast<std::uint8_t>(rng());
    if (portable)
      QrRectifyPicturePortable(picture, copy, w, h, map);
    else
      QrRectifyPicture(picture, copy, w, h, map);
    ASSERT_EQ(picture, expected) << what << (portable ? " (portable)" : "");
  }
}

std::vector<std::uint8_t> Grey(std::size_t n, std::mt19937& rng) {
  std::uniform_int_distribution<int> grey(0, 255);
  std::vector<std::uint8_t> source(n);
  for (auto& p : source) p = static_cast<std::uint8_t>(grey(rng));
  return source;
}

}  // namespace

TEST(RectifyRanges, EqualThePerPixelBoundsCheck) {
  std::mt19937 rng(23);
  std::uniform_real_distribution<float> coefficient(-2.5f, 2.5f), offset(-60.0f, 120.0f);
  std::uniform_int_distribution<int> pick(0, 5);
  const float special[] = {0.0f, 1.0f, -1.0f, 1e-8f, 0.5f, 40.0f};
  for (int trial = 0; trial < 400; ++trial) {
    const std::int32_t w = 37 + trial % 23, h = 29 + trial % 31;
    const std::vector<std::uint8_t> source = Grey(static_cast<std::size_t>(w) * h, rng);
    AffineMap map;
    for (int i = 0; i < 4; ++i) map.a[i] = trial % 3 == 0 ? special[pick(rng)] : coefficient(rng);
    for (int i = 4; i < 6; ++i) map.a[i] = trial % 5 == 0 ? static_cast<float>(pick(rng) * 7 - 7) : offset(rng);
    ExpectBothEqualReference(source, w, h, map, rng, "random map");
  }
}

TEST(RectifyRanges, CanvasOverItsOwnSourceReadsTheOriginalPixels) {
  // Each map makes some canvas rows read picture rows that earlier canvas
  // rows have already replaced (or rows they replace themselves).
  struct Case {
    const char* what;
    std::int32_t w, h;
    AffineMap map;
  };
  const Case cases[] = {
      {"flipped upside down", 64, 48, {{1, 0, 0, -1, 0, 46}}},
      {"flipped, scaled down", 80, 60, {{0.4f, 0, 0, -0.4f, 20, 45}}},
      {"one row up", 50, 50, {{1, 0, 0, 1, 0, -2}}},
      {"one row down", 50, 50, {{1, 0, 0, 1, 0, 0.5f}}},
      {"transposed", 45, 45, {{0, 1, 1, 0, 0, 0}}},
      {"quarter turn", 70, 52, {{0, -1, 1, 0, 50, 0}}},
      {"rotated and flipped, like a camera frame", 96, 72, {{0.38f, 0.07f, 0.05f, -0.39f, 21, 58}}},
      {"steep shear across rows", 64, 64, {{0.1f, 0, 1.7f, 0.2f, 5, -30}}},
      {"wide picture, short canvas", 300, 12, {{0.9f, 0.3f, 0.2f, -0.8f, 100, 10}}},
      {"tall picture, narrow canvas", 12, 300, {{0.8f, -0.2f, 3.1f, 0.9f, 2, 40}}},
      {"rows too long for the vector lanes", 33000, 3, {{-400, 0, 0, 1, 32000, 0}}},
  };
  std::mt19937 rng(5);
  for (const Case& c : cases) {
    const std::vector<std::uint8_t> source = Grey(static_cast<std::size_t>(c.w) * c.h, rng);
    ExpectBothEqualReference(source, c.w, c.h, c.map, rng, c.what);
  }
}

TEST(RectifyRanges, MagnifyingMapsTurnedSlightlyEitherWay) {
  // Camera-like maps: under one source pixel per canvas pixel, turned a
  // little, mirrored or not, so that runs of canvas pixels read a few
  // neighbouring source rows; pictures from narrower than one vector of
  // pixels up, with the symbol reaching to the right and bottom edges.
  std::mt19937 rng(41);
  std::uniform_real_distribution<float> scale(0.2f, 1.0f), turn(-0.15f, 0.15f), unit(0.0f, 1.0f);
  const std::int32_t widths[] = {9, 16, 17, 31, 64, 90};
  for (int trial = 0; trial < 300; ++trial) {
    const std::int32_t w = widths[trial % 6], h = 12 + trial % 47;
    const std::vector<std::uint8_t> source = Grey(static_cast<std::size_t>(w) * h, rng);
    AffineMap map;
    map.a[0] = scale(rng) * (rng() % 2 ? 1.0f : -1.0f);
    map.a[3] = scale(rng) * (rng() % 2 ? 1.0f : -1.0f);
    map.a[1] = turn(rng), map.a[2] = turn(rng);
    map.a[4] = unit(rng) * static_cast<float>(w), map.a[5] = unit(rng) * static_cast<float>(h);
    ExpectBothEqualReference(source, w, h, map, rng, "magnifying map");
  }
}

TEST(RectifyRanges, StepsAroundOnePixelAcrossAndAFewRowsDown) {
  // Steps per canvas pixel either side of one source column and of the
  // fifteenth part of two and of four source rows, where runs of sixteen
  // canvas pixels begin to reach a seventeenth column, a fourth row or a
  // sixth; and either side of the fifteenth part of five rows, past which
  // no run fits within five.
  const float across[] = {1.0f, 1.0001f, -1.0001f, 1.06f, -1.06f, 0.999f};
  const float down[] = {4369.0f / 32768,  4370.0f / 32768,  -4370.0f / 32768, 4500.0f / 32768,  0.0f,
                        8738.0f / 32768,  -8738.0f / 32768, 8739.0f / 32768,  -8739.0f / 32768, 9000.0f / 32768,
                        10922.0f / 32768, -10923.0f / 32768};
  std::mt19937 rng(29);
  for (const float a : across)
    for (const float d : down)
      for (const float start : {0.0f, 0.4f, 0.97f}) {
        const std::int32_t w = 96, h = 80;
        const std::vector<std::uint8_t> source = Grey(static_cast<std::size_t>(w) * h, rng);
        const AffineMap map{{a, 0.02f, d, 0.9f, a < 0 ? 90.0f + start : start, 3.0f + start}};
        ExpectBothEqualReference(source, w, h, map, rng, "step at a limit");
      }
}

TEST(RectifyRanges, QuarterTurnedRowsOverTheirOwnSourceReadTheOriginalPixels) {
  // Canvas rows reading one source column each, and source rows that the
  // canvas rows themselves, or their neighbours sixteen at a time, replace:
  // offsets in y walk the smallest row read past every canvas row, so some
  // groups of sixteen rows read their own last row or the row just below.
  std::mt19937 rng(31);
  for (const float down : {0.5f, -0.5f, 0.9f})
    for (const float across : {0.5f, -0.5f})
      for (int step = 0; step < 80; ++step) {
        const std::int32_t w = 96, h = 96 + step % 3;
        const std::vector<std::uint8_t> source = Grey(static_cast<std::size_t>(w) * h, rng);
        const float y0 = down < 0 ? 20.0f + step * 0.75f : -40.0f + step * 0.75f;
        const float x0 = across < 0 ? 60.0f : 2.0f;
        const AffineMap map{{0.0f, across, down, 0.0f, x0, y0}};
        ExpectBothEqualReference(source, w, h, map, rng, "quarter turn over its own source");
      }
}

TEST(RectifyRanges, StepsDownTheCanvasAroundOnePixelAcrossAndAFewRowsDown) {
  // The same limits for steps from canvas row to canvas row, with steps
  // along a canvas row that cross many source rows, as in a quarter turn:
  // runs of sixteen canvas rows begin to reach a seventeenth column, a
  // fourth row or a sixth.
  const float across[] = {1.0f, 32769.0f / 32768, -32769.0f / 32768, 1.06f, -1.06f, 0.999f, 0.3f};
  const float down[] = {4369.0f / 32768, 4370.0f / 32768,  -4370.0f / 32768, 8738.0f / 32768, -8738.0f / 32768,
                        8739.0f / 32768, -8739.0f / 32768, 9000.0f / 32768,  0.0f};
  std::mt19937 rng(37);
  for (const float a : across)
    for (const float d : down)
      for (const float along : {0.6f, -0.6f, 0.28f})
        for (const float start : {0.0f, 0.4f, 0.97f}) {
          const std::int32_t w = 96, h = 80;
          const std::vector<std::uint8_t> source = Grey(static_cast<std::size_t>(w) * h, rng);
          const AffineMap map{{0.02f, a, along, d, a < 0 ? 90.0f + start : start, (along < 0 ? 75.0f : 3.0f) + start}};
          ExpectBothEqualReference(source, w, h, map, rng, "step down the canvas at a limit");
        }
}
