// SPDX-License-Identifier: Apache-2.0
#include "common/drawn_modules.h"

#include <cstdio>
#include <cstring>

#include "image/any_picture.h"

using qr2d::engine::DibImage;
using qr2d::engine::ReadAnyPictureBytes;

// Reads the outputs in reverse: a bitmap, an SVG path, a half-block drawing or lines of digits
// comes in, and a row-major grid of 0 and 1 comes out, so outputs of different kinds can be
// compared module by module. The first three readers are told the size and margin and refuse an
// input that disagrees, while the digit reader takes the size from its text. They share no state,
// and a mismatch ends the call with an empty optional instead of a partly filled grid.
std::optional<DrawnModules> ModulesOfPicture(std::span<const std::uint8_t> file, int width, int height,
                                             int moduleSize, int margin) {
  DibImage image;
  if (!ReadAnyPictureBytes(file, image).Ok()) return std::nullopt;
  // A width of 21 in a margin of 4 at 3 pixels a module needs (21 + 8) * 3 = 87 columns; the exact
  // match also bounds the indexes that dark computes.
  const int columns = (width + 2 * margin) * moduleSize, rows = (height + 2 * margin) * moduleSize;
  if (image.Width() != columns || image.Height() != rows) return std::nullopt;
  const auto dark = [&](int x, int y) {  // y from the top; the DIB's rows run bottom-up
    const std::uint8_t* p = image.Pixels().data() + (static_cast<std::size_t>(rows - 1 - y) * columns + x) * 3;
    // A sum of the three channels below 384 means an average below 128, so the channel order does
    // not matter.
    return (p[0] + p[1] + p[2]) < 3 * 128;
  };
  if (margin > 0) {  // the margin's outer rows and columns stay light
    for (int x = 0; x < columns; ++x)
      if (dark(x, 0) || dark(x, rows - 1)) return std::nullopt;
    for (int y = 0; y < rows; ++y)
      if (dark(0, y) || dark(columns - 1, y)) return std::nullopt;
  }
  DrawnModules drawn{width, height, {}};
  for (int r = 0; r < height; ++r)
    for (int c = 0; c < width; ++c)
      drawn.modules.push_back(dark((c + margin) * moduleSize + moduleSize / 2, (r + margin) * moduleSize + moduleSize / 2));
  return drawn;
}

std::optional<DrawnModules> ModulesOfSvg(const std::string& svg, int width, int height, int margin) {
  char viewBox[64];
  std::snprintf(viewBox, sizeof viewBox, "viewBox=\"0 0 %d %d\"", width + 2 * margin, height + 2 * margin);
  if (svg.find(viewBox) == std::string::npos) return std::nullopt;
  const std::size_t d = svg.find(" d=\"");
  if (d == std::string::npos) return std::nullopt;
  DrawnModules drawn{width, height, std::vector<std::uint8_t>(static_cast<std::size_t>(width) * height)};
  const char* p = svg.c_str() + d + 4;
  int x = 0, y = 0, run = 0, back = 0, used = 0;
  // sscanf does not count %n in its result, so four numbers make a run. With margin 4,
  // M4,4h7v1h-7z sets the first seven modules of row 0.
  while (std::sscanf(p, "M%d,%dh%dv1h-%dz%n", &x, &y, &run, &back, &used) == 4) {
    const int r = y - margin, c = x - margin;
    if (run != back || r < 0 || r >= height || c < 0 || c + run > width) return std::nullopt;
    for (int i = 0; i < run; ++i) drawn.modules[static_cast<std::size_t>(r) * width + c + i] = 1;
    p += used;
  }
  // The loop stops at the first text that is not a run; unless that is the closing quote, the path
  // has another shape.
  if (*p != '"') return std::nullopt;
  return drawn;
}

std::optional<DrawnModules> ModulesOfBlocks(const std::string& text, int width, int height, int margin) {
  std::vector<std::vector<int>> lines(1);  // per line: 0 blank, 1 upper, 2 lower, 3 full
  for (std::size_t i = 0; i < text.size();) {
    if (text[i] == '\x1b') {  // an ANSI colour code, to its final 'm'
      i = text.find('m', i);
      if (i == std::string::npos) return std::nullopt;
      ++i;
    } else if (text[i] == '\n') {
      lines.emplace_back();
      ++i;
    } else if (text[i] == ' ') {
      lines.back().push_back(0);
      ++i;
    } else if (text.compare(i, 3, "\u2580") == 0 || text.compare(i, 3, "\u2584") == 0 ||
               text.compare(i, 3, "\u2588") == 0) {
      lines.back().push_back(text.compare(i, 3, "\u2580") == 0 ? 1 : text.compare(i, 3, "\u2584") == 0 ? 2 : 3);
      i += 3;
    } else {
      return std::nullopt;
    }
  }
  // A newline at the end opens a line that stays empty; it must go before the count, where 29 rows
  // take 15 lines.
  if (lines.back().empty()) lines.pop_back();
  const int columns = width + 2 * margin, rows = height + 2 * margin;
  if (static_cast<int>(lines.size()) != (rows + 1) / 2) return std::nullopt;
  const auto dark = [&](int row, int col) {
    const int cell = lines[static_cast<std::size_t>(row / 2)][static_cast<std::size_t>(col)];
    return (cell & (row % 2 == 0 ? 1 : 2)) != 0;
  };
  // dark indexes the lines without a check, so their lengths must be settled before its first
  // call.
  for (const std::vector<int>& line : lines)
    if (static_cast<int>(line.size()) != columns) return std::nullopt;
  for (int row = 0; row < rows; ++row)
    for (int col = 0; col < columns; ++col) {
      const bool inside = row >= margin && row < margin + height && col >= margin && col < margin + width;
      if (!inside && dark(row, col)) return std::nullopt;
    }
  DrawnModules drawn{width, height, {}};
  for (int r = 0; r < height; ++r)
    for (int c = 0; c < width; ++c) drawn.modules.push_back(dark(r + margin, c + margin));
  return drawn;
}

std::optional<DrawnModules> ModulesOfDigits(const std::string& digits) {
  DrawnModules drawn;
  std::size_t line = 0;
  for (const char c : digits) {
    if (c == '\n') {
      if (drawn.height == 0) drawn.width = static_cast<int>(line);
      if (static_cast<int>(line) != drawn.width) return std::nullopt;
      ++drawn.height;
      line = 0;
    } else if (c == '0' || c == '1') {
      drawn.modules.push_back(c == '1');
      ++line;
    } else {
      return std::nullopt;
    }
  }
  // A last line without its newline is not in height yet, so it is refused; an empty text gives a
  // 0 x 0 grid.
  if (line != 0) return std::nullopt;
  return drawn;
}
