// SPDX-License-Identifier: Apache-2.0
// Which modules of a read symbol error correction changed: the symbol is
// built again from its corrected codewords and compared with what was sampled.
#pragma once

#include <cstdint>
#include <span>
#include <vector>

#include "engine/result.h"

namespace qr2d::engine {

// matrix: the size x size modules as sampled (1 dark), which decode; changed
// receives 1 where the rebuilt symbol differs. QR_OK, or the decode's failure.
QrResult QrCorrectedModules(std::span<const std::uint8_t> matrix, int size, std::vector<std::uint8_t>& changed);

}  // namespace qr2d::engine
