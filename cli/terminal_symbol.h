// SPDX-License-Identifier: Apache-2.0
// Text forms of a ModuleMatrix: drawings for the terminal (-t UTF8, UTF8i,
// ANSIUTF8, ANSI, ASCII) and the 0/1 digits of --matrix.
#pragma once

#include <cstdint>
#include <span>
#include <string>

// Which modules qrencode's plain drawings draw as blocks: the light ones for
// light text on a dark terminal (UTF8), the dark ones for a light page (UTF8i).
enum class Utf8Blocks { LightModules, DarkModules };

// The modules to draw: height rows of width, 1 (any non-zero) dark; a QR
// Code symbol's square or an rMQR symbol's rectangle.
struct TerminalSymbol {
  std::span<const std::uint8_t> modules;
  int width = 0;
  int height = 0;
};

// Unicode half blocks, two module rows per text line, no colour codes; an odd
// last module row is drawn above a light one. quietZone light modules frame
// the symbol.
std::string Utf8Symbol(const TerminalSymbol& symbol, int quietZone, Utf8Blocks blocks);

// The half blocks of the dark modules in black on white, set explicitly on
// every line, so that the symbol reads the same on a light and on a dark
// terminal.
std::string AnsiUtf8Symbol(const TerminalSymbol& symbol, int quietZone);

// Two blanks a module on a black or white background, one module row a line.
std::string AnsiSymbol(const TerminalSymbol& symbol, int quietZone);

// "##" for a dark module and two blanks for a light one, one row a line.
std::string AsciiSymbol(const TerminalSymbol& symbol, int quietZone);

// height lines of width '0'/'1' digits, 1 = dark.
std::string MatrixDigits(const TerminalSymbol& symbol);
