#include "cli/terminal_symbol.h"

namespace {

// True when the module at (row, col) of the framed picture is light; the
// quiet zone and anything past the symbol are light.
bool LightAt(std::span<const std::uint8_t> matrix, int size, int quietZone, int row, int col) {
  const int r = row - quietZone;
  const int c = col - quietZone;
  if (r < 0 || r >= size || c < 0 || c >= size) return true;
  return matrix[r * size + c] == 0;
}

}  // namespace

std::string TerminalSymbol(std::span<const std::uint8_t> matrix, int size, int quietZone) {
  static constexpr const char* kGlyph[4] = {" ", "\u2584", "\u2580", "\u2588"};  // index: top light * 2 + bottom light
  const int side = size + 2 * quietZone;
  std::string out;
  for (int row = 0; row < side; row += 2) {
    for (int col = 0; col < side; ++col)
      out += kGlyph[LightAt(matrix, size, quietZone, row, col) * 2 + LightAt(matrix, size, quietZone, row + 1, col)];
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
