// SPDX-License-Identifier: Apache-2.0
// The two ways the first pass's stages read the canvas: as bytes in memory,
// or through the affine map without making it. Both give the pixel (u, v)
// for 0 <= u < width, 0 <= v < height; the stages are written once over
// either.
#pragma once

#include <cstdint>

#include "engine/locator/alignment.h"
#include "engine/locator/rectify.h"

namespace qr2d::engine {

struct QrCanvasBytes {
  const QrCanvasView& canvas;
  std::int32_t width = canvas.width, height = canvas.height;
  std::uint8_t At(std::int64_t u, std::int64_t v) const {
    return canvas.pixels[static_cast<std::size_t>(v * canvas.width + u)];
  }
};

struct QrCanvasThroughMap {
  const QrMappedCanvas& canvas;
  std::int32_t width = static_cast<std::int32_t>(canvas.w), height = static_cast<std::int32_t>(canvas.h);
  std::uint8_t At(std::int64_t u, std::int64_t v) const { return QrMappedCanvasPixel(canvas, u, v); }
};

}  // namespace qr2d::engine
