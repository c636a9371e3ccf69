// SPDX-License-Identifier: Apache-2.0
#include "engine/locator/finder_bits.h"

#include <algorithm>
#include <cstring>

#include "engine/locator/top_bits.h"

namespace qr2d::engine {

namespace {

// Dark bits of 64 pixels: light pixels have the top bit set.
std::uint64_t PackWord(const std::uint8_t* p) { return ~QrTopBits64(p); }

// ORs 64 bits into the plane from bit position `at` on.
void OrBits(std::uint64_t* plane, std::int64_t at, std::uint64_t v) {
  std::uint64_t* p = plane + (at >> 6);
  const unsigned r = static_cast<unsigned>(at & 63);
  p[0] |= v << r;
  p[1] |= (v >> 1) >> (63 - r);
}

}  // namespace

void QrPackDarkPixels(std::span<const std::uint8_t> pixels, std::int32_t width, std::int32_t height,
                      std::int64_t rowStride, std::span<std::uint64_t> dark) {
  const std::uint8_t* p = pixels.data();
  auto packTail = [](const std::uint8_t* from, std::int64_t count) {
    std::uint64_t bits = 0;
    for (std::int64_t i = 0; i < count; ++i) bits |= static_cast<std::uint64_t>(from[i] < 128) << i;
    return bits;
  };
  const std::int64_t w = width, h = height;
  if (rowStride == w) {
    // One stream: rows follow each other without a gap.
    const std::int64_t n = w * h, full = n / 64;
    for (std::int64_t k = 0; k < full; ++k) dark[k] = PackWord(p + 64 * k);
    dark[full] = n > 64 * full ? packTail(p + 64 * full, n - 64 * full) : 0;
    std::fill(dark.begin() + full + 1, dark.end(), 0);
    return;
  }
  // Rows on whole words.
  const std::int64_t full = w / 64, stride = rowStride / 64;
  for (std::int64_t y = 0; y < h; ++y) {
    const std::uint8_t* row = p + y * w;
    std::uint64_t* out = dark.data() + y * stride;
    for (std::int64_t k = 0; k < full; ++k) out[k] = PackWord(row + 64 * k);
    if (w > 64 * full) out[full] = packTail(row + 64 * full, w - 64 * full);
  }
  std::fill(dark.begin() + h * stride, dark.end(), 0);
}

void QrTransposeBitPlane(std::span<const std::uint64_t> rows, std::int64_t rowStride, std::int32_t width,
                         std::int32_t height, std::span<std::uint64_t> columns, std::int64_t columnStride) {
  const std::int64_t w = width, h = height;
  // Columns on whole words take whole-word stores; otherwise the columns run
  // into each other and pieces are ORed into a cleared plane.
  const bool wholeWords = columnStride % 64 == 0;
  if (!wholeWords)
    std::fill(columns.begin(), columns.end(), 0);
  else
    std::fill(columns.begin() + static_cast<std::ptrdiff_t>(w * columnStride / 64), columns.end(), 0);
  std::uint64_t block[64];
  for (std::int64_t y0 = 0; y0 < h; y0 += 64) {
    const int nRows = static_cast<int>(std::min<std::int64_t>(64, h - y0));
    for (std::int64_t x0 = 0; x0 < w; x0 += 64) {
      const int nCols = static_cast<int>(std::min<std::int64_t>(64, w - x0));
      // Pieces of short rows run into the next row or the padding: those
      // bits land in columns beyond nCols, which are not written.
      if (rowStride % 64 == 0) {
        // A word a row, a stride of words apart.
        const std::uint64_t* from = rows.data() + (y0 * rowStride + x0) / 64;
        const std::int64_t step = rowStride / 64;
        for (int r = 0; r < nRows; ++r) block[r] = from[r * step];
      } else {
        for (int r = 0; r < nRows; ++r) block[r] = QrPlaneWord(rows.data(), (y0 + r) * rowStride + x0);
      }
      std::fill(block + nRows, block + 64, 0);
      QrTranspose64(block);
      // Bits beyond nRows are clear: a whole word ends the column with
      // clear padding, and ORing one into a column that ends inside it
      // leaves the next column as it is.
      if (wholeWords) {
        std::uint64_t* to = columns.data() + (x0 * columnStride + y0) / 64;
        const std::int64_t step = columnStride / 64;
        for (int c = 0; c < nCols; ++c) to[c * step] = block[c];
      } else {
        for (int c = 0; c < nCols; ++c) OrBits(columns.data(), (x0 + c) * columnStride + y0, block[c]);
      }
    }
  }
}

}  // namespace qr2d::engine
