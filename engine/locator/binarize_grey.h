// Grey levels of a 24-bit picture and their histogram, in one pass.
#pragma once

#include <array>
#include <cstdint>
#include <span>

// The ways the levels can be computed; all give the same bytes.
enum class QrGreyPath { kScalar, kSsse3, kAvx2 };

// Whether this processor runs the path.
bool QrGreyPathSupported(QrGreyPath path);

// Writes QrGreyLevel of each pixel of bgr (3 bytes a pixel) into grey and
// sets histogram to the count of each level. bgr holds 3 * grey.size() bytes.
void QrGreyLevelsAndHistogram(std::span<const std::uint8_t> bgr, std::span<std::uint8_t> grey,
                              std::array<std::int64_t, 256>& histogram);

// The same by a given supported path (for tests comparing the paths).
void QrGreyLevelsAndHistogramBy(QrGreyPath path, std::span<const std::uint8_t> bgr, std::span<std::uint8_t> grey,
                                std::array<std::int64_t, 256>& histogram);
