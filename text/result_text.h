// SPDX-License-Identifier: Apache-2.0
// The words both front ends show for an engine result code: a plain
// sentence for the person reading, the code itself only where someone
// debugs (the log pane, qr2d --verbose, the "code" of --json).
#pragma once

#include <string>

#include "engine/result.h"

namespace qr2d::engine {

// The plain sentence of a result code: "No QR code found in the picture";
// an empty text for QR_OK, a general sentence for a code without its own.
const char* QrResultMessage(QrResult code);

// The plain sentence of an encoder's refusal: "The text does not fit in one
// symbol", "The text could not be made into a symbol" for a code without
// its own sentence.
const char* QrEncodeResultMessage(QrResult code);

// The code as the engine writes it: "0x80001001".
std::string QrResultCode(QrResult code);

// The sentence followed by the code, for the log and --verbose:
// "No QR code found in the picture (code 0x80001001)".
std::string QrResultText(QrResult code);

}  // namespace qr2d::engine
