// SPDX-License-Identifier: Apache-2.0
// Encoding into a symbol no smaller than a given version, for users who want
// every symbol of a series the same size.
#pragma once

#include <cstdint>
#include <span>

#include "engine/result.h"
#include "engine/tables.h"

namespace qr2d::engine {

// As QrEncoding, with info.version at least minVersion (1..40): the same
// segment, its count field as wide as the larger version asks, padded to
// that version's capacity. A minVersion outside 1..40 is QR_ERR_UNDEFINED.
QrResult QrEncodingFromVersion(QrSymbolInfo& info, int minVersion, std::span<const std::uint8_t> data,
                               std::span<std::uint8_t> matrix, int& size);

}  // namespace qr2d::engine
