// An ImageView in the engine's layout: unpadded bottom-up BGR rows.
#pragma once

#include <cstdint>
#include <vector>

#include "qr2d/qr2d.h"

namespace qr2d {

// Fills bgr (3 * width * height bytes) from a view that validate() accepts.
// Grey levels and YUYV's Y become three equal bytes, which the engine's grey
// weights (they add up to one) turn back into the same level; alpha blends
// the pixel onto white. Throws std::bad_alloc only.
void ToBottomUpBgr(const ImageView& view, std::vector<std::uint8_t>& bgr);

// Whether the view's pixels are grey levels (Grey8, YUYV's Y).
bool IsGrey(const ImageView& view);

// Fills grey (width * height bytes, bottom-up) from a grey view that
// validate() accepts. Throws std::bad_alloc only.
void ToBottomUpGrey(const ImageView& view, std::vector<std::uint8_t>& grey);

}  // namespace qr2d
