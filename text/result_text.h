// The texts both front ends show for an engine result code.
#pragma once

#include <string>

#include "engine/result.h"

namespace qr2d::engine {

// The message of a result code, or an empty text for codes without one.
const char* QrResultMessage(QrResult code);

// "Error occur, <%x> " formatted with the code, followed by its message:
// "Error occur, <80000005> Too many errors".
std::string QrResultText(QrResult code);

}  // namespace qr2d::engine
