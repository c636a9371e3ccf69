// SPDX-License-Identifier: Apache-2.0
// A codec whose answers the test gives: the reads' results first, in
// order, then the engine's own answers.
#pragma once

#include <QList>
#include <atomic>
#include <memory>

#include "app/codec.h"

class ScriptedCodec final : public Codec {
 public:
  // The next reads' results, first in first out; none left: the engine reads.
  QList<qr2d::engine::QrResult> readResults;
  // The next single-segment encodings' results; none left: the engine encodes.
  QList<qr2d::engine::QrResult> encodeResults;
  std::atomic<int> reads = 0;  // counted on the reader's thread

  qr2d::engine::QrResult readSymbols(const qr2d::engine::DibImage& picture,
                                     std::vector<qr2d::engine::QrSymbolRead>& symbols) override;
  qr2d::engine::QrResult encodeSegment(qr2d::engine::QrSymbolInfo& info, std::span<const std::uint8_t> data,
                                       std::span<std::uint8_t> matrix, int& size) override;
  qr2d::Result<qr2d::Matrix> encode(std::span<const std::uint8_t> data, bool asText,
                                    const qr2d::EncodeOptions& options) override;

 private:
  std::unique_ptr<Codec> engine_ = MakeEngineCodec();
};
