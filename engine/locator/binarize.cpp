#include "engine/locator/binarize.h"

#include <cstddef>

namespace {

// Step 1: grey levels into out, counted in the histogram.
void GreyLevels(std::span<const std::uint8_t> pixels, std::span<std::uint8_t> out,
                std::array<std::int64_t, 256>& histogram) {
  histogram.fill(0);
  const std::size_t n = out.size();
  for (std::size_t i = 0; i < n; ++i) {
    const int g = QrGreyLevel(pixels[3 * i], pixels[3 * i + 1], pixels[3 * i + 2]);
    out[i] = static_cast<std::uint8_t>(g);
    ++histogram[g];
  }
}

// Step 3: above the threshold is light.
void ApplyThreshold(std::span<std::uint8_t> grey, int threshold) {
  for (std::uint8_t& p : grey) p = p > threshold ? kQrLight : kQrDark;
}

}  // namespace

// Step 2. The class statistics accumulate over all iterations (they are never
// cleared), which damps the iteration.
int QrIterateThreshold(const std::array<std::int64_t, 256>& histogram) {
  std::int64_t nL = 0, sL = 0, nH = 0, sH = 0;
  int t = 127;
  for (;;) {
    for (int i = 0; i < 256; ++i) {
      if (i <= t) {
        nL += histogram[i];
        sL += i * histogram[i];
      } else {
        nH += histogram[i];
        sH += i * histogram[i];
      }
    }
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

// Step 4. Neighbours are read from the buffer being changed, so an inverted
// pixel counts with its new value further on.
void QrDespeckle(std::span<std::uint8_t> binary, std::int32_t width, std::int32_t height) {
  const std::ptrdiff_t w = width;
  for (std::ptrdiff_t y = 1; y + 1 < height; ++y) {
    std::uint8_t* row = binary.data() + y * w;
    for (std::ptrdiff_t x = 1; x + 1 < w; ++x) {
      const std::uint8_t p = row[x];
      const bool vertical = row[x - w] != p && row[x + w] != p;
      const bool horizontal = row[x - 1] != p && row[x + 1] != p;
      if (vertical || horizontal) row[x] = static_cast<std::uint8_t>(255 - p);
    }
  }
}

int QrBinarizePicture(std::span<const std::uint8_t> pixels, std::int32_t width, std::int32_t height,
                      std::span<std::uint8_t> binaryOut) {
  const std::size_t n = static_cast<std::size_t>(width) * static_cast<std::size_t>(height);
  std::span<std::uint8_t> binary = binaryOut.first(n);
  std::array<std::int64_t, 256> histogram;
  GreyLevels(pixels, binary, histogram);
  const int threshold = QrIterateThreshold(histogram);
  ApplyThreshold(binary, threshold);
  QrDespeckle(binary, width, height);
  return threshold;
}
