// An ImageView in the engine's layouts: grey levels, bottom-up.
#pragma once

#include <cstdint>
#include <span>
#include <vector>

#include "qr2d/qr2d.h"

namespace qr2d {

// Turns a colour view (RGB24, BGR24, RGBA32, BGRA32) that validate()
// accepts into its two grey pictures in one pass over its pixels: the first
// pass's levels and luma's (see QrGreyPlanes), each bottom-up, each level
// what the engine makes of the pixel in bottom-up BGR.
void ToGreyPlanes(const ImageView& view, std::span<std::uint8_t> firstPass, std::span<std::uint8_t> luma);

// Whether the view's pixels are grey levels (Grey8, YUYV's Y).
bool IsGrey(const ImageView& view);

// Fills grey (width * height bytes, bottom-up) from a grey view that
// validate() accepts. Throws std::bad_alloc only.
void ToBottomUpGrey(const ImageView& view, std::vector<std::uint8_t>& grey);

}  // namespace qr2d
