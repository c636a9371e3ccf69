// SPDX-License-Identifier: Apache-2.0
// The decoder core (module matrix -> corrected data codewords) and the decode
// steps that follow the locator (matrix -> segment stream or raw codewords).
#pragma once

#include <cstdint>
#include <span>
#include <vector>

#include "engine/result.h"
#include "engine/tables.h"

namespace qr2d::engine {

// Output kinds of the decode entry.
inline constexpr std::int32_t kQrOutputText = 1;  // the parser's segment stream
inline constexpr std::int32_t kQrOutputRaw = 0;   // any other value: the D data codewords

// Reads format and version information, unmasks matrix in place, extracts and
// de-interleaves the codewords and corrects every block. info.version must be
// set; on success info.ecLevel, info.mask and info.correctedCount are written
// and dataOut holds the D data codewords, block after block.
QrResult QrDecCore(QrSymbolInfo& info, std::span<std::uint8_t> matrix, std::span<std::uint8_t> dataOut);

// The decoder's work buffers, kept by a caller that decodes many symbols
// (a camera loop) so that, once grown, a decode allocates nothing.
struct QrMatrixWorkspace {
  std::vector<std::uint8_t> working;   // the matrix being unmasked
  std::vector<std::uint8_t> data;      // corrected data codewords
  std::vector<std::uint8_t> pencarea;  // data-module map
  std::vector<std::uint8_t> paw;       // codewords in placement order
  std::vector<std::uint8_t> prssrc;    // one block as read
  std::vector<std::uint8_t> prsdst;    // the same block corrected
};
QrResult QrDecCore(QrMatrixWorkspace& ws, QrSymbolInfo& info, std::span<std::uint8_t> matrix,
                   std::span<std::uint8_t> dataOut);

// The decode entry's steps after the locator, on a size x size matrix (left
// unchanged). outLength: capacity of out on entry; for text output, the
// parser's result on return (bytes before the terminating zero, 0 for
// QR_ERR_NO_DATA, or the parser's negative code). Never writes beyond the
// capacity: a buffer smaller than the largest output a symbol of this size can
// give (QrMaxStreamLength of the version's level-L capacity for text, that
// capacity itself for raw) is refused with QR_ERR_MEMORY before decoding.
QrResult QrDecodeMatrix(QrSymbolInfo& info, std::span<const std::uint8_t> matrix, int size,
                        std::int32_t outputKind, std::uint8_t* out, std::int32_t& outLength);
QrResult QrDecodeMatrix(QrMatrixWorkspace& ws, QrSymbolInfo& info, std::span<const std::uint8_t> matrix, int size,
                        std::int32_t outputKind, std::uint8_t* out, std::int32_t& outLength);

// Largest segment stream (incl. the final zero byte) that D data codewords can
// produce: every segment yields at most 0.3 bytes per bit it occupies (three
// digits in 10 bits at best), less 1.2 bytes for its header; reserving 4 of
// the 8*D bits covers a stream without a terminator as well (one digit
// segment's header takes at least 14 bits).
constexpr std::int32_t QrMaxStreamLength(int dataCodewords) {
  if (dataCodewords <= 0) return 1;
  return (3 * (8 * dataCodewords - 4)) / 10 + 1;
}

// The output capacity that QrDecodeMatrix requires for a symbol of a version.
constexpr std::int32_t QrRequiredOutputLength(int version, std::int32_t outputKind) {
  const int largest = QrDataCodewords(version, 0);  // level L holds the most data
  return outputKind == kQrOutputText ? QrMaxStreamLength(largest) : largest;
}

}  // namespace qr2d::engine
