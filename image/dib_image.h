// SPDX-License-Identifier: Apache-2.0
// The in-memory picture: a 40-byte BITMAPINFOHEADER followed by unpadded
// bottom-up rows of blue, green, red pixels, as one block.
#pragma once

#include <cstdint>
#include <cstring>
#include <span>
#include <vector>

namespace qr2d::engine {

inline constexpr int kDibHeaderSize = 40;

struct DibImage {
  std::vector<std::uint8_t> block;  // header, then 3 * width * height pixel bytes

  bool Empty() const { return block.size() < kDibHeaderSize; }
  std::int32_t Width() const { return Field32(4); }
  std::int32_t Height() const { return Field32(8); }
  std::uint16_t BitCount() const { return Empty() ? 0 : static_cast<std::uint16_t>(block[14] | block[15] << 8); }
  std::span<std::uint8_t> Pixels() { return Empty() ? std::span<std::uint8_t>{} : std::span(block).subspan(kDibHeaderSize); }
  std::span<const std::uint8_t> Pixels() const {
    return Empty() ? std::span<const std::uint8_t>{} : std::span(block).subspan(kDibHeaderSize);
  }

 private:
  std::int32_t Field32(std::size_t at) const {
    if (Empty()) return 0;
    std::int32_t v;
    std::memcpy(&v, block.data() + at, 4);  // little-endian host
    return v;
  }
};

// Allocates a 24-bit DibImage of the given size with its header filled in and
// black pixels. False (image unchanged) when the memory cannot be had.
bool CreateDibImage(DibImage& image, std::int32_t width, std::int32_t height);

}  // namespace qr2d::engine
