// SPDX-License-Identifier: Apache-2.0
// Grey levels of a 24-bit picture, with the sums the threshold iteration
// starts from.
#pragma once

#include <cstdint>
#include <span>

#include "engine/locator/binarize_grey_sums.h"
#include "engine/locator/binarize_paths.h"

namespace qr2d::engine {

// The threshold the iteration starts from.
inline constexpr int kQrFirstThreshold = 127;

// The weights of the three bytes of a pixel: the locator's own (9798, 19235,
// 3735 on the bytes in storage order, which weighs blue as luma weighs red),
// or luma's (the same weights on red, green, blue: a coloured ink keeps its
// contrast as people see it).
enum class QrGreyWeights { kLocator, kLuma };

// Writes the grey level of each pixel of bgr (3 bytes a pixel, 3 * grey.size()
// bytes; QrGreyLevel for the locator's weights) into grey by a supported path
// and returns the levels' sums at kQrFirstThreshold, taken while the levels
// are still in the cache.
QrGreySums QrGreyLevels(QrSimdPath path, std::span<const std::uint8_t> bgr, std::span<std::uint8_t> grey,
                        QrGreyWeights weights = QrGreyWeights::kLocator);
// The same levels without the sums, for whoever does not need them.
void QrGreyLevelsOnly(QrSimdPath path, std::span<const std::uint8_t> bgr, std::span<std::uint8_t> grey,
                      QrGreyWeights weights);

}  // namespace qr2d::engine
