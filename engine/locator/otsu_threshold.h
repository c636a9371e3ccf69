// SPDX-License-Identifier: Apache-2.0
// A global threshold by Otsu's method: the level that splits the histogram
// into the two classes of the largest between-class variance. Unlike an
// iteration from a fixed start, it finds light inks and dark papers alike.
#pragma once

#include <array>
#include <cstdint>

namespace qr2d::engine {

// Levels below the result are dark; 128 for a histogram of one level or none.
int QrOtsuThreshold(const std::array<std::int64_t, 256>& histogram);

}  // namespace qr2d::engine
