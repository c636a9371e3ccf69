// The binary picture one bit per pixel for the finder search's run scans:
// packing, transposition and reading a line's 64-pixel pieces. Planes are
// unpadded bit streams (pixel i of the stream is bit i % 64 of word i / 64),
// so that rows, or columns after the transposition, follow each other
// without gaps whatever the picture's shape.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>

// Words of a plane of the given number of pixels: the stream plus two spare
// words, so that any 64-bit piece starting inside the stream can be read.
constexpr std::size_t QrBitPlaneWords(std::int64_t pixels) {
  return static_cast<std::size_t>((pixels + 63) / 64) + 2;
}

// The 64 pixels from bit position `at` on (any alignment).
inline std::uint64_t QrReadBits(const std::uint64_t* plane, std::int64_t at) {
  const std::uint64_t* p = plane + (at >> 6);
  const unsigned r = static_cast<unsigned>(at & 63);
  // Two shifts so that r = 0 takes nothing from the next word.
  return (p[0] >> r) | ((p[1] << 1) << (63 - r));
}

// Sets bit i of `dark` (QrBitPlaneWords(pixels.size()) words) for every dark
// pixel (below 128) of a 0/255 picture; bits past the last pixel are clear.
void QrPackDarkPixels(std::span<const std::uint8_t> pixels, std::span<std::uint64_t> dark);

// Transposes the rows plane (width x height, row after row) into columns
// (column after column, pixel (x, y) at x * height + y); both of
// QrBitPlaneWords(width * height) words.
void QrTransposeBitPlane(std::span<const std::uint64_t> rows, std::int32_t width, std::int32_t height,
                         std::span<std::uint64_t> columns);

// Transposes a 64 x 64 bit block in place: bit c of word r moves to bit r of word c.
void QrTranspose64(std::uint64_t (&block)[64]);
