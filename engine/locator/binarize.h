// SPDX-License-Identifier: Apache-2.0
// Binarisation of a 24-bit picture: grey levels, an iterated global threshold
// and a despeckle pass.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <span>

namespace qr2d::engine {

inline constexpr std::uint8_t kQrDark = 0;
inline constexpr std::uint8_t kQrLight = 255;

// Grey level of one pixel from its three bytes in storage order (blue, green,
// red in a bitmap): the weights 9798, 19235, 3735 add up to 32768.
constexpr int QrGreyLevel(std::uint8_t b0, std::uint8_t b1, std::uint8_t b2) {
  return (9798 * b0 + 19235 * b1 + 3735 * b2) >> 15;
}

// The threshold the iteration settles on for a grey-level histogram.
int QrIterateThreshold(const std::array<std::int64_t, 256>& histogram);

// Writes width * height bytes of 0 (dark) or 255 (light) into binaryOut, same
// row order as pixels (3 * width * height bytes), and returns the threshold.
int QrBinarizePicture(std::span<const std::uint8_t> pixels, std::int32_t width, std::int32_t height,
                      std::span<std::uint8_t> binaryOut);

// The same, and the binary picture one bit per pixel into dark as well, for
// the finder search: bit y * rowStride + x (bit i % 64 of word i / 64) set
// for each dark pixel, every other bit of dark clear. rowStride is at least
// width; dark holds at least (height * rowStride + 63) / 64 words.
int QrBinarizePicture(std::span<const std::uint8_t> pixels, std::int32_t width, std::int32_t height,
                      std::span<std::uint8_t> binaryOut, std::int64_t rowStride, std::span<std::uint64_t> dark);

// The same for a picture of grey levels (width * height bytes, same row
// order): what the 24-bit form gives for a picture whose three bytes equal
// each other, since the grey weights add up to one.
int QrBinarizeGreyPicture(std::span<const std::uint8_t> grey, std::int32_t width, std::int32_t height,
                          std::span<std::uint8_t> binaryOut, std::int64_t rowStride, std::span<std::uint64_t> dark);

// The same for grey levels in rows of any order and stride: topRow the top
// row as displayed, rowStep the bytes to the next one down. The levels may
// be binaryOut's own, stored bottom-up (topRow its last row, rowStep minus
// the width).
int QrBinarizeGreyRows(const std::uint8_t* topRow, std::ptrdiff_t rowStep, std::int32_t width, std::int32_t height,
                       std::span<std::uint8_t> binaryOut, std::int64_t rowStride, std::span<std::uint64_t> dark);

// Inverts, in place, every pixel whose two vertical or two horizontal
// neighbours both differ from it; the outermost rows and columns stay.
void QrDespeckle(std::span<std::uint8_t> binary, std::int32_t width, std::int32_t height);

}  // namespace qr2d::engine
