// SPDX-License-Identifier: Apache-2.0
#include "engine/locator/binarize.h"

#include <algorithm>
#include <cstddef>

#include "engine/locator/binarize_bit_rows.h"
#include "engine/locator/binarize_dark_plane.h"
#include "engine/locator/binarize_grey.h"
#include "engine/locator/binarize_grey_sums.h"
#include "engine/locator/binarize_paths.h"

namespace qr2d::engine {

namespace {

// Above the threshold is light.
void ApplyThreshold(std::span<std::uint8_t> grey, int threshold) {
  for (std::uint8_t& p : grey) p = p > threshold ? kQrLight : kQrDark;
}

struct Below {
  std::int64_t count;  // levels at or below the threshold
  std::int64_t sum;
};

// The iterated threshold (the mean of the two classes' means, until it no
// longer moves) over any source of the levels at or below a threshold, given
// the count and sum of all levels. The class statistics accumulate over all
// iterations (they are never cleared), which damps the iteration.
template <typename BelowFn>
int IterateThreshold(std::int64_t count, std::int64_t sum, BelowFn below) {
  std::int64_t nL = 0, sL = 0, nH = 0, sH = 0;
  int t = kQrFirstThreshold;
  for (;;) {
    const Below b = below(t);
    nL += b.count;
    sL += b.sum;
    nH += count - b.count;
    sH += sum - b.sum;
    std::int64_t next;
    if (nL == 0 && nH == 0) return t;  // empty histogram: nothing to iterate on
    if (nL == 0)
      next = (sH / nH) >> 1;
    else if (nH == 0)
      next = (sL / nL) >> 1;
    else
      next = (sL / nL + sH / nH) >> 1;
    if (next == t) return t;
    t = static_cast<int>(next);
  }
}

Below HistogramBelow(const std::array<std::int64_t, 256>& histogram, int t) {
  Below b{0, 0};
  for (int i = 0; i <= t && i < 256; ++i) {
    b.count += histogram[i];
    b.sum += i * histogram[i];
  }
  return b;
}

// Passes over the grey levels for the sums at a threshold before the
// histogram answers the rest: it costs about as much as a dozen passes
// with AVX2, half as many without.
int MaxSumPasses(QrSimdPath path) { return path == QrSimdPath::kAvx2 ? 12 : 6; }

// The threshold for the grey levels of a picture, from their sums at the
// first threshold.
int PictureThreshold(QrSimdPath path, std::span<const std::uint8_t> grey, const QrGreySums& first) {
  const int maxPasses = MaxSumPasses(path);
  int passes = 0;
  bool counted = false;
  std::array<std::int64_t, 256> histogram;
  return IterateThreshold(first.count, first.sum, [&](int t) -> Below {
    if (t == kQrFirstThreshold) return {first.countBelow, first.sumBelow};
    if (t < 0) return {0, 0};
    if (t >= 255) return {first.count, first.sum};
    if (!counted && passes < maxPasses) {
      ++passes;
      QrGreySums sums;
      QrAddGreySumsBelow(path, grey, t, sums);
      return {sums.countBelow, sums.sumBelow};
    }
    if (!counted) {
      QrGreyHistogram(grey, histogram);
      counted = true;
    }
    return HistogramBelow(histogram, t);
  });
}

}  // namespace

int QrIterateThreshold(const std::array<std::int64_t, 256>& histogram) {
  const Below all = HistogramBelow(histogram, 255);
  return IterateThreshold(all.count, all.sum, [&](int t) { return HistogramBelow(histogram, t); });
}

namespace {

constexpr std::ptrdiff_t kQuietBlock = 16;

// True when no pixel of row[x .. x + 15] can change: it, both its
// neighbours in the row (the left one already final) and the pixels either
// side of the block equal c, and each pixel has c above or below it.
bool QuietBlock(const std::uint8_t* row, std::ptrdiff_t x, std::ptrdiff_t w, std::uint8_t c) {
  const std::uint8_t* up = row - w;
  const std::uint8_t* down = row + w;
  // Byte-wide flags in a fixed-length loop, so that it compiles to vector compares.
  std::uint8_t differs = 0;
  for (std::ptrdiff_t k = 0; k < kQuietBlock; ++k) {
    const std::uint8_t self = row[x + k] != c;
    const std::uint8_t neither = (up[x + k] != c) & (down[x + k] != c);
    differs |= static_cast<std::uint8_t>(self | neither);
  }
  return differs == 0 && row[x - 1] == c && row[x + kQuietBlock] == c;
}

// The pixel inverted when both vertical or both horizontal neighbours differ
// from it. Without branches: on a noisy picture they would be unpredictable.
std::uint8_t DespeckledPixel(const std::uint8_t* row, std::ptrdiff_t x, std::ptrdiff_t w) {
  const std::uint8_t p = row[x];
  const unsigned vertical = static_cast<unsigned>(row[x - w] != p) & static_cast<unsigned>(row[x + w] != p);
  const unsigned horizontal = static_cast<unsigned>(row[x - 1] != p) & static_cast<unsigned>(row[x + 1] != p);
  // 255 - p is p with every bit inverted.
  return static_cast<std::uint8_t>(p ^ (0u - (vertical | horizontal)));
}

// The despeckle pass byte by byte, for rows too wide for the packed ones. Neighbours are
// read from the buffer being changed, so an inverted pixel counts with its
// new value further on. Blocks that cannot change are passed over whole:
// most of a picture is plain dark or light.
void DespeckleBytes(std::span<std::uint8_t> binary, std::int32_t width, std::int32_t height) {
  const std::ptrdiff_t w = width;
  for (std::ptrdiff_t y = 1; y + 1 < height; ++y) {
    std::uint8_t* row = binary.data() + y * w;
    for (std::ptrdiff_t x = 1; x + 1 < w;) {
      // A block that may change, and the row's tail, go pixel by pixel.
      const bool whole = x + kQuietBlock < w;
      if (whole && QuietBlock(row, x, w, row[x])) {
        x += kQuietBlock;
        continue;
      }
      const std::ptrdiff_t end = whole ? x + kQuietBlock : w - 1;
      for (; x < end; ++x) row[x] = DespeckledPixel(row, x, w);
    }
  }
}

}  // namespace

void QrDespeckle(std::span<std::uint8_t> binary, std::int32_t width, std::int32_t height) {
  if (width <= kQrBitRowMaxWidth)
    QrDespeckleBitRows(binary, width, height);
  else
    DespeckleBytes(binary, width, height);
}

namespace {

// The threshold and the despeckled binary picture over the grey levels in
// binary (replaced by it row by row), from their sums at the first threshold.
int BinarizeLevels(QrSimdPath path, const QrGreySums& first, std::span<std::uint8_t> binary, std::int32_t width,
                   std::int32_t height, QrDarkPlaneWriter* dark) {
  const int threshold = PictureThreshold(path, binary, first);
  if (width <= kQrBitRowMaxWidth) {
    QrThresholdAndDespeckleBitRowsBy(path, binary, width, height, threshold, dark);
  } else {
    ApplyThreshold(binary, threshold);
    DespeckleBytes(binary, width, height);
    if (dark != nullptr)
      for (std::size_t y = 0; y < static_cast<std::size_t>(height); ++y)
        QrAppendDarkRow(binary.data() + y * static_cast<std::size_t>(width), width, *dark);
  }
  return threshold;
}

// The grey levels are computed into the binary picture's buffer.
int Binarize(std::span<const std::uint8_t> pixels, std::int32_t width, std::int32_t height,
             std::span<std::uint8_t> binaryOut, QrDarkPlaneWriter* dark) {
  const std::size_t n = static_cast<std::size_t>(width) * static_cast<std::size_t>(height);
  std::span<std::uint8_t> binary = binaryOut.first(n);
  const QrSimdPath path = QrBestSimdPath();
  const QrGreySums first = QrGreyLevels(path, pixels.first(3 * n), binary);
  return BinarizeLevels(path, first, binary, width, height, dark);
}

}  // namespace

int QrBinarizePicture(std::span<const std::uint8_t> pixels, std::int32_t width, std::int32_t height,
                      std::span<std::uint8_t> binaryOut) {
  return Binarize(pixels, width, height, binaryOut, nullptr);
}

int QrBinarizePicture(std::span<const std::uint8_t> pixels, std::int32_t width, std::int32_t height,
                      std::span<std::uint8_t> binaryOut, std::int64_t rowStride, std::span<std::uint64_t> dark) {
  QrDarkPlaneWriter plane(dark, rowStride);
  const int threshold = Binarize(pixels, width, height, binaryOut, &plane);
  plane.Finish();
  return threshold;
}

int QrBinarizeGreyPicture(std::span<const std::uint8_t> grey, std::int32_t width, std::int32_t height,
                          std::span<std::uint8_t> binaryOut, std::int64_t rowStride, std::span<std::uint64_t> dark) {
  return QrBinarizeGreyRows(grey.data() + static_cast<std::ptrdiff_t>(height - 1) * width, -std::ptrdiff_t{width},
                            width, height, binaryOut, rowStride, dark);
}

int QrBinarizeGreyRows(const std::uint8_t* topRow, std::ptrdiff_t rowStep, std::int32_t width, std::int32_t height,
                       std::span<std::uint8_t> binaryOut, std::int64_t rowStride, std::span<std::uint64_t> dark) {
  const std::size_t n = static_cast<std::size_t>(width) * static_cast<std::size_t>(height);
  std::span<std::uint8_t> binary = binaryOut.first(n);
  // Into the stored order, bottom-up, where the rest works in place (levels
  // already there stay).
  for (std::int32_t r = 0; r < height; ++r) {
    const std::uint8_t* from = topRow + static_cast<std::ptrdiff_t>(height - 1 - r) * rowStep;
    std::uint8_t* to = binary.data() + static_cast<std::size_t>(r) * static_cast<std::size_t>(width);
    if (from != to) std::copy_n(from, width, to);
  }
  const QrSimdPath path = QrBestSimdPath();
  QrGreySums first;
  QrAddGreySums(path, binary, kQrFirstThreshold, first);
  QrDarkPlaneWriter plane(dark, rowStride);
  const int threshold = BinarizeLevels(path, first, binary, width, height, &plane);
  plane.Finish();
  return threshold;
}

}  // namespace qr2d::engine
