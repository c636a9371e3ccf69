// Binarisation: grey weights in storage order, the accumulating threshold
// iteration and the in-place despeckle pass.
#include "engine/locator/binarize.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// A binary picture from text rows, first string = stored row 0; '#' dark.
std::vector<std::uint8_t> Binary(const std::vector<std::string>& rows) {
  std::vector<std::uint8_t> b;
  for (const std::string& r : rows)
    for (char c : r) b.push_back(c == '#' ? kQrDark : kQrLight);
  return b;
}

std::vector<std::string> Text(const std::vector<std::uint8_t>& b, int w) {
  std::vector<std::string> rows;
  for (std::size_t i = 0; i < b.size(); i += w) {
    std::string r;
    for (int x = 0; x < w; ++x) r += b[i + x] == kQrDark ? '#' : '.';
    rows.push_back(r);
  }
  return rows;
}

std::array<std::int64_t, 256> Histogram(std::initializer_list<std::pair<int, int>> levels) {
  std::array<std::int64_t, 256> h{};
  for (auto [level, count] : levels) h[level] += count;
  return h;
}

}  // namespace

TEST(GreyLevel, FirstStoredByteHasTheLargeWeightOfTheThreeSmallOnes) {
  // Bitmap order is blue, green, red: blue gets 9798, red 3735.
  EXPECT_EQ(QrGreyLevel(255, 0, 0), 76);
  EXPECT_EQ(QrGreyLevel(0, 255, 0), 149);
  EXPECT_EQ(QrGreyLevel(0, 0, 255), 29);
  EXPECT_EQ(QrGreyLevel(255, 255, 255), 255);
  EXPECT_EQ(QrGreyLevel(0, 0, 0), 0);
}

TEST(Threshold, UniformAndMixedHistograms) {
  struct Case {
    std::array<std::int64_t, 256> histogram;
    int threshold;
  };
  const Case cases[] = {
      {Histogram({{0, 10}}), 0},
      {Histogram({{1, 10}}), 1},      // 127 -> 0 -> 1 -> 1
      {Histogram({{90, 7}}), 90},     // a level at or below 127 ends on itself
      {Histogram({{127, 3}}), 127},
      {Histogram({{200, 5}}), 100},   // above 127: half of it, still below
      {Histogram({{255, 9}}), 127},   // stops after the first iteration
      {Histogram({{20, 50}, {220, 50}}), 120},
      // The class sums are never cleared between iterations: clearing them
      // would stop at 20 here.
      {Histogram({{33, 4}, {37, 1}, {79, 1}}), 41},
  };
  for (const Case& c : cases) EXPECT_EQ(QrIterateThreshold(c.histogram), c.threshold);
}

TEST(Binarize, UniformPicturesAreAllDarkOrAllLight) {
  struct Case {
    std::uint8_t b, g, r;
    std::uint8_t value;
  };
  for (const Case& c : {Case{0, 0, 0, kQrDark}, Case{100, 100, 100, kQrDark}, Case{127, 127, 127, kQrDark},
                        Case{255, 255, 255, kQrLight}, Case{180, 180, 180, kQrLight}}) {
    const int w = 9, h = 7;
    std::vector<std::uint8_t> pixels(3 * w * h);
    for (std::size_t i = 0; i < pixels.size(); i += 3) pixels[i] = c.b, pixels[i + 1] = c.g, pixels[i + 2] = c.r;
    std::vector<std::uint8_t> out(w * h, 77);
    QrBinarizePicture(pixels, w, h, out);
    EXPECT_EQ(out, std::vector<std::uint8_t>(w * h, c.value)) << int(c.g);
  }
}

TEST(Binarize, ThresholdSplitsTwoLevelsAndWritesEveryPixel) {
  // Left half grey 40, right half grey 210, as blue-only and red-only pixels
  // of the same grey levels would not be: the weights are per byte position.
  const int w = 8, h = 4;
  std::vector<std::uint8_t> pixels(3 * w * h);
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) {
      const std::uint8_t v = x < 4 ? 40 : 210;
      std::uint8_t* p = &pixels[3 * (y * w + x)];
      p[0] = p[1] = p[2] = v;
    }
  std::vector<std::uint8_t> out(w * h);
  EXPECT_EQ(QrBinarizePicture(pixels, w, h, out), 125);
  EXPECT_EQ(Text(out, w), (std::vector<std::string>(4, "####....")));
}

TEST(Despeckle, ThinLinesAndSpecklesInvertButNotTheBorder) {
  struct Case {
    const char* what;
    std::vector<std::string> in, out;
  };
  const Case cases[] = {
      {"isolated dark pixel", {".....", ".....", "..#..", ".....", "....."}, {".....", ".....", ".....", ".....", "....."}},
      {"isolated light pixel", {"#####", "#####", "##.##", "#####", "#####"}, {"#####", "#####", "#####", "#####", "#####"}},
      {"horizontal line one pixel high", {".......", ".#####.", "......."}, {".......", ".......", "......."}},
      {"vertical line one pixel wide", {"...", ".#.", ".#.", ".#.", "..."}, {"...", "...", "...", "...", "..."}},
      {"line two pixels high survives", {"......", ".####.", ".####.", "......"}, {"......", ".####.", ".####.", "......"}},
      {"outermost rows and columns stay", {"#...#", ".....", ".....", "#...#"}, {"#...#", ".....", ".....", "#...#"}},
      // (2,1) keeps its upper neighbour but its left one was just inverted,
      // which the pass sees; then (2,2) loses its lower neighbour.
      {"inverted pixels count with their new value",
       {".....", ".##..", "..#..", "....."},
       {".....", ".....", ".....", "....."}},
  };
  for (const Case& c : cases) {
    std::vector<std::uint8_t> b = Binary(c.in);
    const int w = static_cast<int>(c.in[0].size()), h = static_cast<int>(c.in.size());
    QrDespeckle(b, w, h);
    EXPECT_EQ(Text(b, w), c.out) << c.what;
  }
}
