// SPDX-License-Identifier: Apache-2.0
#include "bench/bench_inputs.h"

#include <algorithm>
#include <random>
#include <span>

#include "engine/encoder.h"

using namespace qr2d::engine;

// Makes payloads, encodes them with the engine's encoder and renders the symbols as pictures.
// CameraFrame takes its payload from PayloadFor, while CleanSymbols searches for a length of its
// own at each version. A failed encoding gives an empty result, not a partial one, so callers have
// to check for it.
std::vector<std::uint8_t> PayloadFor(int version) {
  std::vector<std::uint8_t> data(static_cast<std::size_t>(QrDataCodewords(version, 1) - 4));
  // 131 is odd, so the bytes pass through all 256 values before repeating: 7, 138, 13, 144 and on.
  for (std::size_t i = 0; i < data.size(); ++i) data[i] = static_cast<std::uint8_t>(i * 131 + 7);
  return data;
}

render::Picture CameraFrame(int version) {
  const std::vector<std::uint8_t> data = PayloadFor(version);
  std::vector<std::uint8_t> matrix(kQrMaxModules);
  QrSymbolInfo info{};
  info.ecLevel = 1;
  info.mask = kQrMaskAuto;
  info.codingType = kQrModeByte;
  int size = 0;
  if (QrEncoding(info, data, matrix, size) != QR_OK) return {};
  render::Options o;
  o.width = kFrameWidth, o.height = kFrameHeight;
  // A 25-module symbol gets 380 / 33, about 11.5 pixels a module; a 97-module one would get 3.6
  // and is raised to 4.
  o.moduleSize = std::max(380.0 / (size + 8), 4.0);  // about 380 pixels with the quiet zone, 4 at least
  o.rotation = 8;
  o.perspective = 0.02;
  o.blur = 1;
  o.noise = 4;
  o.dark = 40;
  o.light = 200;
  return render::RenderSymbol(matrix, size, o);
}

render::Picture EmptyFrame() {
  render::Options o;
  o.width = kFrameWidth, o.height = kFrameHeight;
  o.noise = 30;
  o.light = 140;
  const std::vector<std::uint8_t> empty(21 * 21, 0);
  return render::RenderSymbol(empty, 21, o);
}

std::vector<CleanSymbol> CleanSymbols() {
  std::mt19937 rng(20240614);
  std::vector<CleanSymbol> symbols;
  for (int version = 1; version <= kQrMaxVersion; ++version) {
    const int level = (version - 1) % 4;
    // Byte-mode capacity of this version and of the one below at the level:
    // a length between them makes this version the smallest that holds it.
    const auto capacity = [&](int v) {
      return v < 1 ? 0 : (8 * QrDataCodewords(v, level) - 4 - QrCountBits(kQrModeByte, v)) / 8;
    };
    // Version 2 at level M holds 26 bytes and version 1 holds 14, so the length is drawn from 15
    // to 26.
    const int low = capacity(version - 1) + 1, high = capacity(version);
    std::size_t length = static_cast<std::size_t>(low + static_cast<int>(rng() % static_cast<unsigned>(high - low + 1)));
    CleanSymbol s;
    s.version = version;
    std::vector<std::uint8_t> matrix(kQrMaxModules);
    int size = 0;
    for (;; --length) {
      s.payload.resize(length);
      // Seeded anew on each try, so a shortened payload is a prefix of the longer one.
      std::mt19937 bytes(static_cast<unsigned>(version));
      for (auto& b : s.payload) b = static_cast<std::uint8_t>(0x20 + bytes() % 0x5F);
      QrSymbolInfo info{};
      info.ecLevel = level;
      info.mask = kQrMaskAuto;
      info.codingType = kQrModeByte;
      if (QrEncoding(info, s.payload, matrix, size) == QR_OK && size <= QrSymbolSize(version)) break;
      if (length == 1) return {};
    }
    // Shortening can go so far that a smaller version is chosen; the whole set is then given up.
    if (size != QrSymbolSize(version)) return {};
    render::Options o;
    o.moduleSize = 2 + static_cast<double>(rng() % 5);
    o.quietZone = 4 + static_cast<double>(rng() % 7);
    o.seed = static_cast<unsigned>(version);
    // The buffer has room for the largest symbol; only the first size * size modules belong to
    // this one.
    s.picture = render::RenderSymbol(std::span<const std::uint8_t>(matrix).first(static_cast<std::size_t>(size) * size),
                                     size, o);
    symbols.push_back(std::move(s));
  }
  return symbols;
}
