// SPDX-License-Identifier: Apache-2.0
// From the final codeword sequence to the finished symbol: codeword bits,
// function patterns, version and format information, the data mask and its
// automatic choice.
#pragma once

#include <cstdint>
#include <span>

#include "engine/result.h"
#include "engine/tables.h"

namespace qr2d::engine {

// Writes the sequence's bits along the shared module order into the data
// modules (map 1); leftover data modules (remainder bits) become 0.
void QrPlaceCodewords(const QrSymbolInfo& info, std::span<std::uint8_t> modules,
                      std::span<const std::uint8_t> map, std::span<const std::uint8_t> sequence);
// Finders with separators, timing patterns, the dark module, alignment patterns.
void QrPlaceFunctionPatterns(const QrSymbolInfo& info, std::span<std::uint8_t> modules);
// Both copies of the 18 version information bits, most significant first.
void QrPlaceVersionInfo(int size, std::span<std::uint8_t> modules, std::span<const std::uint8_t, 18> bits);
// Both copies of the 15 masked format information bits, most significant first.
void QrPlaceFormatInfo(int size, std::span<std::uint8_t> modules, std::span<const std::uint8_t, 15> bits);
// Scores masks 0..7 on a copy and writes the lowest-scoring one into info.mask
// (the lowest number among equals). info.mask is unchanged on failure.
QrResult QrSelectMask(QrSymbolInfo& info, std::span<const std::uint8_t> modules, std::span<const std::uint8_t> map);

// The masked format information of a level index and mask reference.
QrResult QrFormatBits(int ecLevel, int mask, std::span<std::uint8_t, 15> bits);

// All of the above in order, then the mask applied to the data modules:
// the last step of QrEncoding. QR_ERR_UNDEFINED when info.mask is not 0..8.
QrResult QrBuildSymbol(QrSymbolInfo& info, std::span<std::uint8_t> modules, std::span<const std::uint8_t> map,
                       std::span<const std::uint8_t> sequence);

}  // namespace qr2d::engine
