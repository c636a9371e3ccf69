// Picture decoding (not yet wired to the locator).
#include "engine/decode_image.h"

struct QrDecodeWorkspace {};

QrResult QrDecodeImage(QrDecodeWorkspace&, QrSymbolInfo&, const std::uint8_t*, std::int32_t,
                       std::int32_t, std::int32_t, std::uint8_t*, std::int32_t&) {
  return QR_ERR_FINDER;
}

QrResult QrDecodeImage(QrSymbolInfo& info, const std::uint8_t* pixels, std::int32_t width,
                       std::int32_t height, std::int32_t outputKind, std::uint8_t* out,
                       std::int32_t& outLength) {
  QrDecodeWorkspace ws;
  return QrDecodeImage(ws, info, pixels, width, height, outputKind, out, outLength);
}
