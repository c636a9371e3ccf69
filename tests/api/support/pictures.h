// SPDX-License-Identifier: Apache-2.0
// Pictures for the public API's tests, built with nothing but the API: a
// symbol drawn into a top-down grey or colour picture, and the same picture
// in every pixel format and row order.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "qr2d/qr2d.h"

namespace apitest {

// Pixels with the view that describes them.
struct Picture {
  std::vector<std::uint8_t> pixels;
  qr2d::ImageView view;
};

// Top-down BGR, 3 bytes a pixel, no padding.
struct Bgr {
  int width = 0;
  int height = 0;
  std::vector<std::uint8_t> pixels;
};

// The matrix drawn at scale pixels a module with a quiet zone of four, ink
// and paper in the given colours (blue, green, red), over a faint diagonal
// gradient so that no two rows are alike.
Bgr DrawSymbol(const qr2d::Matrix& matrix, int scale, std::uint32_t inkBgr = 0x000000,
               std::uint32_t paperBgr = 0xffffff);

// The picture in format and order, each row padded by pad bytes. Grey8 and
// YUYV take the green byte (for a grey picture, its level); YUYV's chroma is
// filled with varying values that a reader must ignore.
Picture Convert(const Bgr& bgr, qr2d::PixelFormat format, qr2d::RowOrder order, std::size_t pad);

const char* FormatName(qr2d::PixelFormat format);

}  // namespace apitest
