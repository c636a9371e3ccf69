// SPDX-License-Identifier: Apache-2.0
// Symbols for the locator's tests: made by our encoder or by libqrencode,
// and decoded pictures as the characters of their segments.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "engine/decode_image.h"
#include "engine/result.h"
#include "support/render.h"

using namespace qr2d::engine;

using Bytes = std::vector<std::uint8_t>;

struct TestSymbol {
  Bytes matrix;  // size x size, row 0 on top, 1 dark
  int size = 0;
  Bytes data;    // what it holds (byte mode)
};

// Deterministic bytes of the given length.
Bytes PatternBytes(std::size_t length, unsigned seed);

// A byte-mode symbol of exactly `version` at level index 0..3 made by
// QrEncoding, nearly full of pattern bytes. mask 8 lets the encoder choose.
TestSymbol EncodeVersion(int version, int levelIndex, int mask = 8, unsigned seed = 1);

// A symbol holding data, made by QrEncoding at level index levelIndex.
TestSymbol EncodeData(std::span<const std::uint8_t> data, int levelIndex, int mask = 8);

// The same data as a symbol made by libqrencode (8-bit mode), at least the
// given version.
TestSymbol EncodeWithLibqrencode(std::span<const std::uint8_t> data, int minVersion, int levelIndex);

struct DecodeOutcome {
  QrResult result = 0;
  QrSymbolInfo info{};
  std::string bytes;  // the characters of all segments, on success
};

// QrDecodeImage with text output on a picture (optionally with a workspace).
DecodeOutcome DecodePicture(const render::Picture& picture, QrDecodeWorkspace* ws = nullptr);
DecodeOutcome DecodePixels(std::span<const std::uint8_t> pixels, std::int32_t width, std::int32_t height,
                           QrDecodeWorkspace* ws = nullptr);

inline std::string AsString(std::span<const std::uint8_t> b) { return std::string(b.begin(), b.end()); }
