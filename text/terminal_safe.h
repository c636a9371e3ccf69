// SPDX-License-Identifier: Apache-2.0
// Decoded text shown on a terminal: control characters that a terminal would
// obey (escape sequences can retitle or clear it) are shown as cat -v shows
// them, ^[ for ESC, ^? for DEL, M-^[ for U+009B; tab and newline stay.
#pragma once

#include <string>

namespace qr2d::engine {

std::string EscapeForTerminal(const std::string& utf8);

}  // namespace qr2d::engine
