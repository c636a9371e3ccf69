// SPDX-License-Identifier: Apache-2.0
#include "image/pixel_convert.h"

#include <limits>

namespace qr2d::engine {

namespace {

// True when a buffer of `size` bytes holds `height` rows of `rowBytes` bytes
// that start `stride` bytes apart.
bool RowsFit(std::size_t size, std::size_t stride, std::size_t rowBytes, int height) {
  // A shorter stride would make neighbouring rows overlap.
  if (stride < rowBytes) return false;
  // height must be at least 1, or this wraps; both callers check that first.
  const std::size_t gaps = static_cast<std::size_t>(height) - 1;
  // Dividing instead of multiplying keeps the test itself from overflowing, so the sum below is
  // exact.
  if (gaps > 0 && stride > (std::numeric_limits<std::size_t>::max() - rowBytes) / gaps) return false;
  // The last row needs no padding after it: 3 rows of 15 bytes at stride 16 fit in 2 * 16 + 15 =
  // 47 bytes.
  return gaps * stride + rowBytes <= size;
}

// Built from single bytes, so p needs no alignment and the host's byte order does not matter: 01
// 02 03 04 gives 0x04030201.
std::uint32_t Load32(const std::uint8_t* p) {
  return static_cast<std::uint32_t>(p[0]) | static_cast<std::uint32_t>(p[1]) << 8 |
         static_cast<std::uint32_t>(p[2]) << 16 | static_cast<std::uint32_t>(p[3]) << 24;
}

void Store32(std::uint8_t* p, std::uint32_t v) {
  p[0] = static_cast<std::uint8_t>(v);
  p[1] = static_cast<std::uint8_t>(v >> 8);
  p[2] = static_cast<std::uint8_t>(v >> 16);
  p[3] = static_cast<std::uint8_t>(v >> 24);
}

// Four 24-bit pixels (12 bytes, three words) become four 32-bit pixels.
void ExpandGroupOfFour(std::uint8_t* dst, const std::uint8_t* src) {
  const std::uint32_t s0 = Load32(src);      // b0 g0 r0 b1
  const std::uint32_t s1 = Load32(src + 4);  // g1 r1 b2 g2
  const std::uint32_t s2 = Load32(src + 8);  // r2 b3 g3 r3
  Store32(dst, s0 & 0x00FFFFFFu);
  // b1 is the top byte of s0; g1 and r1 move up one byte to follow it, leaving the top byte 0.
  Store32(dst + 4, (s0 >> 24) | ((s1 & 0x0000FFFFu) << 8));
  Store32(dst + 8, (s1 >> 16) | ((s2 & 0x000000FFu) << 16));
  Store32(dst + 12, s2 >> 8);
}

}  // namespace

bool ExpandPalette8To24(std::span<std::uint8_t> dst, std::size_t dstStride, std::span<const std::uint8_t> src,
                        std::size_t srcStride, int width, int height,
                        std::span<const std::uint8_t, kPaletteSize> palette) {
  // Must come before the casts, which would turn a negative size into a huge one.
  if (width < 1 || height < 1) return false;
  const std::size_t w = static_cast<std::size_t>(width);
  // Both buffers are checked before the first write, so a refusal leaves dst untouched.
  if (!RowsFit(src.size(), srcStride, w, height) || !RowsFit(dst.size(), dstStride, 3 * w, height)) return false;
  for (int y = 0; y < height; ++y) {
    const std::uint8_t* s = src.data() + static_cast<std::size_t>(y) * srcStride;
    std::uint8_t* d = dst.data() + static_cast<std::size_t>(y) * dstStride;
    for (std::size_t x = 0; x < w; ++x, d += 3) {
      // An index is at most 255, so the entry ends at byte 1023, within the palette's fixed 1024.
      const std::uint8_t* entry = palette.data() + 4 * static_cast<std::size_t>(s[x]);
      d[0] = entry[0];
      d[1] = entry[1];
      d[2] = entry[2];
    }
  }
  return true;
}

bool Expand24To32(std::span<std::uint8_t> dst, std::size_t dstStride, std::span<const std::uint8_t> src,
                  std::size_t srcStride, int width, int height) {
  if (width < 1 || height < 1) return false;
  const std::size_t w = static_cast<std::size_t>(width);
  if (!RowsFit(src.size(), srcStride, 3 * w, height) || !RowsFit(dst.size(), dstStride, 4 * w, height)) return false;
  // Width 7 gives one group and three single pixels.
  const std::size_t groups = w / 4;
  for (int y = 0; y < height; ++y) {
    const std::uint8_t* s = src.data() + static_cast<std::size_t>(y) * srcStride;
    std::uint8_t* d = dst.data() + static_cast<std::size_t>(y) * dstStride;
    for (std::size_t g = 0; g < groups; ++g, s += 12, d += 16) ExpandGroupOfFour(d, s);
    // The fourth byte of these pixels keeps whatever dst held, unlike in the groups, where it
    // becomes 0.
    for (std::size_t x = groups * 4; x < w; ++x, s += 3, d += 4) {
      d[0] = s[0];
      d[1] = s[1];
      d[2] = s[2];
    }
  }
  return true;
}

}  // namespace qr2d::engine
