#include "engine/read_symbol.h"

QrResult QrReadSymbol(QrDecodeWorkspace& ws, QrSymbolInfo& info, const std::uint8_t* pixels, std::int32_t width,
                      std::int32_t height, std::int32_t outputKind, std::uint8_t* out, std::int32_t& outLength,
                      QrTrace* trace) {
  (void)trace;
  return QrDecodeImage(ws, info, pixels, width, height, outputKind, out, outLength);
}
