// SPDX-License-Identifier: Apache-2.0
#include "support/scripted_codec.h"

using namespace qr2d::engine;

// Puts queued results in front of a real engine codec. A queued result returns without touching
// the output arguments, so it suits failures best; encode has no queue and goes straight to the
// engine.
QrResult ScriptedCodec::readSymbols(const DibImage& picture, std::vector<QrSymbolRead>& symbols) {
  // Counted before the queue is checked, so scripted reads count too.
  ++reads;
  if (!readResults.isEmpty()) return readResults.takeFirst();
  return engine_->readSymbols(picture, symbols);
}

QrResult ScriptedCodec::encodeSegment(QrSymbolInfo& info, std::span<const std::uint8_t> data,
                                      std::span<std::uint8_t> matrix, int& size) {
  if (!encodeResults.isEmpty()) return encodeResults.takeFirst();
  return engine_->encodeSegment(info, data, matrix, size);
}

qr2d::Result<qr2d::Matrix> ScriptedCodec::encode(std::span<const std::uint8_t> data, bool asText,
                                                 const qr2d::EncodeOptions& options) {
  return engine_->encode(data, asText, options);
}
