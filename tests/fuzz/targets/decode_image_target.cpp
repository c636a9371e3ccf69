// SPDX-License-Identifier: Apache-2.0
// QrDecodeImage, or the reading ladder QrReadSymbol, on arbitrary pictures.
// Input: width and height (two bytes each, taken modulo 1024, plus one), a
// flag byte (bit 0: one grey byte per pixel, bit 1: raw output, bit 2: the
// ladder), then pixel bytes, repeated to fill the picture.
#include <vector>

#include "engine/decode_image.h"
#include "engine/decoder.h"
#include "engine/read_symbol.h"
#include "targets/engine_checks.h"
#include "targets/fuzz_check.h"
#include "targets/fuzz_targets.h"

using namespace qr2d::engine;

namespace {

constexpr std::size_t kHeader = 5;

std::vector<std::uint8_t> MakePixels(FuzzInput payload, int width, int height, bool grey) {
  const std::size_t count = static_cast<std::size_t>(width) * height;
  std::vector<std::uint8_t> pixels(3 * count, 0);
  if (payload.empty()) return pixels;
  if (grey) {
    for (std::size_t i = 0; i < count; ++i) pixels[3 * i] = pixels[3 * i + 1] = pixels[3 * i + 2] = payload[i % payload.size()];
  } else {
    for (std::size_t i = 0; i < pixels.size(); ++i) pixels[i] = payload[i % payload.size()];
  }
  return pixels;
}

}  // namespace

bool FuzzDecodeImage(FuzzInput input) {
  const int width = 1 + static_cast<int>(FuzzField(input, 0, 2) % 1024);
  const int height = 1 + static_cast<int>(FuzzField(input, 2, 2) % 1024);
  const std::uint32_t flags = FuzzField(input, 4, 1);
  const FuzzInput payload = input.size() > kHeader ? input.subspan(kHeader) : FuzzInput{};
  const std::vector<std::uint8_t> pixels = MakePixels(payload, width, height, (flags & 1) != 0);

  const std::int32_t kind = (flags & 2) != 0 ? kQrOutputRaw : kQrOutputText;
  // Exactly the documented capacity, so any write past it is caught.
  std::vector<std::uint8_t> out(static_cast<std::size_t>(QrRequiredOutputLength(kQrMaxVersion, kind)));
  std::int32_t outLength = static_cast<std::int32_t>(out.size());
  QrSymbolInfo info{kFuzzSentinel, kFuzzSentinel, kFuzzSentinel, kFuzzSentinel, {kFuzzSentinel}};
  QrDecodeWorkspace ws;
  const QrResult rc = (flags & 4) != 0
                          ? QrReadSymbol(ws, info, pixels.data(), width, height, kind, out.data(), outLength)
                          : QrDecodeImage(ws, info, pixels.data(), width, height, kind, out.data(), outLength);
  return FuzzCheckPictureRead(rc, info, kind, out, outLength);
}
