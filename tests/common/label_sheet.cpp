// SPDX-License-Identifier: Apache-2.0
#include "common/label_sheet.h"

#include <qr2d/qr2d.h>

#include <algorithm>
#include <cstdio>
#include <utility>


namespace qrtest {
namespace {


int SymbolSize(int version) { return 17 + 4 * version; }

// A text only this cell holds, of the length given: the tag and the cell's
// number, then letters that differ from cell to cell.
std::string CellText(const LabelSheetLayout& layout, int cell, int length) {
  char number[16];
  std::snprintf(number, sizeof number, "-%04d", cell);
  std::string text = layout.tag + number;
  for (int k = 0; static_cast<int>(text.size()) < length; ++k) text += static_cast<char>('a' + (cell * 7 + k * 3) % 26);
  return text;
}

// The most bytes the encoder puts in a symbol of the version at the level
// (0 when it puts none), found through the public encoder alone.
int ByteCapacity(int version, int level) {
  if (version < 1) return 0;
  const qr2d::EncodeOptions options{.level = static_cast<qr2d::Level>(level), .mode = qr2d::Mode::Byte};
  int low = 0, high = 2953;
  while (low < high) {
    const int n = (low + high + 1) / 2;
    const auto m = qr2d::encode(std::string(static_cast<std::size_t>(n), 'a'), options);
    if (m && m->version() <= version)
      low = n;
    else
      high = n - 1;
  }
  return low;
}

// The cell's symbol at its version: the length starts within the version's
// range of byte counts (spread from cell to cell) and moves a character at a
// time until the encoder picks the version.
// capacities: ByteCapacity of each version at the layout's level, by version
// (0 for version 0).
std::optional<std::pair<std::string, qr2d::Matrix>> CellSymbol(const LabelSheetLayout& layout,
                                                               const std::vector<int>& capacities, int cell,
                                                               int version) {
  const int low = capacities[static_cast<std::size_t>(version - 1)] + 1;
  const int high = capacities[static_cast<std::size_t>(version)];
  const int shortest = static_cast<int>(CellText(layout, cell, 0).size());
  int length = std::max(low + cell % std::max(1, high - low + 1), shortest);
  const qr2d::EncodeOptions options{.level = static_cast<qr2d::Level>(layout.level), .mode = qr2d::Mode::Byte};
  for (int step = 0; step <= high && length >= shortest; ++step) {
    std::string text = CellText(layout, cell, length);
    auto matrix = qr2d::encode(text, options);
    if (!matrix) return std::nullopt;
    if (matrix->version() == version) return std::pair{std::move(text), std::move(*matrix)};
    length += matrix->version() < version ? 1 : -1;
  }
  return std::nullopt;
}

}  // namespace

std::optional<LabelSheet> RenderLabelSheet(const LabelSheetLayout& layout) {
  if (layout.columns < 1 || layout.rows < 1 || layout.modulePixels < 1 || layout.margin < 0 || layout.level < 0 ||
      layout.level > 3 || layout.minVersion < 1 || layout.maxVersion > 40 || layout.minVersion > layout.maxVersion)
    return std::nullopt;
  const int cell = (SymbolSize(layout.maxVersion) + 2 * layout.margin) * layout.modulePixels;
  const long gridWidth = static_cast<long>(cell) * layout.columns, gridHeight = static_cast<long>(cell) * layout.rows;
  LabelSheet sheet;
  sheet.width = layout.width > 0 ? layout.width : static_cast<int>(gridWidth);
  sheet.height = layout.height > 0 ? layout.height : static_cast<int>(gridHeight);
  if (gridWidth > sheet.width || gridHeight > sheet.height || static_cast<long>(sheet.width) * sheet.height > 100'000'000)
    return std::nullopt;
  sheet.grey.assign(static_cast<std::size_t>(sheet.width) * sheet.height, 255);
  const int left = static_cast<int>((sheet.width - gridWidth) / 2), top = static_cast<int>((sheet.height - gridHeight) / 2);
  const int versions = layout.maxVersion - layout.minVersion + 1;
  std::vector<int> capacities(static_cast<std::size_t>(layout.maxVersion) + 1, 0);
  for (int v = std::max(1, layout.minVersion - 1); v <= layout.maxVersion; ++v)
    capacities[static_cast<std::size_t>(v)] = ByteCapacity(v, layout.level);
  for (int row = 0; row < layout.rows; ++row)
    for (int column = 0; column < layout.columns; ++column) {
      const int index = row * layout.columns + column;
      const int version = layout.minVersion + index % versions;
      std::optional<std::pair<std::string, qr2d::Matrix>> symbol = CellSymbol(layout, capacities, index, version);
      if (!symbol) return std::nullopt;
      const qr2d::Matrix& matrix = symbol->second;
      const int size = matrix.size();
      const int x0 = left + column * cell + (cell - size * layout.modulePixels) / 2;
      const int y0 = top + row * cell + (cell - size * layout.modulePixels) / 2;
      const auto modules = matrix.modules();
      for (int y = 0; y < size * layout.modulePixels; ++y) {
        std::uint8_t* out = &sheet.grey[static_cast<std::size_t>(y0 + y) * sheet.width + x0];
        const std::uint8_t* in = &modules[static_cast<std::size_t>(y / layout.modulePixels) * size];
        for (int x = 0; x < size * layout.modulePixels; ++x) out[x] = in[x / layout.modulePixels] != 0 ? 0 : 255;
      }
      sheet.texts.push_back(std::move(symbol->first));
    }
  return sheet;
}

}  // namespace qrtest
