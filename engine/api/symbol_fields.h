// SPDX-License-Identifier: Apache-2.0
// A symbol the engine read, in the public form.
#pragma once

#include <optional>

#include "engine/read_symbol.h"
#include "qr2d/qr2d.h"

using namespace qr2d::engine;

namespace qr2d {

// Empty when the read's segment stream cannot be split. Header segments
// (ECI, FNC1, structured append) become the symbol's fields; each data
// segment carries the ECI in force for it.
std::optional<Symbol> MakeSymbol(const QrSymbolRead& read);

}  // namespace qr2d
