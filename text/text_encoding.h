// SPDX-License-Identifier: Apache-2.0
// A text to QR Code symbols through the mixed-segment encoder: the automatic
// choice of modes, a forced mode, an ECI, structured append. What qr2d encode
// does, and what the dialog's automatic coding type calls.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <vector>

#include "engine/mixed_encoder.h"

namespace qr2d::engine {

enum class TextMode { Auto, Byte, Numeric, Alphanumeric, Chinese, Kanji };

struct TextEncoding {
  TextMode mode = TextMode::Auto;
  std::optional<std::uint32_t> eci;  // an ECI to write, the text converted to its character set
  int parts = 0;                     // 0: one symbol; 2..16: structured append
  int minVersion = 0;                // 0: the smallest version that holds the text
};

// Why a text was refused, beside the engine's code.
enum class TextRefusal {
  None,
  Charset,   // a character has no form in the ECI's character set
  Mode,      // a character the forced mode does not hold (QR_ERR_UNDEFINED)
  TooShort,  // fewer characters than parts
  Engine,    // the engine's code says it (QR_ERR_CAPACITY, a bad level, ...)
};

struct TextEncodingResult {
  QrResult code = QR_OK;
  TextRefusal refusal = TextRefusal::None;
};

// Encodes text (UTF-8; other bytes go in byte mode as they are) at info's
// level and mask into symbols: one, or the parts in order. Automatically it
// writes the smallest symbol among: numeric, alphanumeric and byte segments;
// the same with every non-ASCII character in Kanji, when each has a Shift JIS
// form of the CJK rows; with them in Kanji or Chinese; in Chinese only. A
// symbol never mixes Kanji or Chinese with non-ASCII bytes, which readers
// would take for Shift JIS; at one size the earlier choice wins, so the
// Chinese mode, which fewer readers know, is taken only when it is smaller.
// Under an ECI the automatic choice keeps to numeric, alphanumeric and byte.
TextEncodingResult EncodeText(const QrSymbolInfo& info, std::span<const std::uint8_t> text, const TextEncoding& how,
                              std::vector<QrEncodedSymbol>& symbols);

}  // namespace qr2d::engine
