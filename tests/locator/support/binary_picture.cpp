// SPDX-License-Identifier: Apache-2.0
#include "support/binary_picture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>

// Paints module matrices into a picture and loads such pictures into a workspace. Draw and Clear
// count rows from the displayed top and flip them to the bottom-up store, so at height 60 row 0
// lands in stored row 59. Both clip to the picture. Draw writes light modules as well as dark
// ones, so Clear has to follow it to blank part of a symbol.
void BinaryPicture::Draw(std::span<const std::uint8_t> matrix, int size, int module, int left, int top) {
  for (int r = 0; r < size; ++r)
    for (int c = 0; c < size; ++c)
      for (int dy = 0; dy < module; ++dy)
        for (int dx = 0; dx < module; ++dx) {
          const int x = left + c * module + dx, row = top + r * module + dy;
          if (x >= 0 && x < width && row >= 0 && row < height)
            At(x, height - 1 - row) = matrix[r * size + c] ? 0 : 255;
        }
}

void BinaryPicture::Clear(int module, int left, int top, int firstCol, int firstRow, int cols, int rows) {
  for (int row = top + firstRow * module; row < top + (firstRow + rows) * module; ++row)
    for (int x = left + firstCol * module; x < left + (firstCol + cols) * module; ++x)
      if (x >= 0 && x < width && row >= 0 && row < height) At(x, height - 1 - row) = 255;
}

std::vector<std::uint8_t> FinderMatrix() {
  std::vector<std::uint8_t> m(49);
  for (int r = 0; r < 7; ++r)
    for (int c = 0; c < 7; ++c) {
      // Distance from the centre module: 0 and 1 form the dark core, 2 the light ring, 3 the dark
      // border.
      const int ring = std::max(std::abs(r - 3), std::abs(c - 3));
      m[r * 7 + c] = ring != 2 ? 1 : 0;
    }
  return m;
}

QrLocatorWorkspace WorkspaceWith(const BinaryPicture& picture) {
  QrLocatorWorkspace ws;
  // Preparation comes first because the copy needs ws.picture to have room for every pixel
  // already.
  EXPECT_EQ(QrPrepareWorkspace(ws, picture.width, picture.height), QR_OK);
  std::copy(picture.pixels.begin(), picture.pixels.end(), ws.picture.begin());
  return ws;
}
