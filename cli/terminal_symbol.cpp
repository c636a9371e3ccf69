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

// Half blocks, two module rows a line; a block stands for a dark module or
// for a light one, and each line is framed by begin and end.
std::string HalfBlocks(std::span<const std::uint8_t> matrix, int size, int quietZone, bool blockIsDark,
                       const char* begin, const char* end) {
  static constexpr const char* kGlyph[4] = {" ", "\u2584", "\u2580", "\u2588"};  // index: top block * 2 + bottom block
  const int side = size + 2 * quietZone;
  const auto block = [&](int row, int col) { return DarkAt(matrix, size, quietZone, row, col) == blockIsDark; };
  std::string out;
  for (int row = 0; row < side; row += 2) {
    out += begin;
    for (int col = 0; col < side; ++col) out += kGlyph[block(row, col) * 2 + block(row + 1, col)];
    out += end;
    out += '\n';
  }
  return out;
}

}  // namespace

std::string Utf8Symbol(std::span<const std::uint8_t> matrix, int size, int quietZone, Utf8Blocks blocks) {
  return HalfBlocks(matrix, size, quietZone, blocks == Utf8Blocks::DarkModules, "", "");
}

std::string AnsiUtf8Symbol(std::span<const std::uint8_t> matrix, int size, int quietZone) {
  return HalfBlocks(matrix, size, quietZone, true, kBlackOnWhite, kReset);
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
