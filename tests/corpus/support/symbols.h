// SPDX-License-Identifier: Apache-2.0
// The symbols the corpus draws: payloads of known bytes, encoded by our
// encoder or by libqrencode.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "common/peer_symbols.h"
#include "support/draw.h"

namespace corpus {

using qrtest::Symbol;

// A symbol and the bytes it must read as.
struct Coded {
  Symbol symbol;
  std::string bytes;
  const char* encoder = "";  // "ours" or "qrencode"
  int level = 0;             // 0 L, 1 M, 2 Q, 3 H
};

// A symbol of a version drawn from minVersion..maxVersion (each length lands
// near its version's capacity), at a drawn level, from a drawn encoder and
// kind of payload. Empty only when both encoders refuse.
std::optional<Coded> DrawSymbol(Draw& draw, int minVersion, int maxVersion);

}  // namespace corpus
