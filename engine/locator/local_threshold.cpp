#include "engine/locator/local_threshold.h"

#include <algorithm>
#include <new>

namespace {

constexpr int kBlock = 8;
constexpr int kReach = 1;      // blocks either side: a neighbourhood of 3 x 3
constexpr int kFlatRange = 24;  // levels: a narrower neighbourhood holds no edge
constexpr int kOwnRange = 48;   // levels: a block this wide holds ink and paper

}  // namespace

QrResult QrLocalThreshold(const QrGreyPicture& grey, QrThresholdReach reach, QrLocalThresholdStorage& storage,
                          QrGreyPicture& binary) {
  const int w = grey.width, h = grey.height;
  const int bw = (w + kBlock - 1) / kBlock, bh = (h + kBlock - 1) / kBlock;
  const std::size_t blocks = static_cast<std::size_t>(bw) * static_cast<std::size_t>(bh);
  try {
    storage.low.assign(blocks, 255);
    storage.high.assign(blocks, 0);
    storage.thresholds.resize(static_cast<std::size_t>(bw));
    binary.grey.resize(grey.grey.size());
  } catch (const std::bad_alloc&) {
    return QR_ERR_MEMORY;
  }
  binary.width = w, binary.height = h, binary.threshold = 128;
  // Rows are stored bottom-up in both pictures; blocks count in storage order
  // too. Whole blocks of a row first, in loops the compiler vectorises.
  const int whole = w / kBlock;
  for (int y = 0; y < h; ++y) {
    const std::uint8_t* row = grey.grey.data() + static_cast<std::size_t>(y) * w;
    std::uint8_t* low = storage.low.data() + static_cast<std::size_t>(y / kBlock) * bw;
    std::uint8_t* high = storage.high.data() + static_cast<std::size_t>(y / kBlock) * bw;
    for (int b = 0; b < whole; ++b) {
      std::uint8_t lo = low[b], hi = high[b];
      for (int k = 0; k < kBlock; ++k) lo = std::min(lo, row[b * kBlock + k]), hi = std::max(hi, row[b * kBlock + k]);
      low[b] = lo, high[b] = hi;
    }
    for (int x = whole * kBlock; x < w; ++x)
      low[whole] = std::min(low[whole], row[x]), high[whole] = std::max(high[whole], row[x]);
  }
  std::vector<std::uint8_t>& thresholds = storage.thresholds;
  for (int by = 0; by < bh; ++by) {
    for (int bx = 0; bx < bw; ++bx) {
      int lo = 255, hi = 0;
      for (int j = std::max(0, by - kReach); j <= std::min(bh - 1, by + kReach); ++j)
        for (int i = std::max(0, bx - kReach); i <= std::min(bw - 1, bx + kReach); ++i) {
          lo = std::min<int>(lo, storage.low[static_cast<std::size_t>(j) * bw + i]);
          hi = std::max<int>(hi, storage.high[static_cast<std::size_t>(j) * bw + i]);
        }
      // By the edge of a shadow the neighbourhood spans paper in light and
      // ink in shade; a block with both colours of its own is judged by them.
      const std::size_t own = static_cast<std::size_t>(by) * bw + bx;
      if (reach == QrThresholdReach::kOwnBlockFirst && storage.high[own] - storage.low[own] >= kOwnRange)
        lo = storage.low[own], hi = storage.high[own];
      // A level below the threshold is dark.
      thresholds[bx] = static_cast<std::uint8_t>(hi - lo < kFlatRange ? std::min(grey.threshold, 255) : (lo + hi + 1) / 2);
    }
    for (int y = by * kBlock; y < std::min(h, (by + 1) * kBlock); ++y) {
      const std::uint8_t* in = grey.grey.data() + static_cast<std::size_t>(y) * w;
      std::uint8_t* out = binary.grey.data() + static_cast<std::size_t>(y) * w;
      for (int b = 0; b < whole; ++b) {
        const std::uint8_t t = thresholds[b];
        for (int k = 0; k < kBlock; ++k) out[b * kBlock + k] = in[b * kBlock + k] < t ? 0 : 255;
      }
      for (int x = whole * kBlock; x < w; ++x) out[x] = in[x] < thresholds[whole] ? 0 : 255;
    }
  }
  return QR_OK;
}
