// Pictures that cost far more to read than their files' sizes suggest, and
// large honest ones to measure against, made through libjpeg and libpng.
// Shared by the hostile tests and the benchmark of their time and memory.
#pragma once

#include <cstdint>
#include <vector>

namespace hostile {

using Bytes = std::vector<std::uint8_t>;

// A flat grey progressive JPEG of width x height whose last scan is
// repeated until the file has `scans` scans: each repeat is a few bytes
// that make the decoder walk every block of the picture once more.
Bytes ProgressiveScanBomb(int width, int height, int scans);

// A small valid JPEG whose frame header then claims width x height.
Bytes JpegClaiming(int width, int height, int components = 1);

// A small interlaced PNG whose IHDR claims width x height (its CRC right).
Bytes InterlacedPngClaiming(std::uint32_t width, std::uint32_t height);

// A real interlaced PNG of width x height, flat grey: a few hundred bytes a
// megapixel, every pixel of it decoded.
Bytes InterlacedPngBomb(int width, int height);

// A picture of width x height with soft shading and a scattering of dark
// blocks, no symbol: every reading attempt runs on it. As a baseline JPEG
// (quality 90) or as an RGB PNG; progressive, interlaced or with an alpha
// channel (half transparent in places) on request.
Bytes ShadedJpeg(int width, int height, bool progressive = false);
Bytes ShadedPng(int width, int height, bool interlaced = false, bool alpha = false);

}  // namespace hostile
