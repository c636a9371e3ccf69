// SPDX-License-Identifier: Apache-2.0
#include "support/pictures.h"

#include <algorithm>

namespace apitest {

namespace {

// Byte i of a colour counted from the lowest: 0 is blue, 1 green, 2 red. Channel(0xff8000, 1)
// gives 0x80.
std::uint8_t Channel(std::uint32_t bgr, int i) { return static_cast<std::uint8_t>(bgr >> (8 * i)); }

}  // namespace

Bgr DrawSymbol(const qr2d::Matrix& matrix, int scale, std::uint32_t inkBgr, std::uint32_t paperBgr) {
  constexpr int kQuiet = 4;
  Bgr out;
  out.width = out.height = (matrix.size() + 2 * kQuiet) * scale;
  out.pixels.resize(static_cast<std::size_t>(3) * out.width * out.height);
  for (int y = 0; y < out.height; ++y) {
    for (int x = 0; x < out.width; ++x) {
      // In the quiet zone the module numbers are negative or past the edge, where dark answers
      // false and paper is drawn. At scale 4, x = 15 gives module -1 and x = 16 module 0.
      const bool dark = matrix.dark(x / scale - kQuiet, y / scale - kQuiet);
      const std::uint32_t colour = dark ? inkBgr : paperBgr;
      // x + y is at most width + height - 2, so the division never reaches 24.
      const int shade = (x + y) * 24 / (out.width + out.height);  // 0 .. 23
      std::uint8_t* p = &out.pixels[(static_cast<std::size_t>(y) * out.width + x) * 3];
      for (int i = 0; i < 3; ++i) {
        const int c = Channel(colour, i);
        // Ink grows lighter and paper darker towards the bottom right, at the most from 0 to 23
        // and from 255 to 232. The clamps keep other colours within a byte.
        p[i] = static_cast<std::uint8_t>(dark ? std::min(255, c + shade) : std::max(0, c - shade));
      }
    }
  }
  return out;
}

Picture Convert(const Bgr& bgr, qr2d::PixelFormat format, qr2d::RowOrder order, std::size_t pad) {
  using qr2d::PixelFormat;
  const std::size_t pixelBytes = qr2d::bytesPerPixel(format);
  const std::size_t stride = bgr.width * pixelBytes + pad;
  Picture pic;
  pic.pixels.assign(stride * bgr.height, 0xA5);  // padding that must not be read as pixels
  for (int y = 0; y < bgr.height; ++y) {
    // y counts rows from the top of the picture. Bottom-up, row 0 of a picture 100 high goes to
    // row 99 in memory.
    const int memoryRow = order == qr2d::RowOrder::TopDown ? y : bgr.height - 1 - y;
    std::uint8_t* dst = &pic.pixels[memoryRow * stride];
    for (int x = 0; x < bgr.width; ++x) {
      const std::uint8_t* s = &bgr.pixels[(static_cast<std::size_t>(y) * bgr.width + x) * 3];
      const std::uint8_t b = s[0], g = s[1], r = s[2];
      std::uint8_t* d = dst + x * pixelBytes;
      switch (format) {
        case PixelFormat::Grey8: d[0] = g; break;
        // Two bytes a pixel: the luma, then a chroma byte that changes with x and y.
        case PixelFormat::YUYV: d[0] = g, d[1] = static_cast<std::uint8_t>(x * 37 + y * 11); break;
        case PixelFormat::RGB24: d[0] = r, d[1] = g, d[2] = b; break;
        case PixelFormat::BGR24: d[0] = b, d[1] = g, d[2] = r; break;
        case PixelFormat::RGBA32: d[0] = r, d[1] = g, d[2] = b, d[3] = 255; break;
        case PixelFormat::BGRA32: d[0] = b, d[1] = g, d[2] = r, d[3] = 255; break;
      }
    }
  }
  pic.view = qr2d::ImageView(pic.pixels.data(), pic.pixels.size(), bgr.width, bgr.height, format, stride, order);
  // Returning the local keeps the vector's buffer, so the view stays valid. A copy of a Picture
  // would have a view that still points at the first one's pixels.
  return pic;
}

const char* FormatName(qr2d::PixelFormat format) {
  switch (format) {
    case qr2d::PixelFormat::Grey8: return "Grey8";
    case qr2d::PixelFormat::RGB24: return "RGB24";
    case qr2d::PixelFormat::BGR24: return "BGR24";
    case qr2d::PixelFormat::RGBA32: return "RGBA32";
    case qr2d::PixelFormat::BGRA32: return "BGRA32";
    case qr2d::PixelFormat::YUYV: return "YUYV";
  }
  // Reached only by a value that is none of the named formats.
  return "?";
}

}  // namespace apitest
