// Size limits for pictures read from files: anything larger is refused before
// memory is allocated for it.
#pragma once

#include <cstdint>

inline constexpr std::int64_t kMaxPictureSide = 65535;
inline constexpr std::int64_t kMaxPicturePixels = 100'000'000;

// True when a picture of width x height pixels may be loaded.
constexpr bool PictureSizeAllowed(std::int64_t width, std::int64_t height) {
  return width > 0 && height > 0 && width <= kMaxPictureSide && height <= kMaxPictureSide &&
         width * height <= kMaxPicturePixels;
}
