// SPDX-License-Identifier: Apache-2.0
// The eight data-mask conditions of ISO/IEC 18004: whether mask pattern
// `mask` inverts the module in row i, column j. One definition for the
// decoder's unmasking and the encoder's mask patterns.
#pragma once

namespace qr2d::engine {

constexpr bool QrMaskFlips(int mask, int i, int j) {
  switch (mask) {
    case 0: return (i + j) % 2 == 0;
    case 1: return i % 2 == 0;
    case 2: return j % 3 == 0;
    case 3: return (i + j) % 3 == 0;
    case 4: return (i / 2 + j / 3) % 2 == 0;
    case 5: return (i * j) % 2 + (i * j) % 3 == 0;
    case 6: return ((i * j) % 2 + (i * j) % 3) % 2 == 0;
    default: return ((i + j) % 2 + (i * j) % 3) % 2 == 0;
  }
}

}  // namespace qr2d::engine
