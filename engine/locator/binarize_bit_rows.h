// SPDX-License-Identifier: Apache-2.0
// Threshold and despeckle over rows packed one bit per pixel, four rows at
// a time on the stack: word operations instead of a visit per pixel. The
// results equal those of the byte-wise pass they replace.
#pragma once

#include <cstdint>
#include <span>

#include "engine/locator/binarize_paths.h"

namespace qr2d::engine {

class QrDarkPlaneWriter;

// Widest picture the packed rows hold.
inline constexpr std::int32_t kQrBitRowMaxWidth = 16384;

// Replaces the grey levels of picture (width * height bytes, width at most
// kQrBitRowMaxWidth) by 0 (at or below threshold) or 255, then despeckles it
// as QrDespeckle does.
void QrThresholdAndDespeckleBitRows(std::span<std::uint8_t> picture, std::int32_t width, std::int32_t height,
                                    int threshold);

// QrDespeckle of 0/255 bytes, width at most kQrBitRowMaxWidth.
void QrDespeckleBitRows(std::span<std::uint8_t> binary, std::int32_t width, std::int32_t height);

// The same by a given supported path (for tests comparing the paths);
// the final rows also go to dark unless it is null.
void QrThresholdAndDespeckleBitRowsBy(QrSimdPath path, std::span<std::uint8_t> picture, std::int32_t width,
                                      std::int32_t height, int threshold, QrDarkPlaneWriter* dark = nullptr);
void QrDespeckleBitRowsBy(QrSimdPath path, std::span<std::uint8_t> binary, std::int32_t width, std::int32_t height);

}  // namespace qr2d::engine
