#include "support/hostile_pictures.h"

#include <csetjmp>
#include <cstdio>
#include <cstdlib>
#include <stdexcept>
#include <string>

#include <jpeglib.h>
#include <png.h>

namespace hostile {
namespace {

struct JpegWriteErrors {
  jpeg_error_mgr pub;
  std::jmp_buf jump;
};

[[noreturn]] void JpegWriteFailed(j_common_ptr c) { std::longjmp(reinterpret_cast<JpegWriteErrors*>(c->err)->jump, 1); }

// Encodes width x height pixels of `components` samples (1 grey, 3 RGB);
// row(y, samples) fills row y from the top.
template <class Row>
Bytes EncodeJpeg(int width, int height, int components, bool progressive, int quality, Row&& row) {
  jpeg_compress_struct c{};
  JpegWriteErrors errors{};
  c.err = jpeg_std_error(&errors.pub);
  errors.pub.error_exit = JpegWriteFailed;
  unsigned char* buffer = nullptr;
  unsigned long length = 0;
  std::vector<JSAMPLE> samples(static_cast<std::size_t>(width) * components);
  if (setjmp(errors.jump) != 0) {
    jpeg_destroy_compress(&c);
    std::free(buffer);
    throw std::runtime_error("libjpeg could not write the picture");
  }
  jpeg_create_compress(&c);
  jpeg_mem_dest(&c, &buffer, &length);
  c.image_width = static_cast<JDIMENSION>(width);
  c.image_height = static_cast<JDIMENSION>(height);
  c.input_components = components;
  c.in_color_space = components == 1 ? JCS_GRAYSCALE : JCS_RGB;
  jpeg_set_defaults(&c);
  jpeg_set_quality(&c, quality, TRUE);
  if (progressive) jpeg_simple_progression(&c);
  jpeg_start_compress(&c, TRUE);
  while (c.next_scanline < c.image_height) {
    row(static_cast<int>(c.next_scanline), samples.data());
    JSAMPROW p = samples.data();
    jpeg_write_scanlines(&c, &p, 1);
  }
  jpeg_finish_compress(&c);
  jpeg_destroy_compress(&c);
  Bytes out(buffer, buffer + length);
  std::free(buffer);
  return out;
}

void AppendPng(png_structp png, png_bytep data, png_size_t n) {
  auto* out = static_cast<Bytes*>(png_get_io_ptr(png));
  out->insert(out->end(), data, data + n);
}

// Encodes an 8-bit PNG of the colour type; row(y, samples) fills row y.
template <class Row>
Bytes EncodePng(int width, int height, int colourType, bool interlaced, Row&& row) {
  Bytes out;
  png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
  png_infop info = png != nullptr ? png_create_info_struct(png) : nullptr;
  if (info == nullptr) throw std::runtime_error("libpng");
  const int channels = colourType == PNG_COLOR_TYPE_GRAY ? 1 : colourType == PNG_COLOR_TYPE_RGB ? 3 : 4;
  // Interlaced rows are written in seven passes, so the whole picture is held.
  std::vector<png_byte> rows(static_cast<std::size_t>(width) * channels * (interlaced ? height : 1));
  if (setjmp(png_jmpbuf(png)) != 0) {
    png_destroy_write_struct(&png, &info);
    throw std::runtime_error("libpng could not write the picture");
  }
  png_set_write_fn(png, &out, AppendPng, nullptr);
  png_set_compression_level(png, 9);
  png_set_IHDR(png, info, static_cast<png_uint_32>(width), static_cast<png_uint_32>(height), 8, colourType,
               interlaced ? PNG_INTERLACE_ADAM7 : PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT,
               PNG_FILTER_TYPE_DEFAULT);
  png_write_info(png, info);
  const std::size_t rowBytes = static_cast<std::size_t>(width) * channels;
  if (interlaced) {
    std::vector<png_bytep> pointers(static_cast<std::size_t>(height));
    for (int y = 0; y < height; ++y) {
      pointers[y] = rows.data() + y * rowBytes;
      row(y, pointers[y]);
    }
    png_write_image(png, pointers.data());
  } else {
    for (int y = 0; y < height; ++y) {
      row(y, rows.data());
      png_write_row(png, rows.data());
    }
  }
  png_write_end(png, nullptr);
  png_destroy_write_struct(&png, &info);
  return out;
}

// Soft diagonal shading with dark 24-pixel blocks on a fixed hash of their
// place: enough edges that no reading stage gives up early, no symbol.
std::uint8_t ShadeAt(int x, int y) {
  const unsigned bx = static_cast<unsigned>(x) / 24, by = static_cast<unsigned>(y) / 24;
  const unsigned hash = (bx * 73856093u) ^ (by * 19349663u);
  if (hash % 7 == 0) return 40;
  return static_cast<std::uint8_t>(150 + (x + y) / 64 % 80);
}

std::size_t SegmentLength(const Bytes& jpeg, std::size_t at) {
  return static_cast<std::size_t>(jpeg[at + 2]) << 8 | jpeg[at + 3];
}

}  // namespace

Bytes ProgressiveScanBomb(int width, int height, int scans) {
  Bytes jpeg = EncodeJpeg(width, height, 1, true, 75, [width](int, JSAMPLE* s) {
    for (int x = 0; x < width; ++x) s[x] = 128;
  });
  // Markers: find the start of every scan (FF DA) outside entropy-coded data.
  std::vector<std::size_t> starts;
  std::size_t at = 2;
  while (at + 4 <= jpeg.size() && jpeg[at] == 0xFF) {
    const std::uint8_t marker = jpeg[at + 1];
    if (marker == 0xD9) break;
    if (marker == 0xDA) {
      starts.push_back(at);
      at += 2 + SegmentLength(jpeg, at);
      while (at + 1 < jpeg.size() && !(jpeg[at] == 0xFF && jpeg[at + 1] != 0 && (jpeg[at + 1] < 0xD0 || jpeg[at + 1] > 0xD7)))
        ++at;
    } else {
      at += 2 + SegmentLength(jpeg, at);
    }
  }
  if (starts.empty() || at + 2 > jpeg.size() || jpeg[at + 1] != 0xD9) throw std::runtime_error("unexpected JPEG layout");
  const Bytes last(jpeg.begin() + static_cast<std::ptrdiff_t>(starts.back()), jpeg.begin() + static_cast<std::ptrdiff_t>(at));
  Bytes out(jpeg.begin(), jpeg.begin() + static_cast<std::ptrdiff_t>(at));
  for (int n = static_cast<int>(starts.size()); n < scans; ++n) out.insert(out.end(), last.begin(), last.end());
  out.push_back(0xFF);
  out.push_back(0xD9);
  return out;
}

Bytes InterlacedPngBomb(int width, int height) {
  return EncodePng(width, height, PNG_COLOR_TYPE_GRAY, true, [width](int, png_bytep s) {
    for (int x = 0; x < width; ++x) s[x] = 200;
  });
}

Bytes ShadedJpeg(int width, int height, bool progressive) {
  return EncodeJpeg(width, height, 3, progressive, 90, [width](int y, JSAMPLE* s) {
    for (int x = 0; x < width; ++x) {
      const std::uint8_t v = ShadeAt(x, y);
      s[3 * x] = v, s[3 * x + 1] = static_cast<JSAMPLE>(v - v / 8), s[3 * x + 2] = static_cast<JSAMPLE>(v - v / 4);
    }
  });
}

Bytes ShadedPng(int width, int height, bool interlaced, bool alpha) {
  const int channels = alpha ? 4 : 3;
  return EncodePng(width, height, alpha ? PNG_COLOR_TYPE_RGB_ALPHA : PNG_COLOR_TYPE_RGB, interlaced,
                   [width, channels](int y, png_bytep s) {
                     for (int x = 0; x < width; ++x, s += channels) {
                       const std::uint8_t v = ShadeAt(x, y);
                       s[0] = v, s[1] = static_cast<png_byte>(v - v / 8), s[2] = static_cast<png_byte>(v - v / 4);
                       if (channels == 4) s[3] = (x / 64 + y / 64) % 2 == 0 ? 255 : 128;
                     }
                   });
}

}  // namespace hostile
