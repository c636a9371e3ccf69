// SPDX-License-Identifier: Apache-2.0
// Builds a Matrix from the encoder's output.
#pragma once

#include <vector>

#include "qr2d/qr2d.h"

namespace qr2d {

struct MatrixAccess {
  static Matrix Make(std::vector<std::uint8_t> modules, int size, int version, Level level, int mask,
                     StructuredAppend structuredAppend = {}) {
    Matrix m;
    m.modules_ = std::move(modules);
    m.width_ = size, m.height_ = size, m.version_ = version, m.level_ = level, m.mask_ = mask;
    m.structuredAppend_ = structuredAppend;
    return m;
  }

  // A symbol of the small symbologies: rMQR's version is its size index + 1,
  // Micro QR's 1..4.
  static Matrix MakeOf(Symbology symbology, std::vector<std::uint8_t> modules, int width, int height, int version,
                       Level level, int mask = 0) {
    Matrix m;
    m.modules_ = std::move(modules);
    m.symbology_ = symbology;
    m.width_ = width, m.height_ = height, m.version_ = version, m.level_ = level, m.mask_ = mask;
    return m;
  }
};

}  // namespace qr2d
