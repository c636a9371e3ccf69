// SPDX-License-Identifier: Apache-2.0
// A module matrix mirrored about its main diagonal: how a symbol seen from
// behind (through film, in a mirror) or stored with its rows reversed reads.
#pragma once

#include <cstdint>
#include <span>
#include <vector>

namespace qr2d::engine {

inline void QrTransposeModules(std::span<const std::uint8_t> matrix, int size, std::vector<std::uint8_t>& transposed) {
  transposed.resize(matrix.size());
  for (int r = 0; r < size; ++r)
    for (int c = 0; c < size; ++c)
      transposed[static_cast<std::size_t>(c) * size + r] = matrix[static_cast<std::size_t>(r) * size + c];
}

}  // namespace qr2d::engine
