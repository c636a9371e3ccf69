// SPDX-License-Identifier: Apache-2.0
// Binarisation: grey weights in storage order, the accumulating threshold
// iteration and the in-place despeckle pass.
#include "engine/locator/binarize.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <string>
#include <vector>

#include <sys/mman.h>
#include <unistd.h>

#include "engine/locator/binarize_bit_rows.h"
#include "engine/locator/binarize_grey.h"
#include "engine/locator/binarize_grey_sums.h"

using namespace qr2d::engine;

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
      {Histogram({{7, 4}, {126, 45}}), 87},  // 21 iterations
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

namespace {

// Plain references written from the definitions, pixel by pixel.
void ReferenceDespeckle(std::vector<std::uint8_t>& b, int w, int h) {
  for (int y = 1; y + 1 < h; ++y)
    for (int x = 1; x + 1 < w; ++x) {
      std::uint8_t& p = b[y * w + x];
      const bool vertical = b[(y - 1) * w + x] != p && b[(y + 1) * w + x] != p;
      const bool horizontal = b[y * w + x - 1] != p && b[y * w + x + 1] != p;
      if (vertical || horizontal) p = p == kQrDark ? kQrLight : kQrDark;
    }
}

std::vector<std::uint8_t> ReferenceGrey(const std::vector<std::uint8_t>& pixels,
                                        QrGreyWeights weights = QrGreyWeights::kLocator) {
  std::vector<std::uint8_t> grey(pixels.size() / 3);
  // Luma's weights are the locator's with the first and third byte swapped.
  const bool luma = weights == QrGreyWeights::kLuma;
  for (std::size_t i = 0; i < grey.size(); ++i)
    grey[i] = static_cast<std::uint8_t>(QrGreyLevel(pixels[3 * i + (luma ? 2 : 0)], pixels[3 * i + 1],
                                                    pixels[3 * i + (luma ? 0 : 2)]));
  return grey;
}

// The iteration as first written: both class sums over the whole histogram
// at every step, never cleared.
int ReferenceThreshold(const std::array<std::int64_t, 256>& histogram) {
  std::int64_t nL = 0, sL = 0, nH = 0, sH = 0;
  for (int t = 127;;) {
    for (int i = 0; i < 256; ++i) {
      (i <= t ? nL : nH) += histogram[i];
      (i <= t ? sL : sH) += i * histogram[i];
    }
    if (nL == 0 && nH == 0) return t;
    const std::int64_t next = nL == 0 ? (sH / nH) >> 1 : nH == 0 ? (sL / nL) >> 1 : (sL / nL + sH / nH) >> 1;
    if (next == t) return t;
    t = static_cast<int>(next);
  }
}

struct Reference {
  std::vector<std::uint8_t> binary;
  int threshold;
};

Reference ReferenceBinarize(const std::vector<std::uint8_t>& pixels, int w, int h) {
  std::vector<std::uint8_t> grey = ReferenceGrey(pixels);
  std::array<std::int64_t, 256> histogram{};
  for (std::uint8_t g : grey) ++histogram[g];
  const int t = ReferenceThreshold(histogram);
  for (std::uint8_t& g : grey) g = g > t ? kQrLight : kQrDark;
  ReferenceDespeckle(grey, w, h);
  return {grey, t};
}

}  // namespace

