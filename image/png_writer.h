// SPDX-License-Identifier: Apache-2.0
// PNG files written into memory, a row at a time: 8-bit grey, RGB or RGBA.
#pragma once

#include <cstdint>
#include <functional>
#include <span>
#include <vector>

namespace qr2d::engine {

enum class PngColour { Grey = 1, Rgb = 3, Rgba = 4 };  // bytes a pixel

// Appends a width x height PNG to out; fill(y, row) writes row y (top row
// first, width times the colour's bytes). compression: zlib's 0..9, or -1 for
// libpng's default. False when libpng or the heap fails; out may then hold
// part of a file.
bool EncodePngRows(int width, int height, PngColour colour, int compression,
                   const std::function<void(int, std::span<std::uint8_t>)>& fill, std::vector<std::uint8_t>& out);

}  // namespace qr2d::engine
