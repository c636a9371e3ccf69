// SPDX-License-Identifier: Apache-2.0
#include "engine/decode_image.h"

#include <new>
#include <span>

#include "engine/decoder.h"
#include "engine/locator/locate_symbol.h"

namespace qr2d::engine {

// Runs a locator and then the matrix decoder, once for each form in which a picture can arrive.
// The locator leaves the sampled modules in ws.matrix and returns the symbol's side length, which
// the decoder needs to find the version. A caller that makes its own grey levels calls
// QrFirstPassPlaneOf, fills the plane, then calls QrDecodeGreyPlanes with the same workspace and
// dimensions.
QrResult QrDecodeImage(QrDecodeWorkspace& ws, QrSymbolInfo& info, const std::uint8_t* pixels,
                       std::int32_t width, std::int32_t height, std::int32_t outputKind,
                       std::uint8_t* out, std::int32_t& outLength) {
  const QrResult size = QrLocateSymbol(ws.locator, pixels, width, height, ws.matrix);
  // A negative value is an error code and goes back before the decoder runs; otherwise it counts
  // modules, such as 21 for version 1.
  if (size < 0) return size;
  return QrDecodeMatrix(ws.decoder, info, std::span<const std::uint8_t>(ws.matrix), size, outputKind, out,
                        outLength);
}

QrResult QrDecodeImage(QrSymbolInfo& info, const std::uint8_t* pixels, std::int32_t width,
                       std::int32_t height, std::int32_t outputKind, std::uint8_t* out,
                       std::int32_t& outLength) {
  // This workspace lasts for one call, so its buffers are not reused; the overload that takes ws
  // keeps them between pictures.
  QrDecodeWorkspace ws;
  return QrDecodeImage(ws, info, pixels, width, height, outputKind, out, outLength);
}

QrResult QrDecodeGreyImage(QrDecodeWorkspace& ws, QrSymbolInfo& info, const std::uint8_t* grey, std::int32_t width,
                           std::int32_t height, std::int32_t outputKind, std::uint8_t* out, std::int32_t& outLength) {
  const QrResult size = QrLocateGreySymbol(ws.locator, grey, width, height, ws.matrix);
  if (size < 0) return size;
  return QrDecodeMatrix(ws.decoder, info, std::span<const std::uint8_t>(ws.matrix), size, outputKind, out,
                        outLength);
}

QrResult QrDecodeGreyRows(QrDecodeWorkspace& ws, QrSymbolInfo& info, const std::uint8_t* topRow,
                          std::ptrdiff_t rowStep, std::int32_t width, std::int32_t height, std::int32_t outputKind,
                          std::uint8_t* out, std::int32_t& outLength) {
  // The step is signed: for unpadded bottom-up rows, 100 wide and 50 high, topRow is 4900 bytes
  // into the buffer and rowStep is -100.
  const QrResult size = QrLocateGreyRows(ws.locator, topRow, rowStep, width, height, ws.matrix);
  if (size < 0) return size;
  return QrDecodeMatrix(ws.decoder, info, std::span<const std::uint8_t>(ws.matrix), size, outputKind, out,
                        outLength);
}

QrResult QrFirstPassPlaneOf(QrDecodeWorkspace& ws, std::int32_t width, std::int32_t height,
                            std::span<std::uint8_t>& plane) {
  // This must come first, as it makes room for the picture. On failure plane is left as it was.
  if (QrPrepareWorkspace(ws.locator, width, height) != QR_OK) return QR_ERR_MEMORY;
  const std::size_t n = static_cast<std::size_t>(width) * static_cast<std::size_t>(height);
  // The buffer may still be larger from an earlier picture, so the plane is cut to this one's n
  // bytes. It is a view into ws, not a copy, and is good only while that buffer stays in place.
  plane = std::span<std::uint8_t>(ws.locator.picture).first(n);
  return QR_OK;
}

QrResult QrDecodeGreyPlanes(QrDecodeWorkspace& ws, QrSymbolInfo& info, std::int32_t width, std::int32_t height,
                            std::int32_t outputKind, std::uint8_t* out, std::int32_t& outLength) {
  // No pixels are passed because the levels are already in ws.locator, so no other picture may go
  // through ws between filling the plane and this call.
  const QrResult size = QrLocateGreyInPlace(ws.locator, width, height, ws.matrix);
  if (size < 0) return size;
  return QrDecodeMatrix(ws.decoder, info, std::span<const std::uint8_t>(ws.matrix), size, outputKind, out,
                        outLength);
}

}  // namespace qr2d::engine
