// SPDX-License-Identifier: Apache-2.0
// GIF pictures (giflib): the first image of the file, transparent pixels on
// white, as a DibImage.
#pragma once

#include <cstdint>
#include <span>
#include <string>

#include "image/dib_image.h"
#include "image/picture_limits.h"

namespace qr2d::engine {

// False, with giflib's or our own words in error, when the bytes are no GIF
// picture we can read; image is then unchanged.
bool ReadGifBytes(std::span<const std::uint8_t> bytes, DibImage& image, std::string& error,
                  const PictureLimits& limits = {});

}  // namespace qr2d::engine
