// SPDX-License-Identifier: Apache-2.0
#include "engine/locator/binarize_dark_plane.h"

#include "engine/locator/top_bits.h"

namespace qr2d::engine {

// Packs a row's dark pixels as complemented top bits, 64 per append, then the remainder byte by
// byte.
void QrAppendDarkRow(const std::uint8_t* row, std::int64_t width, QrDarkPlaneWriter& plane) {
  std::int64_t x = 0;
  for (; x + 64 <= width; x += 64) plane.Append(~QrTopBits64(row + x), 64);
  for (; x < width; x += 64) {
    const int n = width - x < 64 ? static_cast<int>(width - x) : 64;
    // Bits from n up stay clear, as Append requires; a width of 70 leaves n = 6.
    std::uint64_t dark = 0;
    for (int j = 0; j < n; ++j) dark |= static_cast<std::uint64_t>(row[x + j] < 128) << j;
    plane.Append(dark, n);
  }
  plane.EndRow(width);
}

}  // namespace qr2d::engine
