// SPDX-License-Identifier: Apache-2.0
// The reading ladder through the locator on pictures drawn from arbitrary
// module matrices: the fuzzer mutates the matrix before the picture is made,
// so most inputs keep finder patterns, timing and format information that
// the locator can find, and the decoder behind it sees what they frame.
// Input: version byte (modulo 40), module size, rotation, noise, blur and a
// flag byte (bit 0: raw output; bit 1: the function patterns drawn over the
// modules, so that whatever the mutations, the locator finds the symbol and
// the decoder gets its format information and data), then the modules, one
// bit each, row by row, most significant bit first (missing bits are light).
#include <algorithm>
#include <vector>

#include "engine/decoder.h"
#include "engine/placement.h"
#include "engine/read_symbol.h"
#include "targets/engine_checks.h"
#include "targets/fuzz_check.h"
#include "targets/fuzz_targets.h"
#include "tests/locator/support/render.h"

using namespace qr2d::engine;

namespace {

constexpr std::size_t kHeader = 6;
// Pictures stay about this many pixels a side, so each input runs quickly.
constexpr int kMaxSide = 640;

std::vector<std::uint8_t> MakeMatrix(FuzzInput bits, int size) {
  std::vector<std::uint8_t> matrix(static_cast<std::size_t>(size) * size, 0);
  for (std::size_t i = 0; i < matrix.size() && i / 8 < bits.size(); ++i)
    matrix[i] = (bits[i / 8] >> (7 - i % 8)) & 1;
  return matrix;
}

// How the matrix is drawn, from the header bytes.
render::Options DrawingOf(FuzzInput input, int size) {
  render::Options o;
  const double widest = static_cast<double>(kMaxSide) / (size + 8);
  o.moduleSize = std::min(1.0 + FuzzField(input, 1, 1) % 16 / 4.0, widest);  // 1 to 4.75 pixels
  o.rotation = FuzzField(input, 2, 1) * 360.0 / 256.0;
  o.noise = FuzzField(input, 3, 1) % 48;
  o.blur = static_cast<int>(FuzzField(input, 4, 1) % 3);
  o.supersample = 1;
  o.seed = FuzzField(input, 0, 4);
  return o;
}

}  // namespace

bool FuzzRenderMatrix(FuzzInput input) {
  const int version = 1 + static_cast<int>(FuzzField(input, 0, 1) % 40);
  const int size = QrSymbolSize(version);
  const std::uint32_t flags = FuzzField(input, 5, 1);
  const bool raw = (flags & 1) != 0;
  std::vector<std::uint8_t> matrix = MakeMatrix(input.size() > kHeader ? input.subspan(kHeader) : FuzzInput{}, size);
  if ((flags & 2) != 0) {
    QrSymbolInfo layout{};
    layout.version = version;
    QrPlaceFunctionPatterns(layout, matrix);
  }
  const render::Picture picture = render::RenderSymbol(matrix, size, DrawingOf(input, size));
  if (picture.pixels.empty()) return false;

  const std::int32_t kind = raw ? kQrOutputRaw : kQrOutputText;
  // Exactly the documented capacity, so any write past it is caught.
  std::vector<std::uint8_t> out(static_cast<std::size_t>(QrRequiredOutputLength(kQrMaxVersion, kind)));
  std::int32_t outLength = static_cast<std::int32_t>(out.size());
  QrSymbolInfo info{kFuzzSentinel, kFuzzSentinel, kFuzzSentinel, kFuzzSentinel, {kFuzzSentinel}};
  QrDecodeWorkspace ws;
  const QrResult rc =
      QrReadSymbol(ws, info, picture.pixels.data(), picture.width, picture.height, kind, out.data(), outLength);
  return FuzzCheckPictureRead(rc, info, kind, out, outLength);
}
