// SPDX-License-Identifier: Apache-2.0
#include "engine/locator/local_threshold.h"

#include <algorithm>
#include <new>

namespace qr2d::engine {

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
    binary.OwnLevels(w, h);
  } catch (const std::bad_alloc&) {
    return QR_ERR_MEMORY;
  }
  binary.threshold = 128;
  // Rows are stored bottom-up in both pictures; blocks count in storage order
  // too. Each band of kBlock rows is folded into a row of column minima and
  // maxima first, in loops the compiler vectorises, and only those are
  // reduced block by block.
  std::vector<std::uint8_t>& columnLow = storage.columnLow;
  std::vector<std::uint8_t>& columnHigh = storage.columnHigh;
  std::vector<std::uint8_t>& rowThresholds = storage.rowThresholds;
  try {
    columnLow.resize(static_cast<std::size_t>(w));
    columnHigh.resize(static_cast<std::size_t>(w));
    rowThresholds.resize(static_cast<std::size_t>(w));
  } catch (const std::bad_alloc&) {
    return QR_ERR_MEMORY;
  }
  for (int by = 0; by < bh; ++by) {
    std::uint8_t* __restrict lows = columnLow.data();
    std::uint8_t* __restrict highs = columnHigh.data();
    std::fill_n(lows, w, std::uint8_t{255});
    std::fill_n(highs, w, std::uint8_t{0});
    for (int y = by * kBlock; y < std::min(h, (by + 1) * kBlock); ++y) {
      const std::uint8_t* __restrict row = grey.StoredRow(y);
      for (int x = 0; x < w; ++x) lows[x] = std::min(lows[x], row[x]), highs[x] = std::max(highs[x], row[x]);
    }
    std::uint8_t* low = storage.low.data() + static_cast<std::size_t>(by) * bw;
    std::uint8_t* high = storage.high.data() + static_cast<std::size_t>(by) * bw;
    for (int bx = 0; bx < bw; ++bx) {
      std::uint8_t lo = 255, hi = 0;
      for (int x = bx * kBlock; x < std::min(w, (bx + 1) * kBlock); ++x)
        lo = std::min(lo, lows[x]), hi = std::max(hi, highs[x]);
      low[bx] = lo, high[bx] = hi;
    }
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
    // Each pixel's threshold along the row, then one comparison a pixel.
    std::uint8_t* __restrict limits = rowThresholds.data();
    for (int x = 0; x < w; ++x) limits[x] = thresholds[static_cast<std::size_t>(x / kBlock)];
    for (int y = by * kBlock; y < std::min(h, (by + 1) * kBlock); ++y) {
      const std::uint8_t* __restrict in = grey.StoredRow(y);
      std::uint8_t* __restrict out = binary.grey.data() + static_cast<std::size_t>(y) * w;
      for (int x = 0; x < w; ++x) out[x] = in[x] < limits[x] ? 0 : 255;
    }
  }
  return QR_OK;
}

}  // namespace qr2d::engine
