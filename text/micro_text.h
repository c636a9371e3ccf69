// SPDX-License-Identifier: Apache-2.0
// A text to one Micro QR symbol: the shortest mix of numeric, alphanumeric,
// byte and Kanji segments, or a single segment in the mode asked for; in the
// version asked for or the smallest that holds it.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "engine/micro_encoder.h"
#include "text/text_encoding.h"

namespace qr2d::engine {

struct MicroSymbol {
  std::vector<std::uint8_t> modules;  // size x size, 1 dark
  int size = 0;
  MicroSymbolInfo info;  // the version, level and mask written
};

struct MicroTextResult {
  QrResult code = QR_OK;
  TextRefusal refusal = TextRefusal::None;  // Mode: a character the mode cannot hold, or Chinese asked for
  int mode = 0;                // the text as one segment (kQrModeNumeric .. kQrModeKanji), unless refused for Mode
  std::size_t characters = 0;  // that segment's characters
};

// request: version 1..4 or 0 for the smallest, level, mask 0..3 or
// kMicroMaskAuto. Level L is the lowest each version has: M1's error
// detection only where M1 may be chosen, L in M2-M4. text: UTF-8 (other
// bytes go in byte mode as they are); Kanji takes the text's Shift JIS form.
// QR_ERR_UNDEFINED: a version without the level, or a mask out of range;
// QR_ERR_CAPACITY: no version allowed holds the text.
MicroTextResult EncodeMicroText(std::span<const std::uint8_t> text, TextMode mode, const MicroSymbolInfo& request,
                                MicroSymbol& symbol);

// The version of a name, "M3" (either letter case): 1..4; 0 for anything else.
int MicroVersionOfName(std::string_view name);

// The symbol number request names (level L at M1: its detection only), or -1.
int MicroRequestedSymbol(int version, MicroLevel level);

// The most characters of one segment of the mode the symbol number holds;
// 0 where its version has no such mode.
std::size_t MicroModeCapacity(int mode, int symbolNumber);

// Why the text did not fit, for a refusal with QR_ERR_CAPACITY: "the text is
// 30 digits; M2 holds at most 10 digits in numeric mode at level L", or for
// the automatic version "...; the largest Micro QR symbol, M4, holds ...".
std::string MicroCapacityText(const MicroTextResult& refused, const MicroSymbolInfo& request);

}  // namespace qr2d::engine
