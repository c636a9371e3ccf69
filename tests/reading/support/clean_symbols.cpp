// SPDX-License-Identifier: Apache-2.0
#include "support/clean_symbols.h"

#include <png.h>
#include <ZXing/ReadBarcode.h>

#include <algorithm>
#include <cmath>
#include <span>


namespace clean {

using qrtest::ReadZbarAll;

// Turns and mirrors square module matrices, draws them on white pictures, and passes pictures to
// two outside readers or a PNG file. Matrices are stored row by row from the top, while a picture
// keeps three bytes per pixel with its bottom row first; SetGrey does that flip for both
// renderers. Readers and the PNG writer take a top-down grey copy instead. Turn brings negative
// counts into 0 to 3, so -1 makes three passes, each from one copy into another.
Symbol Turn(const Symbol& s, int quarters) {
  Symbol r = s;
  const int n = s.size;
  for (int q = 0; q < ((quarters % 4) + 4) % 4; ++q) {
    Symbol t = r;
    // Counter-clockwise as displayed: the right column becomes the top row.
    for (int y = 0; y < n; ++y)
      for (int x = 0; x < n; ++x) t.modules[y * n + x] = r.modules[x * n + (n - 1 - y)];
    r = std::move(t);
  }
  return r;
}

// Reads s and writes the copy, since swapping rows and columns in place this way would overwrite
// modules still to be read.
Symbol Transpose(const Symbol& s) {
  Symbol t = s;
  for (int y = 0; y < s.size; ++y)
    for (int x = 0; x < s.size; ++x) t.modules[y * s.size + x] = s.modules[x * s.size + y];
  return t;
}

namespace {

render::Picture Light(int width, int height) {
  render::Picture p{width, height, {}};
  // Widening to size_t first keeps the product out of int arithmetic.
  p.pixels.assign(static_cast<std::size_t>(width) * height * 3, 255);
  return p;
}

void SetGrey(render::Picture& p, int x, int y, std::uint8_t v) {
  // y counts from the top, so y = 0 lands in the last stored row.
  std::uint8_t* px = &p.pixels[(static_cast<std::size_t>(p.height - 1 - y) * p.width + x) * 3];
  px[0] = px[1] = px[2] = v;
}

}  // namespace

render::Picture RenderAxis(const Symbol& s, int px, int width, int height, int left, int top) {
  render::Picture p = Light(width, height);
  for (int r = 0; r < s.size; ++r)
    for (int c = 0; c < s.size; ++c) {
      // Light modules need no drawing on the white background. Dark ones are clipped to the
      // picture pixel by pixel.
      if (!s.modules[r * s.size + c]) continue;
      for (int y = top + r * px; y < top + (r + 1) * px; ++y)
        for (int x = left + c * px; x < left + (c + 1) * px; ++x)
          if (x >= 0 && y >= 0 && x < width && y < height) SetGrey(p, x, y, 0);
    }
  return p;
}

render::Picture RenderTurned(const Symbol& s, double px, double degrees, int width, int height, double cx,
                             double cy) {
  render::Picture p = Light(width, height);
  const double t = degrees * std::acos(-1.0) / 180.0, c = std::cos(t), sn = std::sin(t);
  // Half the bounding box plus two pixels. It only limits the loops below; pixels beyond it stay
  // white.
  const double half = s.size / 2.0, reach = half * px * (std::abs(c) + std::abs(sn)) + 2;
  const int x0 = std::max(0, static_cast<int>(std::floor(cx - reach)));
  const int x1 = std::min(width, static_cast<int>(std::ceil(cx + reach)));
  const int y0 = std::max(0, static_cast<int>(std::floor(cy - reach)));
  const int y1 = std::min(height, static_cast<int>(std::ceil(cy + reach)));
  constexpr int ss = 4;
  for (int y = y0; y < y1; ++y)
    for (int x = x0; x < x1; ++x) {
      int dark = 0;
      for (int i = 0; i < ss; ++i)
        for (int j = 0; j < ss; ++j) {
          // Samples sit at 0.125, 0.375, 0.625 and 0.875 of the pixel in each direction, relative
          // to the symbol's centre.
          const double dx = x + (j + 0.5) / ss - cx, dy = y + (i + 0.5) / ss - cy;
          // Displayed counter-clockwise by t: turn the picture point back.
          const double u = (c * dx - sn * dy) / px + half, v = (sn * dx + c * dy) / px + half;
          // floor and not a plain cast, which would turn -0.5 into 0 and count a point outside as
          // part of the first module.
          const double mu = std::floor(u), mv = std::floor(v);
          if (mu >= 0 && mv >= 0 && mu < s.size && mv < s.size &&
              s.modules[static_cast<int>(mv) * s.size + static_cast<int>(mu)])
            ++dark;
        }
      // Grey by the share of dark samples: 4 of 16 give 191.
      if (dark) SetGrey(p, x, y, static_cast<std::uint8_t>(std::lround(255.0 * (ss * ss - dark) / (ss * ss))));
    }
  return p;
}

std::optional<std::string> ReadZxing(const render::Picture& p) {
  // The ImageView only points into this buffer, so it has to outlive the read.
  const std::vector<std::uint8_t> grey = TopDownGrey(p);
  ZXing::DecodeHints hints;
  hints.setFormats(ZXing::BarcodeFormat::QRCode);
  const ZXing::Result r = ZXing::ReadBarcode(ZXing::ImageView(grey.data(), p.width, p.height, ZXing::ImageFormat::Lum), hints);
  if (!r.isValid()) return std::nullopt;
  const auto& bytes = r.bytes();
  return std::string(bytes.begin(), bytes.end());
}

std::optional<std::string> ReadZbar(const render::Picture& p) {
  const std::vector<std::string> texts = ReadZbarAll(p);
  if (texts.empty()) return std::nullopt;
  return texts.front();
}

bool WritePng(const std::filesystem::path& path, const render::Picture& p) {
  const std::vector<std::uint8_t> grey = TopDownGrey(p);
  png_image image{};
  // libpng checks this field, so it is set before the write. The zero row stride below means rows
  // packed without padding.
  image.version = PNG_IMAGE_VERSION;
  image.width = static_cast<png_uint_32>(p.width);
  image.height = static_cast<png_uint_32>(p.height);
  image.format = PNG_FORMAT_GRAY;
  return png_image_write_to_file(&image, path.c_str(), 0, grey.data(), 0, nullptr) != 0;
}

}  // namespace clean
