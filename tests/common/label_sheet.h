// SPDX-License-Identifier: Apache-2.0
// Sheets of clean labels: a grid of distinct symbols from our encoder
// (qr2d::encode), as a label printer lays them out, for reading many symbols
// out of one picture.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace qrtest {

struct LabelSheetLayout {
  int columns = 2;
  int rows = 2;
  int modulePixels = 4;  // pixels a module
  int margin = 4;        // light modules round each symbol at least
  // Cell after cell the versions go round minVersion..maxVersion; each text
  // is long enough to need its version.
  int minVersion = 1;
  int maxVersion = 1;
  int level = 1;  // 0..3: L, M, Q, H
  // The picture's size; 0 for the grid's own. A larger picture holds the
  // grid in its middle.
  int width = 0;
  int height = 0;
  // Begins every text, so that sheets of other tags hold other texts.
  std::string tag = "label";
};

struct LabelSheet {
  int width = 0;
  int height = 0;
  std::vector<std::uint8_t> grey;  // top row first; ink 0, paper 255
  std::vector<std::string> texts;  // each label's text, cell by cell along the rows from the top left
};

// Every cell the size of the largest version's symbol with its margin, each
// symbol in the middle of its cell on whole pixels. Empty when the layout is
// out of range, the picture is smaller than the grid or a text does not
// come out at its version.
std::optional<LabelSheet> RenderLabelSheet(const LabelSheetLayout& layout);

}  // namespace qrtest