namespace {

enum class Noise { kDense, kSparseDark, kSparseLight, kRuns };

// Random binary pictures. kRuns draws rows of runs (down to alternating
// pixels) that often repeat the row above, so that flips chain along a row
// and across word boundaries.
std::vector<std::uint8_t> RandomBinary(std::mt19937& rng, int w, int h, Noise noise) {
  std::vector<std::uint8_t> b(static_cast<std::size_t>(w) * h);
  std::uniform_real_distribution<double> u(0, 1);
  const double dark = noise == Noise::kDense ? 0.5 : noise == Noise::kSparseDark ? 0.03 : 0.97;
  for (int y = 0; y < h; ++y) {
    std::uint8_t* row = &b[static_cast<std::size_t>(y) * w];
    if (noise != Noise::kRuns) {
      for (int x = 0; x < w; ++x) row[x] = u(rng) < dark ? kQrDark : kQrLight;
      continue;
    }
    if (y > 0 && u(rng) < 0.5) {  // the row above with a few changes
      for (int x = 0; x < w; ++x) row[x] = u(rng) < 0.02 ? 255 - row[x - w] : row[x - w];
      continue;
    }
    static constexpr double kKeep[] = {0.0, 0.1, 0.5, 0.9};
    const double keep = kKeep[rng() % 4];
    row[0] = u(rng) < 0.5 ? kQrDark : kQrLight;
    for (int x = 1; x < w; ++x) row[x] = u(rng) < keep ? row[x - 1] : 255 - row[x - 1];
  }
  return b;
}

constexpr Noise kNoises[] = {Noise::kDense, Noise::kSparseDark, Noise::kSparseLight, Noise::kRuns};
constexpr QrSimdPath kPaths[] = {QrSimdPath::kPortable, QrSimdPath::kSsse3, QrSimdPath::kAvx2};

// QrDespeckle, and the packed rows by every path this processor has.
void ExpectDespeckleMatchesReference(std::mt19937& rng, int w, int h, Noise noise) {
  const std::vector<std::uint8_t> in = RandomBinary(rng, w, h, noise);
  std::vector<std::uint8_t> expected = in, actual = in;
  ReferenceDespeckle(expected, w, h);
  QrDespeckle(actual, w, h);
  ASSERT_EQ(actual, expected) << w << " x " << h << ", noise " << static_cast<int>(noise);
  if (w > kQrBitRowMaxWidth) return;
  for (QrSimdPath path : kPaths) {
    if (!QrSimdPathSupported(path)) continue;
    actual = in;
    QrDespeckleBitRowsBy(path, actual, w, h);
    ASSERT_EQ(actual, expected) << w << " x " << h << ", noise " << static_cast<int>(noise) << ", path "
                                << static_cast<int>(path);
  }
}

}  // namespace

TEST(Despeckle, EqualsPixelByPixelPassOnRandomPictures) {
  std::mt19937 rng(1234);
  for (Noise noise : kNoises) {
    for (int w = 1; w <= 130; ++w)
      for (int h = 1; h <= 5; ++h) ExpectDespeckleMatchesReference(rng, w, h, noise);
    for (int w : {1, 2, 3, 63, 64, 65, 127, 128, 129, 191, 200, 640})
      for (int h : {8, 17, 60}) ExpectDespeckleMatchesReference(rng, w, h, noise);
  }
}

TEST(Despeckle, EqualsPixelByPixelPassOnWideRows) {
  // Either side of the widest packed row, where the byte-wise pass takes over.
  std::mt19937 rng(99);
  for (Noise noise : kNoises)
    for (int w : {16383, 16384, 16385, 20001}) ExpectDespeckleMatchesReference(rng, w, 4, noise);
}

TEST(Despeckle, FlipsChainAlongAnAlternatingRow) {
  // Between two equal rows, each flip of an alternating row undoes the
  // difference to the next pixel: every other pixel flips, across words.
  for (int w : {5, 64, 65, 66, 130, 200}) {
    std::string alternating;
    for (int x = 0; x < w; ++x) alternating += x % 2 ? '#' : '.';
    std::vector<std::uint8_t> expected = Binary({alternating, alternating, alternating});
    ReferenceDespeckle(expected, w, 3);
    std::vector<std::uint8_t> b = Binary({alternating, alternating, alternating});
    QrDespeckle(b, w, 3);
    EXPECT_EQ(Text(b, w), Text(expected, w)) << w;
    EXPECT_NE(Text(b, w)[1], alternating) << w;
  }
}

namespace {

// Random 24-bit pictures: bimodal levels with noise, so that the threshold
// falls between them, or uniformly random bytes.
std::vector<std::uint8_t> RandomPixels(std::mt19937& rng, std::size_t count, bool uniform) {
  std::vector<std::uint8_t> pixels(3 * count);
  std::uniform_int_distribution<int> byte(0, 255), noise(-30, 30);
  for (std::size_t i = 0; i < count; ++i) {
    const int level = rng() % 2 ? 50 : 190;
    for (int k = 0; k < 3; ++k)
      pixels[3 * i + k] = static_cast<std::uint8_t>(uniform ? byte(rng) : std::clamp(level + noise(rng), 0, 255));
  }
  return pixels;
}

}  // namespace

