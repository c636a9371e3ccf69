// SPDX-License-Identifier: Apache-2.0
// The encoder entry: bytes to a finished QR Code symbol. One segment per
// symbol; the version is the smallest that holds it at the requested level.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>

#include "engine/result.h"
#include "engine/tables.h"

namespace qr2d::engine {

// Room for the largest symbol (version 40): 177 x 177 modules.
inline constexpr std::size_t kQrMaxModules = 177 * 177;
// The data-codeword buffer a segment encoder writes into.
inline constexpr std::size_t kQrDataBufferSize = 10000;
// info.mask value that asks for the automatic choice.
inline constexpr std::int32_t kQrMaskAuto = 8;

// Encodes data as one segment of info.codingType at level info.ecLevel.
// matrix (at least kQrMaxModules bytes) receives the size x size ModuleMatrix
// and size receives N, only on success. info.version is set to the version
// used, info.mask to the chosen mask when it was 8.
QrResult QrEncoding(QrSymbolInfo& info, std::span<const std::uint8_t> data,
                    std::span<std::uint8_t> matrix, int& size);

// The steps after the data bit stream: pads the byteCount stream bytes in
// codewords (the version's data capacity at least, zero beyond the stream),
// adds error correction, places and masks them into info.version's symbol.
// matrix and size as for QrEncoding, written only on success.
QrResult QrFinishSymbol(QrSymbolInfo& info, std::span<std::uint8_t> codewords, std::size_t byteCount,
                        std::span<std::uint8_t> matrix, int& size);

// Write position in a zero-filled bit stream: byte index and bit 0..7 within
// it, 0 being the most significant.
struct BitCursor {
  std::span<std::uint8_t> buffer;
  std::size_t byte = 0;
  int bit = 0;
};

// Appends the low n bits (n <= 16) of value, most significant first. The
// buffer ahead of the cursor must be zero; bits past its end are dropped.
void QrPutBits(BitCursor& cursor, std::uint32_t value, int n);

// Bits written so far.
inline std::size_t QrBitsWritten(const BitCursor& cursor) { return cursor.byte * 8 + cursor.bit; }

// Ends a data bit stream in a symbol of capacityBits data bits: the
// terminator, shortened (or left out) where the capacity ends sooner, then
// zero bits to a whole codeword. Returns the stream's length in bytes.
std::size_t QrFinishStream(BitCursor& cursor, std::size_t capacityBits);

// Pads the byteCount stream bytes in data to the capacity of info.version at
// info.ecLevel, encodes every block and interleaves them into sequence
// (totalCodewords bytes).
QrResult QrInterleaveCodewords(const QrSymbolInfo& info, std::span<std::uint8_t> data,
                               std::size_t byteCount, std::span<std::uint8_t> sequence);

}  // namespace qr2d::engine
