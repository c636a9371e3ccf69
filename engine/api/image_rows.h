// SPDX-License-Identifier: Apache-2.0
// An ImageView in the engine's layouts: grey levels, bottom-up.
#pragma once

#include <cstdint>
#include <span>
#include <vector>

#include "qr2d/qr2d.h"

namespace qr2d {

// The two weightings of a colour picture's grey levels the engine reads by:
// the first pass's (QrGreyLevel's weights on blue, green, red) and luma's.
enum class GreyWeighting { kFirstPass, kLuma };

// Turns a colour view (RGB24, BGR24, RGBA32, BGRA32) that validate()
// accepts into grey levels by one weighting, bottom-up (width * height
// bytes), each level what the engine makes of the pixel in bottom-up BGR.
void ToGreyLevels(const ImageView& view, GreyWeighting weighting, std::span<std::uint8_t> levels);
// The same for some of its rows: levels holds whole rows, bottom-up, the
// first of them row firstRow counted from the bottom.
void ToGreyLevels(const ImageView& view, GreyWeighting weighting, std::int32_t firstRow,
                  std::span<std::uint8_t> levels);

// Whether the view's pixels are grey levels (Grey8, YUYV's Y).
bool IsGrey(const ImageView& view);

// Fills grey (width * height bytes, bottom-up) from a grey view that
// validate() accepts. Throws std::bad_alloc only.
void ToBottomUpGrey(const ImageView& view, std::vector<std::uint8_t>& grey);

}  // namespace qr2d
