// SPDX-License-Identifier: Apache-2.0
#include "support/hostile_pictures.h"

#include <algorithm>
#include <csetjmp>
#include <functional>
#include <stdexcept>
#include <string>

#include <png.h>
#include <webp/encode.h>
#include <zlib.h>

#include "support/jpeg_writer.h"

namespace hostile {
namespace {

// A width x height JPEG of `components` samples (1 grey, 3 RGB).
template <class Row>
Bytes EncodeJpeg(int width, int height, int components, bool progressive, int quality, Row&& row) {
  JpegKind kind;
  kind.components = components;
  kind.quality = quality;
  kind.progressive = progressive;
  return WriteJpeg(width, height, kind, row);
}

// libpng calls this for each piece of output; the pointer it hands back is the Bytes that WritePng
// registered with png_set_write_fn.
void AppendPng(png_structp png, png_bytep data, png_size_t n) {
  auto* out = static_cast<Bytes*>(png_get_io_ptr(png));
  out->insert(out->end(), data, data + n);
}

// An 8-bit PNG being written. Everything with a destructor is made before
// libpng starts, as its errors jump back past the frame that runs it.
struct PngWrite {
  int width = 0, height = 0, colourType = 0;
  bool interlaced = false;
  std::size_t rowBytes = 0;
  std::vector<png_byte> rows;  // interlaced rows go in seven passes, so all of them are held
  // These point into rows, so rows must not be resized once they are filled in.
  std::vector<png_bytep> pointers;
  Bytes out;
};

// Returns false on a libpng error, leaving the throw to EncodePng. For an interlaced picture row
// is not called here, because EncodePng has already filled all the rows.
bool WritePng(PngWrite& w, const std::function<void(int, png_bytep)>& row) {
  png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
  png_infop info = png != nullptr ? png_create_info_struct(png) : nullptr;
  // A libpng error jumps back here with a nonzero value and takes the cleanup path. When png is
  // null, info is null too, so the test stops before png_jmpbuf touches it. Neither pointer
  // changes after setjmp, so both still hold good values after the jump.
  if (info == nullptr || setjmp(png_jmpbuf(png)) != 0) {
    png_destroy_write_struct(&png, &info);
    return false;
  }
  png_set_write_fn(png, &w.out, AppendPng, nullptr);
  png_set_compression_level(png, 9);
  png_set_IHDR(png, info, static_cast<png_uint_32>(w.width), static_cast<png_uint_32>(w.height), 8, w.colourType,
               w.interlaced ? PNG_INTERLACE_ADAM7 : PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT,
               PNG_FILTER_TYPE_DEFAULT);
  png_write_info(png, info);
  if (w.interlaced) {
    // png_write_image runs the seven Adam7 passes itself and goes back over the rows each time,
    // which is why it needs pointers to all of them.
    png_write_image(png, w.pointers.data());
  } else {
    for (int y = 0; y < w.height; ++y) {
      // Without interlacing one buffer serves for every row, since libpng is done with it when
      // png_write_row returns.
      row(y, w.rows.data());
      png_write_row(png, w.rows.data());
    }
  }
  png_write_end(png, nullptr);
  png_destroy_write_struct(&png, &info);
  return true;
}

// Encodes an 8-bit PNG of the colour type; row(y, samples) fills row y.
Bytes EncodePng(int width, int height, int colourType, bool interlaced,
                const std::function<void(int, png_bytep)>& row) {
  PngWrite w;
  w.width = width, w.height = height, w.colourType = colourType, w.interlaced = interlaced;
  // The callers pass grey, RGB or RGBA only, so whatever is not one of the first two counts as
  // four samples. Another colour type would need its own case, or the row size would be wrong.
  const int channels = colourType == PNG_COLOR_TYPE_GRAY ? 1 : colourType == PNG_COLOR_TYPE_RGB ? 3 : 4;
  w.rowBytes = static_cast<std::size_t>(width) * channels;
  // The full size is set before any pointer is taken. An interlaced picture costs its whole raw
  // size in memory here, a plain one a single row.
  w.rows.resize(w.rowBytes * (interlaced ? height : 1));
  if (interlaced) {
    for (int y = 0; y < height; ++y) {
      w.pointers.push_back(w.rows.data() + y * w.rowBytes);
      row(y, w.pointers.back());
    }
  }
  if (!WritePng(w, row)) throw std::runtime_error("libpng could not write the picture");
  // out is a member rather than a local variable, so without the move the whole file would be
  // copied.
  return std::move(w.out);
}

// Soft diagonal shading with dark 24-pixel blocks on a fixed hash of their
// place: enough edges that no reading stage gives up early, no symbol.
std::uint8_t ShadeAt(int x, int y) {
  const unsigned bx = static_cast<unsigned>(x) / 24, by = static_cast<unsigned>(y) / 24;
  const unsigned hash = (bx * 73856093u) ^ (by * 19349663u);
  // About one block in seven is dark. The block at the origin has hash 0 and so is one of them.
  if (hash % 7 == 0) return 40;
  // The shade rises by one for every 64 steps of x + y, from 150 up to 229, and starts over at
  // 5120: where x + y is 640 it is 160.
  return static_cast<std::uint8_t>(150 + (x + y) / 64 % 80);
}

// A segment's length is stored high byte first after the 2-byte marker and counts itself but not
// the marker, so callers add 2 to reach the next segment.
std::size_t SegmentLength(const Bytes& jpeg, std::size_t at) {
  return static_cast<std::size_t>(jpeg[at + 2]) << 8 | jpeg[at + 3];
}

// Writes the lowest `bytes` bytes of v, highest first: 60000 over 2 bytes becomes EA 60. The
// vector must already reach that far.
void PutBigEndian(Bytes& b, std::size_t at, std::uint32_t v, int bytes) {
  for (int i = 0; i < bytes; ++i) b[at + i] = static_cast<std::uint8_t>(v >> (8 * (bytes - 1 - i)));
}

}  // namespace

Bytes ProgressiveScanBomb(int width, int height, int scans) {
  Bytes jpeg = EncodeJpeg(width, height, 1, true, 75, [width](int, std::uint8_t* s) {
    for (int x = 0; x < width; ++x) s[x] = 128;
  });
  // Markers: find the start of every scan (FF DA) outside entropy-coded data.
  std::vector<std::size_t> starts;
  // Skips the 2-byte start-of-image marker, which has no length. From here on, at stands on a
  // marker each time the loop begins.
  std::size_t at = 2;
  while (at + 4 <= jpeg.size() && jpeg[at] == 0xFF) {
    const std::uint8_t marker = jpeg[at + 1];
    if (marker == 0xD9) break;
    if (marker == 0xDA) {
      starts.push_back(at);
      at += 2 + SegmentLength(jpeg, at);
      // After the scan header comes coded data without a length, so its end has to be searched
      // for. FF 00 is a stuffed data byte and FF D0 to FF D7 are restart markers; both belong to
      // the scan, and any other marker ends it.
      while (at + 1 < jpeg.size() && !(jpeg[at] == 0xFF && jpeg[at + 1] != 0 && (jpeg[at + 1] < 0xD0 || jpeg[at + 1] > 0xD7)))
        ++at;
    } else {
      at += 2 + SegmentLength(jpeg, at);
    }
  }
  // The copying below relies on at standing on the end-of-image marker, with at least one scan
  // before it.
  if (starts.empty() || at + 2 > jpeg.size() || jpeg[at + 1] != 0xD9) throw std::runtime_error("unexpected JPEG layout");
  // Holds everything from the last scan's marker up to the end of the image, header included, so
  // it can be appended as a whole.
  const Bytes last(jpeg.begin() + static_cast<std::ptrdiff_t>(starts.back()), jpeg.begin() + static_cast<std::ptrdiff_t>(at));
  Bytes out(jpeg.begin(), jpeg.begin() + static_cast<std::ptrdiff_t>(at));
  // Counting starts from the scans already present: with 10 of them and 2006 wanted, 1996 copies
  // are added. When there are enough already, none is.
  for (int n = static_cast<int>(starts.size()); n < scans; ++n) out.insert(out.end(), last.begin(), last.end());
  out.push_back(0xFF);
  out.push_back(0xD9);
  return out;
}

Bytes JpegClaiming(int width, int height, int components, bool progressive) {
  Bytes jpeg = EncodeJpeg(16, 16, components, progressive, 75,
                          [components](int, std::uint8_t* s) { std::fill(s, s + 16 * components, 0); });
  // Frame header: FF C0 (baseline) or C2 (progressive), length (2),
  // precision (1), height (2), width (2).
  const std::uint8_t frame = progressive ? 0xC2 : 0xC0;
  // The first match is patched and returned. The last byte written is at i + 8, which the loop
  // condition keeps inside the file. Only the sides change; the coded data remains that of 16 x 16
  // pixels.
  for (std::size_t i = 2; i + 8 < jpeg.size(); ++i)
    if (jpeg[i] == 0xFF && jpeg[i + 1] == frame) {
      PutBigEndian(jpeg, i + 5, static_cast<std::uint32_t>(height), 2);
      PutBigEndian(jpeg, i + 7, static_cast<std::uint32_t>(width), 2);
      return jpeg;
    }
  throw std::runtime_error("no frame header in the JPEG");
}

Bytes GreyPngClaiming(std::uint32_t width, std::uint32_t height, bool interlaced) {
  Bytes png = EncodePng(8, 8, PNG_COLOR_TYPE_GRAY, interlaced, [](int, png_bytep s) { std::fill(s, s + 8, 200); });
  constexpr std::size_t kType = 12, kData = 16;  // IHDR follows the signature
  PutBigEndian(png, kData, width, 4);
  PutBigEndian(png, kData + 4, height, 4);
  // IHDR has 13 data bytes, so its CRC sits at offset 29. It must be computed after both sides are
  // written, or a reader would reject the checksum before looking at the claim.
  PutBigEndian(png, kData + 13, static_cast<std::uint32_t>(crc32(0, png.data() + kType, 4 + 13)), 4);
  return png;
}

Bytes GifClaiming(int width, int height) {
  // GIF stores its sides low byte first in 16 bits: 60000 becomes 60 EA, and anything above 65535
  // loses its upper bits.
  const auto lo = [](int v) { return static_cast<std::uint8_t>(v); };
  const auto hi = [](int v) { return static_cast<std::uint8_t>(v >> 8); };
  // The LZW codes are packed from the lowest bit up: 5 << 3 | 4 is 0x2C. The claimed sides appear
  // twice, for the screen and for the image, and must agree.
  return {'G', 'I', 'F', '8', '9', 'a', lo(width), hi(width), lo(height), hi(height), 0x80, 0, 0,  // 2-colour table
          0, 0, 0, 255, 255, 255,
          ',', 0, 0, 0, 0, lo(width), hi(width), lo(height), hi(height), 0,  // the image, not interlaced
          2, 1, 0x2C, 0,  // LZW codes of 3 bits: clear (4), end (5)
          ';'};
}

Bytes WebpClaiming(int width, int height) {
  // RIFF, its size, WEBP; a "VP8 " chunk of 10 bytes: the frame tag (a
  // shown key frame whose first partition is empty), the start code and
  // the 14-bit sides.
  Bytes webp = {'R', 'I', 'F', 'F', 22, 0, 0, 0, 'W', 'E', 'B', 'P', 'V', 'P', '8', ' ', 10, 0, 0, 0,
                0x10, 0, 0, 0x9D, 0x01, 0x2A, 0, 0, 0, 0};
  // Each side has 14 bits, low byte first. The mask clears the top two bits, which hold a scaling
  // hint, so 16383 is the largest side: it becomes FF 3F.
  webp[26] = static_cast<std::uint8_t>(width), webp[27] = static_cast<std::uint8_t>(width >> 8 & 0x3F);
  webp[28] = static_cast<std::uint8_t>(height), webp[29] = static_cast<std::uint8_t>(height >> 8 & 0x3F);
  return webp;
}

Bytes InterlacedPngBomb(int width, int height) {
  // Flat rows compress to almost nothing, yet all width x height bytes are held in memory while
  // the file is made.
  return EncodePng(width, height, PNG_COLOR_TYPE_GRAY, true, [width](int, png_bytep s) {
    for (int x = 0; x < width; ++x) s[x] = 200;
  });
}

Bytes ShadedJpeg(int width, int height, bool progressive) {
  return EncodeJpeg(width, height, 3, progressive, 90, [width](int y, std::uint8_t* s) {
    for (int x = 0; x < width; ++x) {
      const std::uint8_t v = ShadeAt(x, y);
      // Green is about 7/8 and blue about 3/4 of red, which gives a warm tint: a shade of 200
      // becomes 200, 175, 150.
      s[3 * x] = v, s[3 * x + 1] = static_cast<std::uint8_t>(v - v / 8), s[3 * x + 2] = static_cast<std::uint8_t>(v - v / 4);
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
                       // Alpha alternates in 64-pixel squares: opaque at the origin, 128 from x =
                       // 64 on the same rows.
                       if (channels == 4) s[3] = (x / 64 + y / 64) % 2 == 0 ? 255 : 128;
                     }
                   });
}

Bytes ShadedWebp(int width, int height, bool alpha, bool flat) {
  WebPConfig config;
  WebPPicture picture;
  // Both calls return 0 when the library does not match the headers this was built with.
  if (!WebPConfigInit(&config) || !WebPPictureInit(&picture)) throw std::runtime_error("libwebp version");
  config.lossless = 1;
  config.method = 0;  // the fastest: these pictures are large
  // In lossless mode quality sets the effort spent on compression and loses no detail.
  config.quality = 0;
  // use_argb has to be set before WebPPictureAlloc, which goes by it when choosing the planes to
  // allocate.
  picture.use_argb = 1, picture.width = width, picture.height = height;
  Bytes out;
  // libwebp takes a plain function pointer, so the lambda cannot capture out and reaches it
  // through custom_ptr. Returning 1 tells the encoder to go on.
  picture.writer = [](const std::uint8_t* data, std::size_t size, const WebPPicture* p) {
    auto* bytes = static_cast<Bytes*>(p->custom_ptr);
    bytes->insert(bytes->end(), data, data + size);
    return 1;
  };
  picture.custom_ptr = &out;
  const bool made = WebPPictureAlloc(&picture) != 0;
  // When the allocation failed, made is false and no pixel is touched.
  for (int y = 0; made && y < height; ++y) {
    // argb_stride counts pixels, not bytes, and may exceed the width.
    std::uint32_t* argb = picture.argb + static_cast<std::size_t>(y) * picture.argb_stride;
    for (int x = 0; x < width; ++x) {
      const std::uint32_t v = flat ? 200 : ShadeAt(x, y);
      const std::uint32_t a = alpha && (x / 64 + y / 64) % 2 != 0 ? 128 : 255;
      // Packs alpha, red, green and blue from the top byte down: an opaque shade of 200 becomes FF
      // C8 AF 96.
      argb[x] = a << 24 | v << 16 | (v - v / 8) << 8 | (v - v / 4);
    }
  }
  const bool encoded = made && WebPEncode(&config, &picture) != 0;
  // Freed before the check, so the picture's memory is released on failure as well.
  WebPPictureFree(&picture);
  if (!encoded) throw std::runtime_error("libwebp could not write the picture");
  return out;
}

}  // namespace hostile
