// SPDX-License-Identifier: Apache-2.0
#include "image/png_writer.h"

#include <png.h>

#include <new>

namespace qr2d::engine {

namespace {

// libpng appends its output here; running out of memory ends the write
// through libpng's own error path, never by an exception through C frames.
void AppendPngBytes(png_structp png, png_bytep data, png_size_t length) {
  auto* out = static_cast<std::vector<std::uint8_t>*>(png_get_io_ptr(png));
  bool failed = false;
  try {
    out->insert(out->end(), data, data + length);
  } catch (const std::bad_alloc&) {
    failed = true;
  }
  if (failed) png_error(png, "out of memory");
}

}  // namespace

bool EncodePngRows(int width, int height, PngColour colour, int compression,
                   const std::function<void(int, std::span<std::uint8_t>)>& fill, std::vector<std::uint8_t>& out) {
  if (width < 1 || height < 1) return false;
  std::vector<std::uint8_t> row;
  try {
    row.resize(static_cast<std::size_t>(width) * static_cast<std::size_t>(colour));
  } catch (const std::bad_alloc&) {
    return false;
  }
  png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
  if (png == nullptr) return false;
  png_infop info = png_create_info_struct(png);
  // libpng's errors end the write through its jump buffer; nothing with a
  // destructor is made between here and the end.
  if (info == nullptr || setjmp(png_jmpbuf(png))) {
    png_destroy_write_struct(&png, &info);
    return false;
  }
  png_set_write_fn(png, &out, AppendPngBytes, nullptr);
  if (compression >= 0) png_set_compression_level(png, compression);
  png_set_IHDR(png, info, static_cast<png_uint_32>(width), static_cast<png_uint_32>(height), 8,
               colour == PngColour::Grey  ? PNG_COLOR_TYPE_GRAY
               : colour == PngColour::Rgb ? PNG_COLOR_TYPE_RGB
                                          : PNG_COLOR_TYPE_RGB_ALPHA,
               PNG_INTERLACE_NONE,
               PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
  png_write_info(png, info);
  for (int y = 0; y < height; ++y) {
    fill(y, row);
    png_write_row(png, row.data());
  }
  png_write_end(png, nullptr);
  png_destroy_write_struct(&png, &info);
  return true;
}

}  // namespace qr2d::engine
