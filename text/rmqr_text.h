// SPDX-License-Identifier: Apache-2.0
// A text to one rMQR symbol: the shortest mix of numeric, alphanumeric,
// Kanji and byte segments, or a single segment in the mode asked for; then
// the size asked for, or the automatic choice.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>

#include "engine/rmqr_encoder.h"
#include "text/text_encoding.h"

namespace qr2d::engine {

struct RmqrTextResult {
  QrResult code = QR_OK;
  TextRefusal refusal = TextRefusal::None;  // Mode: a character the mode cannot hold, or Chinese asked for
  int mode = 0;             // the segment's mode (kQrModeNumeric .. kQrModeKanji), set unless refused for Mode
  std::size_t characters = 0;  // the segment's characters
};

// text: UTF-8 (other bytes go in byte mode as they are); Kanji takes the
// text's Shift JIS form. The engine's codes of RmqrEncodeSegments otherwise
// (QR_ERR_CAPACITY: no size, or not the one asked for, holds the segment).
RmqrTextResult EncodeRmqrText(std::span<const std::uint8_t> text, TextMode mode, const RmqrEncodeRequest& request,
                              RmqrSymbol& symbol);

// The most characters of one segment of the mode (kQrModeNumeric ..
// kQrModeKanji) the size holds at the level; 0 for another mode.
std::size_t RmqrModeCapacity(int mode, int sizeIndex, int level);

// Why the text did not fit, for a refusal with QR_ERR_CAPACITY: "the text is
// 60 bytes; R7x43 holds at most 5 bytes in byte mode at level M", or for the
// automatic size "...; the largest rMQR symbol, R17x139, holds at most ...".
std::string RmqrCapacityText(const RmqrTextResult& refused, const RmqrEncodeRequest& request);

}  // namespace qr2d::engine
