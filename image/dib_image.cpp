// SPDX-License-Identifier: Apache-2.0
#include "image/dib_image.h"

#include <new>

namespace qr2d::engine {

namespace {
// Builds a blank 24-bit picture as one block, writing the header fields byte by byte, low byte
// first, so that their layout does not depend on the host.
void Put32(std::uint8_t* p, std::uint32_t v) {
  for (int i = 0; i < 4; ++i) p[i] = static_cast<std::uint8_t>(v >> (8 * i));
}
void Put16(std::uint8_t* p, std::uint16_t v) {
  p[0] = static_cast<std::uint8_t>(v);
  p[1] = static_cast<std::uint8_t>(v >> 8);
}
}  // namespace

bool CreateDibImage(DibImage& image, std::int32_t width, std::int32_t height) {
  if (width < 0 || height < 0) return false;
  // Widened before multiplying, since 3 x 40000 x 40000 is 4,800,000,000 and would not fit in 32
  // bits.
  const std::uint64_t pixelBytes = 3ull * static_cast<std::uint64_t>(width) * static_cast<std::uint64_t>(height);
  try {
    std::vector<std::uint8_t> block(kDibHeaderSize + pixelBytes, 0);
    std::uint8_t* h = block.data();
    Put32(h + 0, kDibHeaderSize);
    Put32(h + 4, static_cast<std::uint32_t>(width));
    Put32(h + 8, static_cast<std::uint32_t>(height));
    Put16(h + 12, 1);   // planes
    Put16(h + 14, 24);  // bit count
    Put32(h + 20, static_cast<std::uint32_t>(pixelBytes));
    // Moved in last, so a failed allocation leaves before image is touched.
    image.block = std::move(block);
  } catch (const std::bad_alloc&) {
    return false;
  }
  return true;
}

}  // namespace qr2d::engine
