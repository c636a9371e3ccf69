// Text forms of a ModuleMatrix: drawings for the terminal (-t UTF8, UTF8i,
// ANSIUTF8, ANSI, ASCII) and the 0/1 digits of --matrix.
#pragma once

#include <cstdint>
#include <span>
#include <string>

// Which modules qrencode's plain drawings draw as blocks: the light ones for
// light text on a dark terminal (UTF8), the dark ones for a light page (UTF8i).
enum class Utf8Blocks { LightModules, DarkModules };

// Unicode half blocks, two module rows per text line, no colour codes; an odd
// last module row is drawn above a light one. quietZone light modules frame
// the symbol.
std::string Utf8Symbol(std::span<const std::uint8_t> matrix, int size, int quietZone, Utf8Blocks blocks);

// The half blocks of the dark modules in black on white, set explicitly on
// every line, so that the symbol reads the same on a light and on a dark
// terminal.
std::string AnsiUtf8Symbol(std::span<const std::uint8_t> matrix, int size, int quietZone);

// Two blanks a module on a black or white background, one module row a line.
std::string AnsiSymbol(std::span<const std::uint8_t> matrix, int size, int quietZone);

// "##" for a dark module and two blanks for a light one, one row a line.
std::string AsciiSymbol(std::span<const std::uint8_t> matrix, int size, int quietZone);

// size lines of size '0'/'1' digits, 1 = dark.
std::string MatrixDigits(std::span<const std::uint8_t> matrix, int size);
