// SPDX-License-Identifier: Apache-2.0
// The picture as the further reading attempts see it: grey levels and one
// global threshold, addressed as displayed (row 0 on top) over the stored
// bottom-up rows.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

#include "engine/result.h"

namespace qr2d::engine {

struct QrGreyPicture {
  std::int32_t width = 0;
  std::int32_t height = 0;
  std::vector<std::uint8_t> grey;  // width * height levels, stored bottom-up like the picture
  int threshold = 0;               // a level below it is dark
  // Levels that live elsewhere (a caller's grey picture, read where it is)
  // in place of grey: row 0 as displayed, and the bytes from one displayed
  // row to the next. Null while grey holds the levels.
  const std::uint8_t* rows = nullptr;
  std::ptrdiff_t rowStep = 0;

  // Row y as displayed.
  const std::uint8_t* Row(std::int32_t y) const {
    if (rows != nullptr) return rows + static_cast<std::ptrdiff_t>(y) * rowStep;
    return grey.data() + static_cast<std::size_t>(height - 1 - y) * static_cast<std::size_t>(width);
  }
  // The bytes from a displayed row to the one below it.
  std::ptrdiff_t RowStep() const { return rows != nullptr ? rowStep : -static_cast<std::ptrdiff_t>(width); }
  // Row r in the stored order, bottom-up (the order blocks and the first
  // pass count in).
  const std::uint8_t* StoredRow(std::int32_t r) const { return Row(height - 1 - r); }
  std::uint8_t At(std::int32_t x, std::int32_t y) const { return Row(y)[x]; }
  bool Inside(std::int32_t x, std::int32_t y) const { return x >= 0 && y >= 0 && x < width && y < height; }
  // Positions outside the picture are light, as a quiet zone would be.
  bool DarkAt(std::int32_t x, std::int32_t y) const { return Inside(x, y) && At(x, y) < threshold; }
  // The pixel that holds the point (x, y) in pixel units (pixel centres at
  // +0.5). Inline: the grid attempts ask it at every sample.
  bool DarkAtPoint(double x, double y) const {
    // One test of all four bounds, not a branch each: where a sample lands
    // is not predictable.
    const bool inside = (x >= 0) & (y >= 0) & (x < width) & (y < height);  // false for NaN
    if (!inside) return false;
    return At(static_cast<std::int32_t>(x), static_cast<std::int32_t>(y)) < threshold;
  }
  // Makes grey, sized for width * height, the picture's levels again. What
  // it holds stays where it has room; where it needs more, it goes first, so
  // that the old buffer and the new are not held at once.
  void OwnLevels(std::int32_t w, std::int32_t h) {
    const std::size_t n = static_cast<std::size_t>(w) * static_cast<std::size_t>(h);
    if (grey.capacity() < n) grey = {};
    grey.resize(n);
    width = w, height = h, rows = nullptr, rowStep = 0;
  }
};

// A picture as the reader is handed it.
enum class QrPixelKind {
  kBgr,   // unpadded bottom-up rows of BGR pixels, as a bitmap stores them
  kGrey,  // grey levels (a camera's luma) in rows of any order and stride
  // A colour picture whose first pass's levels its caller has made in the
  // workspace (QrFirstPassPlaneOf), and whose luma it makes on demand
  // (QrPixels::gridLevels): data is not read.
  kGreyPlanes,
};

// Fills whole rows of a colour picture's luma, bottom-up, the first of them
// row firstRow counted from the bottom: the grid attempts' levels, asked for
// only where the first pass fails.
struct QrLevelsMaker {
  void (*fill)(const void* context, std::int32_t firstRow, std::span<std::uint8_t> levels) = nullptr;
  const void* context = nullptr;
};

struct QrPixels {
  const std::uint8_t* data = nullptr;  // BGR: the stored rows, bottom row first
  std::int32_t width = 0;
  std::int32_t height = 0;
  QrPixelKind kind = QrPixelKind::kBgr;
  // Grey levels: 0 for unpadded bottom-up rows from data; otherwise data is
  // the top row as displayed and this the bytes from one row to the next
  // (negative for bottom-up rows).
  std::ptrdiff_t rowStep = 0;
  QrLevelsMaker gridLevels;  // of kGreyPlanes

  // The displayed top row of grey levels and the step to the next.
  const std::uint8_t* TopRow() const {
    return rowStep != 0 ? data : data + static_cast<std::ptrdiff_t>(height - 1) * width;
  }
  std::ptrdiff_t Step() const { return rowStep != 0 ? rowStep : -static_cast<std::ptrdiff_t>(width); }
};

// The threshold that splits the levels of one class of the picture's own
// threshold (light: at or above it) in two: where a pale symbol lies on
// light paper on a dark table, the paper and its ink.
int QrThresholdWithinClass(const QrGreyPicture& picture, bool light);

// The picture as its negative: light ink on dark ground reads as dark on light.
QrResult QrInvertGreyPicture(const QrGreyPicture& picture, QrGreyPicture& inverted);

// Grey levels of width * height unpadded bottom-up BGR pixels by luma's
// weights and Otsu's threshold over them. QR_ERR_MEMORY when the buffer
// cannot be had; grey keeps its capacity between calls.
QrResult QrMakeGreyPicture(const std::uint8_t* pixels, std::int32_t width, std::int32_t height,
                           QrGreyPicture& picture);

// The same for any pixels; grey levels are read where they are, not copied
// (luma's weights add up to one); a colour picture's luma is made.
QrResult QrMakeGreyPicture(const QrPixels& pixels, QrGreyPicture& picture);

// The same at half the size each way, each level the mean of 2 x 2 pixels,
// for pictures much larger than the symbols in them: the point (x, y) here
// is (2x, 2y) in the whole picture (of an odd width the right column, of an
// odd height the bottom row is dropped). rows: scratch, kept between calls.
QrResult QrMakeHalfGreyPicture(const std::uint8_t* pixels, std::int32_t width, std::int32_t height,
                               std::vector<std::uint8_t>& rows, QrGreyPicture& picture);
QrResult QrMakeHalfGreyPicture(const QrPixels& pixels, std::vector<std::uint8_t>& rows, QrGreyPicture& picture);

}  // namespace qr2d::engine
