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
bool DarkAt(std::span<const std::uint8_t> matrix, int size, int quietZone, int row, int col) {
  const int r = row - quietZone;
  const int c = col - quietZone;
  return r >= 0 && r < size && c >= 0 && c < size && matrix[r * size + c] != 0;
}

}  // namespace

std::string Utf8Symbol(std::span<const std::uint8_t> matrix, int size, int quietZone) {
  static constexpr const char* kGlyph[4] = {" ", "\u2584", "\u2580", "\u2588"};  // index: top dark * 2 + bottom dark
  const int side = size + 2 * quietZone;
  std::string out;
  for (int row = 0; row < side; row += 2) {
    out += kBlackOnWhite;
    for (int col = 0; col < side; ++col)
      out += kGlyph[DarkAt(matrix, size, quietZone, row, col) * 2 + DarkAt(matrix, size, quietZone, row + 1, col)];
    out += kReset;
    out += '\n';
  }
  return out;
}

std::string AnsiSymbol(std::span<const std::uint8_t> matrix, int size, int quietZone) {
  // The colour changes only where a run of light or dark modules ends.
  const int side = size + 2 * quietZone;
  std::string out;
  for (int row = 0; row < side; ++row) {
    int last = -1;
    for (int col = 0; col < side; ++col) {
      const int dark = DarkAt(matrix, size, quietZone, row, col);
      if (dark != last) out += dark ? kBlackBackground : kWhiteBackground;
      last = dark;
      out += "  ";
    }
    out += kReset;
    out += '\n';
  }
  return out;
}

std::string AsciiSymbol(std::span<const std::uint8_t> matrix, int size, int quietZone) {
  const int side = size + 2 * quietZone;
  std::string out;
  for (int row = 0; row < side; ++row) {
    for (int col = 0; col < side; ++col) out += DarkAt(matrix, size, quietZone, row, col) ? "##" : "  ";
    out += '\n';
  }
  return out;
}

std::string MatrixDigits(std::span<const std::uint8_t> matrix, int size) {
  std::string out;
  out.reserve(static_cast<std::size_t>(size) * (size + 1));
  for (int r = 0; r < size; ++r) {
    for (int c = 0; c < size; ++c) out += matrix[r * size + c] != 0 ? '1' : '0';
    out += '\n';
  }
  return out;
}
