// Text forms of a ModuleMatrix for the terminal.
#pragma once

#include <cstdint>
#include <span>
#include <string>

// The symbol with a quiet zone of quietZone modules (ISO/IEC 18004's four by
// default) in Unicode half blocks, two module rows per text line. Light
// modules are drawn as glyphs, dark ones as blanks, which suits a terminal
// with light text on a dark background; an odd last module row is drawn above
// a light one.
std::string TerminalSymbol(std::span<const std::uint8_t> matrix, int size, int quietZone = 4);

// size lines of size '0'/'1' digits, 1 = dark.
std::string MatrixDigits(std::span<const std::uint8_t> matrix, int size);
