// SPDX-License-Identifier: Apache-2.0
#include "bench/zint_peer.h"

#include <zint.h>

// Prepares libzint symbols and encodes into them, with ownership held by ZintSymbol. Make a symbol
// once, then pass it to ZintEncode as often as needed.
void ZintSymbolDeleter::operator()(zint_symbol* symbol) const { ZBarcode_Delete(symbol); }

namespace {

// zint numbers the levels from 1 (L) to 4 (H) in option_1, versions and
// sizes from 1 in option_2.
ZintSymbol MakeZint(int symbology, int levelIndex, int option2) {
  ZintSymbol symbol(ZBarcode_Create());
  // An empty pointer goes back to the caller, who must check it before encoding.
  if (symbol == nullptr) return symbol;
  symbol->symbology = symbology;
  symbol->input_mode = DATA_MODE;
  symbol->option_1 = levelIndex + 1;
  symbol->option_2 = option2;
  return symbol;
}

}  // namespace

ZintSymbol MakeZintMicroQr(int version, int levelIndex) { return MakeZint(BARCODE_MICROQR, levelIndex, version); }

ZintSymbol MakeZintRmqr(int sizeIndex, int levelIndex) { return MakeZint(BARCODE_RMQR, levelIndex, sizeIndex + 1); }

bool ZintEncode(zint_symbol* symbol, std::span<const std::uint8_t> data, int& rows, int& width) {
  // Drops the previous result but keeps the options set in MakeZint, which is what makes reuse
  // possible.
  ZBarcode_Clear(symbol);
  if (ZBarcode_Encode(symbol, data.data(), static_cast<int>(data.size())) != 0) return false;
  rows = symbol->rows;
  width = symbol->width;
  return true;
}
