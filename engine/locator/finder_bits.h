// SPDX-License-Identifier: Apache-2.0
// The binary picture one bit per pixel for the finder search's run scans:
// packing, transposition and reading a line's 64-pixel pieces. Pixel i of a
// plane is bit i % 64 of word i / 64. A line (row, or column after the
// transposition) starts every `stride` pixels: the line length rounded up to
// whole words where that wastes at most an eighth, so that lines start on a
// word; the length itself otherwise, so that narrow pictures take no more
// room than their pixels.
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <span>

#include "engine/bit_transpose.h"

namespace qr2d::engine {

// Distance in bits between the starts of lines of n pixels.
constexpr std::int64_t QrBitLineStride(std::int64_t n) {
  const std::int64_t words = (n + 63) / 64 * 64;
  return (words - n) * 8 <= n ? words : n;
}

struct QrBitPlaneLayout {
  std::int64_t rowStride = 0;     // between rows of the rows plane
  std::int64_t columnStride = 0;  // between columns of the columns plane
  std::size_t words = 0;          // of either plane, with two spare words so that
                                  // any 64-bit piece starting inside can be read
};

constexpr QrBitPlaneLayout QrFinderPlaneLayout(std::int64_t width, std::int64_t height) {
  QrBitPlaneLayout l;
  l.rowStride = QrBitLineStride(width);
  l.columnStride = QrBitLineStride(height);
  const std::int64_t bits = std::max(height * l.rowStride, width * l.columnStride);
  l.words = static_cast<std::size_t>((bits + 63) / 64) + 2;
  return l;
}

// The 64 pixels from bit position `at` on (any alignment).
inline std::uint64_t QrPlaneWord(const std::uint64_t* plane, std::int64_t at) {
  const std::uint64_t* p = plane + (at >> 6);
  const unsigned r = static_cast<unsigned>(at & 63);
  // Two shifts so that r = 0 takes nothing from the next word.
  return (p[0] >> r) | ((p[1] << 1) << (63 - r));
}

// Sets bit y * rowStride + x of `dark` for every dark pixel (below 128) of a
// width x height 0/255 picture; every other bit of the plane is clear.
void QrPackDarkPixels(std::span<const std::uint8_t> pixels, std::int32_t width, std::int32_t height,
                      std::int64_t rowStride, std::span<std::uint64_t> dark);

// Transposes the rows plane into the columns plane: pixel (x, y) moves from
// y * rowStride + x to x * columnStride + y. Bits of the columns plane that
// belong to no pixel are clear.
void QrTransposeBitPlane(std::span<const std::uint64_t> rows, std::int64_t rowStride, std::int32_t width,
                         std::int32_t height, std::span<std::uint64_t> columns, std::int64_t columnStride);

}  // namespace qr2d::engine
