// SPDX-License-Identifier: Apache-2.0
// A module matrix of any kind of the QR family, told by its shape: the
// square sides of QR Code (21..177) and Micro QR (11..17), rMQR's heights
// and widths.
#pragma once

#include <cstdint>
#include <span>
#include <vector>

#include "engine/family.h"
#include "engine/result.h"
#include "engine/tables.h"

namespace qr2d::engine {

// Which kind a matrix of this shape would be; false for a shape none has.
bool QrFamilyOfShape(int height, int width, QrFamily& family);

// The QR form of what the smaller kinds' decoders report, as
// engine/read_symbol.h gives it for each kind.
QrSymbolInfo QrInfoOfMicro(std::int32_t version, std::int32_t microLevel, std::int32_t mask, std::int32_t corrected);
QrSymbolInfo QrInfoOfRmqr(std::int32_t sizeIndex, std::int32_t rmqrLevel, std::int32_t corrected);

// Decodes a height x width matrix (row by row, non-zero dark) by its kind's
// decoder: on QR_OK family, info and stream (the segment stream, its zero
// byte excluded) are set. QR_ERR_MATRIX_SIZE for a shape no kind has; the
// kind's decoder's code otherwise.
QrResult QrDecodeFamilyMatrix(std::span<const std::uint8_t> matrix, int height, int width, QrFamily& family,
                              QrSymbolInfo& info, std::vector<std::uint8_t>& stream);

}  // namespace qr2d::engine
