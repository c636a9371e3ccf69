// SPDX-License-Identifier: Apache-2.0
// Row-by-row pixel conversions between bitmap layouts. Rows are taken in
// memory order; bytes between the end of a row's pixels and the start of the
// next row are neither read nor written.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>

namespace qr2d::engine {

inline constexpr std::size_t kPaletteSize = 256 * 4;  // RGBQUAD entries: blue, green, red, reserved

// 8-bit colour-table indices -> 24-bit blue-green-red pixels.
// False, writing nothing, when width or height is below 1, a stride is shorter
// than its row, or a buffer cannot hold height rows at its stride.
bool ExpandPalette8To24(std::span<std::uint8_t> dst, std::size_t dstStride, std::span<const std::uint8_t> src,
                        std::size_t srcStride, int width, int height,
                        std::span<const std::uint8_t, kPaletteSize> palette);

// 24-bit pixels -> 32-bit pixels (blue, green, red, then 0). Pixels are moved
// four at a time as whole 32-bit words; the width mod 4 pixels at the end of a
// row get their three bytes only. Same argument rules as above.
bool Expand24To32(std::span<std::uint8_t> dst, std::size_t dstStride, std::span<const std::uint8_t> src,
                  std::size_t srcStride, int width, int height);

}  // namespace qr2d::engine
