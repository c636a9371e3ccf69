// SPDX-License-Identifier: Apache-2.0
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

// A small valid JPEG whose frame header then claims width x height; of
// 1 to 10 components (4 is CMYK, every component at full resolution),
// baseline or progressive.
Bytes JpegClaiming(int width, int height, int components = 1, bool progressive = false);

// A small grey PNG whose IHDR claims width x height (its CRC right): a few
// bytes of pixel data for the claim.
Bytes GreyPngClaiming(std::uint32_t width, std::uint32_t height, bool interlaced);

// A 34-byte GIF of two colours whose image claims width x height and whose
// pixel data ends at once.
Bytes GifClaiming(int width, int height);

// A 30-byte lossy WebP: the frame header of a width x height key frame and
// no data for it.
Bytes WebpClaiming(int width, int height);

// A real interlaced PNG of width x height, flat grey: a few hundred bytes a
// megapixel, every pixel of it decoded.
Bytes InterlacedPngBomb(int width, int height);

// A picture of width x height with soft shading and a scattering of dark
// blocks, no symbol: every reading attempt runs on it. As a baseline JPEG
// (quality 90) or as an RGB PNG; progressive, interlaced or with an alpha
// channel (half transparent in places) on request.
Bytes ShadedJpeg(int width, int height, bool progressive = false);
Bytes ShadedPng(int width, int height, bool interlaced = false, bool alpha = false);
// The same as a lossless WebP; a flat one (a kilobyte or two, whatever its
// size) where `flat`.
Bytes ShadedWebp(int width, int height, bool alpha = false, bool flat = false);

}  // namespace hostile
