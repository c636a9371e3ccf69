// SPDX-License-Identifier: Apache-2.0
#include "image/symbol_picture.h"

#include <cstdio>
#include <new>
#include <string>

#include "image/bmp_file.h"
#include "image/dib_image.h"
#include "image/picture_limits.h"
#include "image/png_writer.h"
#include "engine/micro_tables.h"
#include "engine/rmqr_tables.h"

namespace qr2d::engine {

namespace {

// A QR Code symbol's square or an rMQR symbol's rectangle, and the modules to fill it.
bool ValidSymbol(std::span<const std::uint8_t> matrix, int width, int height) {
  // Width 25 passes since (25 - 17) % 4 is 0; 23 leaves 2 and fails here.
  const bool qr = width == height && width >= 21 && width <= 177 && (width - 17) % 4 == 0;
  const bool micro = width == height && MicroVersionFromSize(width) != 0;
  // RmqrSizeIndex takes the height first, unlike the width-first order used elsewhere here. The
  // matrix length is compared only once one of the three families has accepted the size.
  return (qr || micro || RmqrSizeIndex(height, width) >= 0) && matrix.size() >= static_cast<std::size_t>(width) * height;
}

// A module size of at least 1 keeps DarkAt from dividing by zero, and the upper bounds keep a side
// within int: at most (177 + 200) x 100 = 37700 pixels.
bool ValidStyle(const SymbolStyle& s) {
  return s.moduleSize >= 1 && s.moduleSize <= kPictureMaxModuleSize && s.margin >= 0 && s.margin <= kPictureMaxMargin;
}

// True when the module under picture pixel (x, y), y from the top, is dark.
bool DarkAt(std::span<const std::uint8_t> matrix, int width, int height, const SymbolStyle& s, int x, int y) {
  // With the default style, module size 4 and margin 4, x = 15 gives 3 - 4 = -1, still margin, and
  // x = 16 gives column 0.
  const int c = x / s.moduleSize - s.margin;
  const int r = y / s.moduleSize - s.margin;
  // The bounds are tested before the matrix is indexed, so the margin counts as light.
  return r >= 0 && r < height && c >= 0 && c < width && matrix[r * width + c] != 0;
}

bool BuildPng(std::span<const std::uint8_t> matrix, int width, int height, const SymbolStyle& s,
              std::vector<std::uint8_t>& out) {
  const int columns = static_cast<int>(SymbolPictureSide(width, s));
  const int rows = static_cast<int>(SymbolPictureSide(height, s));
  // Picks the smallest pixel format that holds both colours exactly: one byte for opaque black on
  // white, three for other opaque pairs, four as soon as either colour has alpha below 255. Dark
  // {0, 0, 128, 255} on white thus becomes Rgb.
  const bool opaque = s.dark.a == 255 && s.light.a == 255;
  const bool grey = opaque && s.dark == Rgba{0, 0, 0, 255} && s.light == Rgba{255, 255, 255, 255};
  const PngColour colour = grey ? PngColour::Grey : opaque ? PngColour::Rgb : PngColour::Rgba;
  // The enumerator's value is the number of bytes per pixel, which is also how EncodePngRows sizes
  // the row.
  const std::size_t bytes = static_cast<std::size_t>(colour);
  return EncodePngRows(columns, rows, colour, -1, [&](int y, std::span<std::uint8_t> row) {
    for (int x = 0; x < columns; ++x) {
      const Rgba& p = DarkAt(matrix, width, height, s, x, y) ? s.dark : s.light;
      // In PNG's channel order, so copying the first three bytes leaves out just the alpha.
      const std::uint8_t all[4] = {p.r, p.g, p.b, p.a};
      // Grey is chosen only for pure black and white, where red equals the other two channels.
      if (grey) row[x] = p.r;
      else
        for (std::size_t k = 0; k < bytes; ++k) row[x * bytes + k] = all[k];
    }
  }, out);
}

// Alpha is dropped here, so BuildSymbolPicture must have refused translucent colours before the
// call.
bool BuildBmp(std::span<const std::uint8_t> matrix, int width, int height, const SymbolStyle& s,
              std::vector<std::uint8_t>& out) {
  const int columns = static_cast<int>(SymbolPictureSide(width, s));
  const int rows = static_cast<int>(SymbolPictureSide(height, s));
  DibImage image;
  if (!CreateDibImage(image, columns, rows)) return false;
  std::uint8_t* p = image.Pixels().data();
  for (int row = 0; row < rows; ++row) {  // bottom-up: the first row is the picture's last
    // p runs on from row to row with no padding step, because DibImage rows are packed at 3 x
    // width bytes.
    for (int x = 0; x < columns; ++x, p += 3) {
      const Rgba& c = DarkAt(matrix, width, height, s, x, rows - 1 - row) ? s.dark : s.light;
      // Blue comes first in the image's pixels, the reverse of Rgba's order.
      p[0] = c.b;
      p[1] = c.g;
      p[2] = c.r;
    }
  }
  return WriteBmpBytes(image, out);
}

// fill="#rrggbb" and, when not opaque, its opacity.
std::string SvgFill(const Rgba& c) {
  char text[64];
  std::snprintf(text, sizeof text, "fill=\"#%02X%02X%02X\"", c.r, c.g, c.b);
  std::string fill = text;
  if (c.a != 255) {
    // Alpha 128 gives 128 / 255.0, written as 0.502.
    std::snprintf(text, sizeof text, " fill-opacity=\"%.3f\"", c.a / 255.0);
    fill += text;
  }
  return fill;
}

void BuildSvg(std::span<const std::uint8_t> matrix, int width, int height, const SymbolStyle& s, std::string& out) {
  const int columns = width + 2 * s.margin;
  const int rows = height + 2 * s.margin;
  char header[256];
  // Width and height are in pixels but the viewBox is in modules, so the viewer does the scaling:
  // 21 modules in the default style give 116 pixels over a viewBox of 29.
  std::snprintf(header, sizeof header,
                "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
                "<svg xmlns=\"http://www.w3.org/2000/svg\" version=\"1.1\" width=\"%ld\" height=\"%ld\" "
                "viewBox=\"0 0 %d %d\" shape-rendering=\"crispEdges\">\n",
                static_cast<long>(columns) * s.moduleSize, static_cast<long>(rows) * s.moduleSize, columns, rows);
  out += header;
  // The light rectangle must come first, since SVG paints later elements over earlier ones.
  out += "<rect width=\"100%\" height=\"100%\" " + SvgFill(s.light) + "/>\n<path " + SvgFill(s.dark) + " d=\"";
  for (int r = 0; r < height; ++r)  // one rectangle per horizontal run of dark modules
    for (int c = 0; c < width;) {
      int run = 0;
      while (c + run < width && matrix[r * width + c + run] != 0) ++run;
      // No run means c stands on a light module; stepping over it keeps the loop moving.
      if (run == 0) {
        ++c;
        continue;
      }
      char rect[64];
      // Three modules from column 4 of row 0 with margin 4 give M8,4h3v1h-3z.
      std::snprintf(rect, sizeof rect, "M%d,%dh%dv1h-%dz", c + s.margin, r + s.margin, run, run);
      out += rect;
      c += run;
    }
  out += "\"/>\n</svg>\n";
}

}  // namespace

std::int64_t SymbolPictureSide(int modules, const SymbolStyle& style) {
  // Widened to 64 bits before the multiplication, so the product is not formed in int.
  return (static_cast<std::int64_t>(modules) + 2 * style.margin) * style.moduleSize;
}

SymbolPictureStatus BuildSymbolPicture(SymbolPictureType type, std::span<const std::uint8_t> matrix, int width,
                                       int height, const SymbolStyle& style, std::vector<std::uint8_t>& out) {
  // These two checks come first because the size calculation and the builders rely on their
  // ranges.
  if (!ValidSymbol(matrix, width, height)) return SymbolPictureStatus::BadSymbol;
  if (!ValidStyle(style)) return SymbolPictureStatus::BadStyle;
  // SVG is exempt: its text grows with the number of dark runs, not with the pixels.
  if (type != SymbolPictureType::Svg &&
      !PictureSizeAllowed(SymbolPictureSide(width, style), SymbolPictureSide(height, style)))
    return SymbolPictureStatus::TooLarge;
  if (type == SymbolPictureType::Bmp && (style.dark.a != 255 || style.light.a != 255))
    return SymbolPictureStatus::NoTransparency;
  try {
    // Built apart from out, so that a failure part way leaves the caller's bytes untouched.
    std::vector<std::uint8_t> bytes;
    bool built = true;
    if (type == SymbolPictureType::Png) built = BuildPng(matrix, width, height, style, bytes);
    if (type == SymbolPictureType::Bmp) built = BuildBmp(matrix, width, height, style, bytes);
    if (type == SymbolPictureType::Svg) {
      std::string svg;
      BuildSvg(matrix, width, height, style, svg);
      bytes.assign(svg.begin(), svg.end());
    }
    // Covers the PNG and BMP builders, which return false on failure; BuildSvg has no result, and
    // its failed allocations arrive in the catch below.
    if (!built) return SymbolPictureStatus::NoMemory;
    out = std::move(bytes);
  } catch (const std::bad_alloc&) {
    return SymbolPictureStatus::NoMemory;
  }
  return SymbolPictureStatus::Ok;
}

}  // namespace qr2d::engine