TEST(Binarize, EqualsReferenceOnRandomPictures) {
  std::mt19937 rng(7);
  struct Size {
    int w, h;
  };
  std::vector<Size> sizes;
  for (int w = 1; w <= 130; ++w)
    for (int h : {1, 2, 3, 4, 5}) sizes.push_back({w, h});
  for (Size s : {Size{640, 48}, Size{333, 21}, Size{16384, 3}, Size{16385, 3}, Size{20001, 4}}) sizes.push_back(s);
  for (bool uniform : {false, true})
    for (Size s : sizes) {
      // Exactly 3 * w * h bytes, so that a read past the end shows under
      // the address sanitizer.
      const std::vector<std::uint8_t> pixels = RandomPixels(rng, static_cast<std::size_t>(s.w) * s.h, uniform);
      const Reference expected = ReferenceBinarize(pixels, s.w, s.h);
      std::vector<std::uint8_t> out(static_cast<std::size_t>(s.w) * s.h, 77);
      ASSERT_EQ(QrBinarizePicture(pixels, s.w, s.h, out), expected.threshold) << s.w << " x " << s.h;
      ASSERT_EQ(out, expected.binary) << s.w << " x " << s.h << (uniform ? " uniform" : " bimodal");
    }
}

namespace {

QrGreySums ReferenceSums(const std::vector<std::uint8_t>& grey, int t) {
  QrGreySums s;
  for (std::uint8_t g : grey) {
    ++s.count;
    s.sum += g;
    if (g <= t) ++s.countBelow, s.sumBelow += g;
  }
  return s;
}

void ExpectSums(const QrGreySums& actual, const QrGreySums& expected, const std::string& what) {
  EXPECT_EQ(actual.count, expected.count) << what;
  EXPECT_EQ(actual.sum, expected.sum) << what;
  EXPECT_EQ(actual.countBelow, expected.countBelow) << what;
  EXPECT_EQ(actual.sumBelow, expected.sumBelow) << what;
}

std::vector<std::size_t> Lengths() {
  std::vector<std::size_t> counts;
  for (std::size_t n = 0; n <= 100; ++n) counts.push_back(n);
  // Either side of the grey pass's chunks and of the sums' byte-lane limits.
  for (std::size_t n : {2046, 2047, 2048, 2049, 2050, 4096 + 33, 3 * 2048 + 1, 255 * 16 + 15, 255 * 16 + 16,
                        255 * 32 - 1, 255 * 32, 255 * 32 + 31, 255 * 32 + 32, 3 * 255 * 32 + 17, 127 * 64 - 1,
                        127 * 64, 127 * 64 + 33, 127 * 64 + 64})
    counts.push_back(n);
  return counts;
}

}  // namespace

TEST(GreyLevels, EveryPathEqualsTheFormulaWithTheFirstSumsOrWithout) {
  std::mt19937 rng(5);
  for (QrSimdPath path : kPaths) {
    if (!QrSimdPathSupported(path)) continue;
    for (std::size_t n : Lengths())
      for (int fill : {-1, 0, 255}) {  // random, all zero, all 255 (the largest sum)
        std::vector<std::uint8_t> pixels = RandomPixels(rng, n, true);
        if (fill >= 0) pixels.assign(3 * n, static_cast<std::uint8_t>(fill));
        for (const QrGreyWeights weights : {QrGreyWeights::kLocator, QrGreyWeights::kLuma}) {
          const std::vector<std::uint8_t> expected = ReferenceGrey(pixels, weights);
          std::vector<std::uint8_t> grey(n, 77);
          const QrGreySums sums = QrGreyLevels(path, pixels, grey, weights);
          const std::string what = "path " + std::to_string(static_cast<int>(path)) + ", " + std::to_string(n) +
                                   (weights == QrGreyWeights::kLuma ? ", luma" : "");
          ASSERT_EQ(grey, expected) << what;
          ExpectSums(sums, ReferenceSums(expected, kQrFirstThreshold), what);
          std::vector<std::uint8_t> only(n, 77);
          QrGreyLevelsOnly(path, pixels, only, weights);
          ASSERT_EQ(only, expected) << what << " (levels only)";
        }
      }
  }
}

