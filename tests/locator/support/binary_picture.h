// SPDX-License-Identifier: Apache-2.0
// Binary pictures and canvases (0 dark, 255 light, stored rows bottom-up)
// drawn module by module, for the stage tests.
#pragma once

#include <cstdint>
#include <span>
#include <vector>

#include "engine/locator/alignment.h"
#include "engine/locator/workspace.h"

using namespace qr2d::engine;

struct BinaryPicture {
  std::int32_t width = 0;
  std::int32_t height = 0;
  std::vector<std::uint8_t> pixels;

  BinaryPicture(std::int32_t w, std::int32_t h) : width(w), height(h), pixels(static_cast<std::size_t>(w) * h, 255) {}
  std::uint8_t& At(std::int32_t x, std::int32_t y) { return pixels[static_cast<std::size_t>(y) * width + x]; }
  QrCanvasView View() const { return {pixels, width, height}; }

  // Draws a size x size matrix (row 0 on top) with its top-left module
  // corner at column left and displayed row top (0 = the picture's top).
  void Draw(std::span<const std::uint8_t> matrix, int size, int module, int left, int top);
  // Fills a rectangle of modules light, in the same coordinates as Draw.
  void Clear(int module, int left, int top, int firstCol, int firstRow, int cols, int rows);
};

// A 7 x 7 finder pattern as a matrix.
std::vector<std::uint8_t> FinderMatrix();

// A workspace whose picture buffer holds the picture, for the finder search.
QrLocatorWorkspace WorkspaceWith(const BinaryPicture& picture);
