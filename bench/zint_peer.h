// SPDX-License-Identifier: Apache-2.0
// libzint, the writer of Micro QR and rMQR we measure ours against, through
// its public API. Built only where libzint-dev is installed (QR_HAVE_ZINT).
#pragma once

#include <cstdint>
#include <memory>
#include <span>

struct zint_symbol;

struct ZintSymbolDeleter {
  void operator()(zint_symbol* symbol) const;
};
using ZintSymbol = std::unique_ptr<zint_symbol, ZintSymbolDeleter>;

// A symbol set up for Micro QR Mv (1..4) at level index 0..2 (L, M, Q; M1
// has no level), or for rMQR at our size index 0..31 and level index
// 1 or 3 (M, H). Input as bytes, zint choosing the segmentation and mask.
ZintSymbol MakeZintMicroQr(int version, int levelIndex);
ZintSymbol MakeZintRmqr(int sizeIndex, int levelIndex);

// ZBarcode_Clear, then ZBarcode_Encode: the module matrix in the symbol's
// encoded_data, nothing rendered. rows and width are the matrix's; false on
// any warning or error (zint overriding an option included).
bool ZintEncode(zint_symbol* symbol, std::span<const std::uint8_t> data, int& rows, int& width);
