// SPDX-License-Identifier: Apache-2.0
// The Micro QR decoder: a module matrix of M1-M4 -> corrected data
// codewords -> the segment stream of numeric, alphanumeric, byte and Kanji
// segments (the format engine/parser.h describes).
#pragma once

#include <cstdint>
#include <span>

#include "engine/decoder.h"
#include "engine/micro_encoder.h"
#include "engine/micro_parser.h"
#include "engine/micro_tables.h"
#include "engine/result.h"

namespace qr2d::engine {

// Reads the format information of a size x size matrix (non-zero = dark),
// unmasks a copy, reads the codewords and corrects the block; every
// check codeword must then agree, so that M1, which corrects nothing, still
// detects errors. On success info holds version, level, mask and the
// codewords corrected, and dataOut the data codewords (a last 4-bit one in
// the high half of its byte). QR_ERR_UNDEFINED: a side no Micro QR symbol
// has, or a matrix shorter than size x size; QR_ERR_FORMAT_INFO: no format
// information within 3 bits, or one naming another version than the size
// says; QR_ERR_CODED_DATA: more errors than the block corrects;
// QR_ERR_MEMORY: dataOut shorter than the data codewords.
QrResult MicroDecCore(MicroSymbolInfo& info, std::span<const std::uint8_t> matrix, int size,
                      std::span<std::uint8_t> dataOut);

// The output capacity MicroDecodeMatrix requires for a symbol of a version:
// the longest segment stream of its levels for text output (kQrOutputText),
// its most data codewords for raw output.
constexpr std::int32_t MicroRequiredOutputLength(int version, std::int32_t outputKind) {
  std::int32_t most = 0;
  for (const MicroSymbolEntry& entry : kMicroSymbols) {
    if (entry.version != version) continue;
    const std::int32_t need = outputKind == kQrOutputText ? MicroMaxStreamLength(entry) : entry.dataCodewords;
    most = need > most ? need : most;
  }
  return most;
}

// MicroDecCore, then for text output the parser. outLength: the capacity of
// out on entry; for text output the parser's result on return (bytes before
// the terminating zero, 0 for QR_ERR_NO_DATA, or its negative code), for raw
// output the data codewords. A capacity below MicroRequiredOutputLength is
// refused with QR_ERR_MEMORY before decoding.
QrResult MicroDecodeMatrix(MicroSymbolInfo& info, std::span<const std::uint8_t> matrix, int size,
                           std::int32_t outputKind, std::uint8_t* out, std::int32_t& outLength);

}  // namespace qr2d::engine
