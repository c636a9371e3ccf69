// SPDX-License-Identifier: Apache-2.0
#include "cli/terminal_symbol.h"

namespace {

// Black text on a white background (256-colour codes: pure black, pure
// white, whatever the terminal's palette makes of its eight basic colours).
constexpr const char* kBlackOnWhite = "\x1b[38;5;16;48;5;231m";
constexpr const char* kBlackBackground = "\x1b[48;5;16m";
constexpr const char* kWhiteBackground = "\x1b[48;5;231m";
constexpr const char* kReset = "\x1b[0m";

// True when the module at (row, col) of the framed picture is dark; the
// quiet zone and anything past the symbol are light.
bool DarkAt(const TerminalSymbol& symbol, int quietZone, int row, int col) {
  const int r = row - quietZone;
  const int c = col - quietZone;
  return r >= 0 && r < symbol.height && c >= 0 && c < symbol.width && symbol.modules[r * symbol.width + c] != 0;
}

// Half blocks, two module rows a line; a block stands for a dark module or
// for a light one, and each line is framed by begin and end.
std::string HalfBlocks(const TerminalSymbol& symbol, int quietZone, bool blockIsDark, const char* begin,
                       const char* end) {
  static constexpr const char* kGlyph[4] = {" ", "\u2584", "\u2580", "\u2588"};  // index: top block * 2 + bottom block
  const int columns = symbol.width + 2 * quietZone;
  const int rows = symbol.height + 2 * quietZone;
  const auto block = [&](int row, int col) { return DarkAt(symbol, quietZone, row, col) == blockIsDark; };
  std::string out;
  for (int row = 0; row < rows; row += 2) {
    out += begin;
    for (int col = 0; col < columns; ++col) out += kGlyph[block(row, col) * 2 + block(row + 1, col)];
    out += end;
    out += '\n';
  }
  return out;
}

}  // namespace

std::string Utf8Symbol(const TerminalSymbol& symbol, int quietZone, Utf8Blocks blocks) {
  return HalfBlocks(symbol, quietZone, blocks == Utf8Blocks::DarkModules, "", "");
}

std::string AnsiUtf8Symbol(const TerminalSymbol& symbol, int quietZone) {
  return HalfBlocks(symbol, quietZone, true, kBlackOnWhite, kReset);
}

std::string AnsiSymbol(const TerminalSymbol& symbol, int quietZone) {
  // The colour changes only where a run of light or dark modules ends.
  std::string out;
  for (int row = 0; row < symbol.height + 2 * quietZone; ++row) {
    int last = -1;
    for (int col = 0; col < symbol.width + 2 * quietZone; ++col) {
      const int dark = DarkAt(symbol, quietZone, row, col);
      if (dark != last) out += dark ? kBlackBackground : kWhiteBackground;
      last = dark;
      out += "  ";
    }
    out += kReset;
    out += '\n';
  }
  return out;
}

std::string AsciiSymbol(const TerminalSymbol& symbol, int quietZone) {
  std::string out;
  for (int row = 0; row < symbol.height + 2 * quietZone; ++row) {
    for (int col = 0; col < symbol.width + 2 * quietZone; ++col) out += DarkAt(symbol, quietZone, row, col) ? "##" : "  ";
    out += '\n';
  }
  return out;
}

std::string MatrixDigits(const TerminalSymbol& symbol) {
  std::string out;
  out.reserve(static_cast<std::size_t>(symbol.height) * (symbol.width + 1));
  for (int r = 0; r < symbol.height; ++r) {
    for (int c = 0; c < symbol.width; ++c) out += symbol.modules[r * symbol.width + c] != 0 ? '1' : '0';
    out += '\n';
  }
  return out;
}
