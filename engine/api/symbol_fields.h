// A symbol the engine read, in the public form.
#pragma once

#include <optional>

#include "engine/read_symbol.h"
#include "qr2d/qr2d.h"

namespace qr2d {

// Empty when the read's segment stream cannot be split (a mode this layer
// does not know yet).
std::optional<Symbol> MakeSymbol(const QrSymbolRead& read);

// ISO/IEC 15424's identifier of a QR Code symbol by what its data carries.
std::string SymbologyIdentifier(bool eci, Fnc1 fnc1);

}  // namespace qr2d
