// Grey levels of a 24-bit picture, with the sums the threshold iteration
// starts from.
#pragma once

#include <cstdint>
#include <span>

#include "engine/locator/binarize_grey_sums.h"
#include "engine/locator/binarize_paths.h"

// The threshold the iteration starts from.
inline constexpr int kQrFirstThreshold = 127;

// Writes QrGreyLevel of each pixel of bgr (3 bytes a pixel, 3 * grey.size()
// bytes) into grey by a supported path and returns the levels' sums at
// kQrFirstThreshold, taken while the levels are still in the cache.
QrGreySums QrGreyLevels(QrSimdPath path, std::span<const std::uint8_t> bgr, std::span<std::uint8_t> grey);
