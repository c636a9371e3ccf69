// SPDX-License-Identifier: Apache-2.0
// The engine's work the window asks for: every symbol in a picture, and a
// symbol for the data the encoder holds. Behind this interface so that
// tests can put their own answers in place of the engine's.
#pragma once

#include <cstdint>
#include <memory>
#include <span>
#include <vector>

#include "engine/read_symbol.h"
#include "engine/result.h"
#include "engine/tables.h"
#include "image/dib_image.h"
#include "qr2d/qr2d.h"

class Codec {
 public:
  virtual ~Codec() = default;

  // QR_OK with at least one symbol; otherwise why none was read.
  virtual qr2d::engine::QrResult readSymbols(const qr2d::engine::DibImage& picture,
                                             std::vector<qr2d::engine::QrSymbolRead>& symbols) = 0;
  // One segment of info.codingType at info.ecLevel, as the engine's own QR
  // encoder writes it; info's version, and its mask when automatic, are set.
  virtual qr2d::engine::QrResult encodeSegment(qr2d::engine::QrSymbolInfo& info, std::span<const std::uint8_t> data,
                                               std::span<std::uint8_t> matrix, int& size) = 0;
  // Through the library. asText: the library chooses the segments for the
  // data as text; else the data go in one segment of options.mode.
  virtual qr2d::Result<qr2d::Matrix> encode(std::span<const std::uint8_t> data, bool asText,
                                            const qr2d::EncodeOptions& options) = 0;
};

// The engine's codec; it keeps its decode buffers between pictures.
std::unique_ptr<Codec> MakeEngineCodec();
