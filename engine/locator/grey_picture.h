// The picture as the further reading attempts see it: grey levels in display
// order (row 0 on top) and one global threshold.
#pragma once

#include <cstdint>
#include <vector>

#include "engine/result.h"

struct QrGreyPicture {
  std::int32_t width = 0;
  std::int32_t height = 0;
  std::vector<std::uint8_t> grey;  // width * height levels, row 0 on top
  int threshold = 0;               // a level below it is dark

  std::uint8_t At(std::int32_t x, std::int32_t y) const {
    return grey[static_cast<std::size_t>(y) * static_cast<std::size_t>(width) + static_cast<std::size_t>(x)];
  }
  bool Inside(std::int32_t x, std::int32_t y) const { return x >= 0 && y >= 0 && x < width && y < height; }
  // Positions outside the picture are light, as a quiet zone would be.
  bool DarkAt(std::int32_t x, std::int32_t y) const { return Inside(x, y) && At(x, y) < threshold; }
  // The pixel that holds the point (x, y) in pixel units (pixel centres at +0.5).
  bool DarkAtPoint(double x, double y) const;
};

// Grey levels of width * height unpadded bottom-up BGR pixels (the locator's
// weights), turned upright, and the locator's iterated threshold over them.
// QR_ERR_MEMORY when the buffer cannot be had; grey keeps its capacity
// between calls.
QrResult QrMakeGreyPicture(const std::uint8_t* pixels, std::int32_t width, std::int32_t height,
                           QrGreyPicture& picture);