TEST(GreyLevels, EveryPathReadsNoByteBeyondThePicture) {
  // The picture's last byte just before a page that may not be read: a
  // vector load past it would stop the test.
  const std::size_t page = static_cast<std::size_t>(sysconf(_SC_PAGESIZE));
  const std::size_t bytes = 4 * page;
  void* mapped = mmap(nullptr, bytes + page, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
  ASSERT_NE(mapped, MAP_FAILED);
  auto* base = static_cast<std::uint8_t*>(mapped);
  ASSERT_EQ(mprotect(base + bytes, page, PROT_NONE), 0);
  std::mt19937 rng(12);
  for (std::size_t k = 0; k < bytes; ++k) base[k] = static_cast<std::uint8_t>(rng());
  for (QrSimdPath path : kPaths) {
    if (!QrSimdPathSupported(path)) continue;
    std::vector<std::size_t> counts;
    for (std::size_t n = 1; n <= 200; ++n) counts.push_back(n);  // every end of the vector steps
    for (std::size_t n = 2045; n <= 2052; ++n) counts.push_back(n);  // and of the first chunk
    for (std::size_t n : counts) {
      const std::span<const std::uint8_t> pixels(base + bytes - 3 * n, 3 * n);
      const std::vector<std::uint8_t> bgr(pixels.begin(), pixels.end());
      std::vector<std::uint8_t> grey(n);
      QrGreyLevels(path, pixels, grey);
      ASSERT_EQ(grey, ReferenceGrey(bgr, QrGreyWeights::kLocator)) << "path " << static_cast<int>(path) << ", " << n;
      QrGreyLevelsOnly(path, pixels, grey, QrGreyWeights::kLuma);
      ASSERT_EQ(grey, ReferenceGrey(bgr, QrGreyWeights::kLuma)) << "path " << static_cast<int>(path) << ", " << n;
    }
  }
  munmap(mapped, bytes + page);
}

TEST(GreyLevels, SumsAtEveryThresholdByEveryPath) {
  std::mt19937 rng(8);
  for (QrSimdPath path : kPaths) {
    if (!QrSimdPathSupported(path)) continue;
    for (std::size_t n : Lengths())
      for (int t : {0, 1, 50, 126, 127, 128, 200, 254, 255}) {
        std::vector<std::uint8_t> grey(n);
        for (std::uint8_t& g : grey) g = static_cast<std::uint8_t>(rng() % 2 ? rng() : t + rng() % 3 - 1);
        const std::string what =
            "path " + std::to_string(static_cast<int>(path)) + ", " + std::to_string(n) + ", threshold " + std::to_string(t);
        QrGreySums sums;
        sums.count = 1, sums.sum = 2, sums.countBelow = 3, sums.sumBelow = 4;  // added to, not replaced
        QrAddGreySums(path, grey, t, sums);
        QrGreySums expected = ReferenceSums(grey, t);
        expected.count += 1, expected.sum += 2, expected.countBelow += 3, expected.sumBelow += 4;
        ExpectSums(sums, expected, what);
        QrGreySums below;
        below.count = 1, below.sum = 2, below.countBelow = 3, below.sumBelow = 4;
        QrAddGreySumsBelow(path, grey, t, below);
        expected.count = 1, expected.sum = 2;  // left as they were
        ExpectSums(below, expected, what + " (below only)");
      }
  }
}

TEST(GreyLevels, HistogramCountsEveryLevel) {
  std::mt19937 rng(9);
  for (std::size_t n : Lengths()) {
    std::vector<std::uint8_t> grey(n);
    for (std::uint8_t& g : grey) g = static_cast<std::uint8_t>(rng() % 4 ? 200 + rng() % 5 : rng());
    std::array<std::int64_t, 256> expected{}, histogram;
    histogram.fill(-1);
    for (std::uint8_t g : grey) ++expected[g];
    QrGreyHistogram(grey, histogram);
    ASSERT_EQ(histogram, expected) << n;
  }
}

TEST(Binarize, LongIterationsGiveTheHistogramsThreshold) {
  // Pictures of two grey levels whose iteration runs long: up to a dozen
  // passes over the levels answer, the histogram answers past them.
  struct Case {
    int level1, count1, level2, count2;
    int iterations, threshold;
  };
  const Case cases[] = {
      {116, 11, 54, 9, 5, 86},
      {16, 4, 119, 12, 13, 77},
      {30, 1, 102, 9, 14, 80},
      {126, 45, 7, 4, 21, 87},
  };
  for (const Case& c : cases) {
    const int w = c.count1 + c.count2, h = 1;
    std::vector<std::uint8_t> pixels;
    pixels.insert(pixels.end(), 3 * c.count1, static_cast<std::uint8_t>(c.level1));
    pixels.insert(pixels.end(), 3 * c.count2, static_cast<std::uint8_t>(c.level2));
    const Reference expected = ReferenceBinarize(pixels, w, h);
    ASSERT_EQ(expected.threshold, c.threshold) << c.iterations << " iterations";
    std::vector<std::uint8_t> out(w);
    EXPECT_EQ(QrBinarizePicture(pixels, w, h, out), c.threshold) << c.iterations << " iterations";
    EXPECT_EQ(out, expected.binary) << c.iterations << " iterations";
  }
}

TEST(Binarize, ThresholdAndDespeckleByEveryPathEqualsReference) {
  // Any grey levels and thresholds at the ends of the range: 255 makes all
  // dark, 0 all but level 0 light.
  std::mt19937 rng(11);
  for (QrSimdPath path : kPaths) {
    if (!QrSimdPathSupported(path)) continue;
    for (int w : {1, 2, 3, 4, 31, 32, 33, 63, 64, 65, 100, 127, 128, 129, 255, 256, 257, 1000, 16384})
      for (int h : {1, 2, 3, 4, 7})
        for (int t : {0, 1, 127, 128, 200, 254, 255}) {
          std::vector<std::uint8_t> grey(static_cast<std::size_t>(w) * h);
          for (std::uint8_t& g : grey) g = static_cast<std::uint8_t>(rng() % 3 == 0 ? rng() : t + rng() % 3 - 1);
          std::vector<std::uint8_t> expected = grey;
          for (std::uint8_t& g : expected) g = g > t ? kQrLight : kQrDark;
          ReferenceDespeckle(expected, w, h);
          QrThresholdAndDespeckleBitRowsBy(path, grey, w, h, t);
          ASSERT_EQ(grey, expected) << w << " x " << h << ", threshold " << t << ", path " << static_cast<int>(path);
        }
  }
}

TEST(Threshold, EqualsPlainIterationOnRandomHistograms) {
  // A few levels (long iterations), many levels, counts up to large ones.
  std::mt19937 rng(3);
  for (int trial = 0; trial < 3000; ++trial) {
    std::array<std::int64_t, 256> histogram{};
    const int levels = trial % 3 == 0 ? 1 + static_cast<int>(rng() % 4) : static_cast<int>(rng() % 256);
    const std::int64_t scale = trial % 5 == 0 ? std::int64_t{1} << 30 : 100;
    for (int k = 0; k < levels; ++k) histogram[rng() % 256] += 1 + static_cast<std::int64_t>(rng() % scale);
    ASSERT_EQ(QrIterateThreshold(histogram), ReferenceThreshold(histogram)) << "trial " << trial;
  }
}

TEST(Binarize, DarkPlaneHoldsTheBinaryPictureAtEveryRowStride) {
  // Strides of the width itself (rows run on within words), of whole words
  // (with a whole word between rows, too), and with gaps; the plane's words
  // past the picture are cleared too.
  std::mt19937 rng(13);
  struct Size {
    int w, h;
  };
  std::vector<Size> sizes;
  for (int w = 1; w <= 130; ++w)
    for (int h : {1, 2, 3, 5}) sizes.push_back({w, h});
  for (Size s : {Size{640, 48}, Size{16384, 3}, Size{16385, 3}, Size{20001, 2}}) sizes.push_back(s);
  for (Size s : sizes) {
    const std::vector<std::uint8_t> pixels = RandomPixels(rng, static_cast<std::size_t>(s.w) * s.h, false);
    const Reference expected = ReferenceBinarize(pixels, s.w, s.h);
    const std::int64_t onWords = (s.w + std::int64_t{63}) / 64 * 64;
    for (std::int64_t stride : {std::int64_t{s.w}, onWords, onWords + 64, s.w + std::int64_t{1}, s.w + std::int64_t{70}}) {
      const std::size_t words = static_cast<std::size_t>((s.h * stride + 63) / 64) + 3;
      std::vector<std::uint64_t> dark(words, 0xa5a5a5a5a5a5a5a5u);
      std::vector<std::uint64_t> plane(words, 0);
      for (int y = 0; y < s.h; ++y)
        for (int x = 0; x < s.w; ++x)
          if (expected.binary[static_cast<std::size_t>(y) * s.w + x] == kQrDark) {
            const std::int64_t bit = y * stride + x;
            plane[bit / 64] |= std::uint64_t{1} << (bit % 64);
          }
      std::vector<std::uint8_t> out(static_cast<std::size_t>(s.w) * s.h);
      ASSERT_EQ(QrBinarizePicture(pixels, s.w, s.h, out, stride, dark), expected.threshold);
      ASSERT_EQ(out, expected.binary) << s.w << " x " << s.h << ", stride " << stride;
      ASSERT_EQ(dark, plane) << s.w << " x " << s.h << ", stride " << stride;
    }
  }
}
