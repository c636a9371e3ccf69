// SPDX-License-Identifier: Apache-2.0
#include "support/fixtures.h"

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <stdexcept>

#include <jpeglib.h>
#include <png.h>

// Low byte first, as BMP needs. None of the Put functions grows the buffer, so the caller must
// have sized it.
void Put16(Bytes& b, std::size_t at, std::uint16_t v) {
  b[at] = static_cast<std::uint8_t>(v);
  b[at + 1] = static_cast<std::uint8_t>(v >> 8);
}
void Put32(Bytes& b, std::size_t at, std::uint32_t v) {
  for (int i = 0; i < 4; ++i) b[at + i] = static_cast<std::uint8_t>(v >> (8 * i));
}
void Put16BigEndian(Bytes& b, std::size_t at, std::uint16_t v) {
  b[at] = static_cast<std::uint8_t>(v >> 8);
  b[at + 1] = static_cast<std::uint8_t>(v);
}
// High byte first, as PNG needs: 70000 is written as 00 01 11 70.
void Put32BigEndian(Bytes& b, std::size_t at, std::uint32_t v) {
  for (int i = 0; i < 4; ++i) b[at + i] = static_cast<std::uint8_t>(v >> (24 - 8 * i));
}

Bytes MakeBmp(const BmpFixture& s) {
  const std::size_t headers = 14 + s.infoSize;
  const std::size_t offset = s.pixelOffset != 0 ? s.pixelOffset : headers + s.colourTable.size();
  // Taking the larger of the two keeps room for headers and colour table even when pixelOffset
  // points inside them. The fixed writes below reach byte 49, so the buffer needs at least 50
  // bytes; infoSize 40 already gives 54.
  Bytes b(std::max(offset, headers + s.colourTable.size()) + s.pixels.size(), 0);
  b[0] = 'B';
  b[1] = 'M';
  Put32(b, 2, static_cast<std::uint32_t>(b.size()));
  Put32(b, 10, static_cast<std::uint32_t>(offset));
  Put32(b, 14, s.infoSize);
  Put32(b, 18, static_cast<std::uint32_t>(s.width));
  // The cast keeps the bit pattern of a negative height, so -3 is written as 0xFFFFFFFD.
  Put32(b, 22, static_cast<std::uint32_t>(s.height));
  Put16(b, 26, 1);
  Put16(b, 28, s.bitCount);
  Put32(b, 30, s.compression);
  Put32(b, 34, static_cast<std::uint32_t>(s.pixels.size()));
  Put32(b, 38, 2835);
  Put32(b, 42, 2835);
  Put32(b, 46, s.clrUsed);
  std::copy(s.colourTable.begin(), s.colourTable.end(), b.begin() + static_cast<std::ptrdiff_t>(headers));
  // Copied last, so pixels win wherever a small pixelOffset makes them overlap the headers or the
  // colour table.
  std::copy(s.pixels.begin(), s.pixels.end(), b.begin() + static_cast<std::ptrdiff_t>(offset));
  return b;
}

// The sum wraps at 256. Pixel (2, 1) has 14 + 31 + 170 = 215 as its red byte.
std::uint8_t PixelByte(int x, int y, int channel) { return static_cast<std::uint8_t>(x * 7 + y * 31 + channel * 85); }

Bytes Make24BitRows(int width, int height) {
  // Rounds the row up to a multiple of four: width 5 needs 15 bytes and gets 16.
  const std::size_t stride = (static_cast<std::size_t>(width) * 3 + 3) / 4 * 4;
  Bytes rows(stride * static_cast<std::size_t>(height), 0xEE);  // padding that must not be taken as pixels
  for (int y = 0; y < height; ++y)
    for (int x = 0; x < width; ++x)
      for (int c = 0; c < 3; ++c) rows[y * stride + 3 * x + c] = PixelByte(x, y, c);
  return rows;
}

DibImage MakePatternImage(int width, int height) {
  DibImage image;
  if (!CreateDibImage(image, width, height)) throw std::runtime_error("CreateDibImage");
  auto p = image.Pixels();
  // Rows follow each other without padding here, unlike those of Make24BitRows.
  for (int y = 0; y < height; ++y)
    for (int x = 0; x < width; ++x)
      for (int c = 0; c < 3; ++c) p[(static_cast<std::size_t>(y) * width + x) * 3 + c] = PixelByte(x, y, c);
  return image;
}

Bytes EncodeJpeg(int width, int height, int components, const Bytes& samples, int quality) {
  jpeg_compress_struct c{};
  jpeg_error_mgr errors{};
  c.err = jpeg_std_error(&errors);  // the default error exit ends the test program: fine for fixtures
  jpeg_create_compress(&c);
  unsigned char* out = nullptr;
  unsigned long size = 0;
  // With out null, the library allocates the buffer itself and may replace it as the data grows,
  // so out and size are final only after jpeg_finish_compress.
  jpeg_mem_dest(&c, &out, &size);
  c.image_width = static_cast<JDIMENSION>(width);
  c.image_height = static_cast<JDIMENSION>(height);
  c.input_components = components;
  c.in_color_space = components == 1 ? JCS_GRAYSCALE : components == 3 ? JCS_RGB : JCS_CMYK;
  // Reads in_color_space, so it must come after the input description, and before
  // jpeg_set_quality, whose tables it would otherwise reset.
  jpeg_set_defaults(&c);
  jpeg_set_quality(&c, quality, TRUE);
  jpeg_start_compress(&c, TRUE);
  // jpeg_write_scanlines advances next_scanline, which ends the loop. samples must hold width *
  // height * components bytes.
  while (c.next_scanline < c.image_height) {
    JSAMPROW row = const_cast<JSAMPROW>(samples.data() + static_cast<std::size_t>(c.next_scanline) * width * components);
    jpeg_write_scanlines(&c, &row, 1);
  }
  jpeg_finish_compress(&c);
  Bytes result(out, out + size);
  jpeg_destroy_compress(&c);
  // Destroying the compressor does not release the memory destination's buffer; that is left to
  // the caller.
  std::free(out);
  return result;
}

namespace {
// The io pointer is the Bytes that EncodePng passes to png_set_write_fn.
void AppendPng(png_structp png, png_bytep data, png_size_t n) {
  auto* out = static_cast<Bytes*>(png_get_io_ptr(png));
  out->insert(out->end(), data, data + n);
}
void FlushPng(png_structp) {}
}  // namespace

Bytes EncodePng(const PngFixture& s) {
  Bytes out;
  png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
  png_infop info = png_create_info_struct(png);
  // libpng reports errors by jumping back here, so the structures are released before the failure
  // becomes an exception.
  if (setjmp(png_jmpbuf(png))) {
    png_destroy_write_struct(&png, &info);
    throw std::runtime_error("EncodePng");
  }
  png_set_write_fn(png, &out, AppendPng, FlushPng);
  png_set_IHDR(png, info, static_cast<png_uint_32>(s.width), static_cast<png_uint_32>(s.height), s.bitDepth,
               s.colourType, s.interlaced ? PNG_INTERLACE_ADAM7 : PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT,
               PNG_FILTER_TYPE_DEFAULT);
  std::vector<png_color> palette;
  // The bound i + 2 drops an incomplete triple at the end.
  for (std::size_t i = 0; i + 2 < s.palette.size(); i += 3)
    palette.push_back(png_color{s.palette[i], s.palette[i + 1], s.palette[i + 2]});
  if (!palette.empty()) png_set_PLTE(png, info, palette.data(), static_cast<int>(palette.size()));
  Bytes trns = s.transparency;
  png_color_16 trnsColour{};
  if (!trns.empty()) {
    if (s.colourType == PNG_COLOR_TYPE_PALETTE) {
      // Palette files carry one alpha byte per entry, starting at entry 0; the other kinds carry a
      // single colour of 16-bit samples.
      png_set_tRNS(png, info, trns.data(), static_cast<int>(trns.size()), nullptr);
    } else {
      // Two bytes describe a grey, six an RGB colour. libpng uses the fields that suit the colour
      // type.
      trnsColour.gray = static_cast<png_uint_16>(trns[0] << 8 | trns[1]);
      if (trns.size() >= 6) {
        trnsColour.red = static_cast<png_uint_16>(trns[0] << 8 | trns[1]);
        trnsColour.green = static_cast<png_uint_16>(trns[2] << 8 | trns[3]);
        trnsColour.blue = static_cast<png_uint_16>(trns[4] << 8 | trns[5]);
      }
      png_set_tRNS(png, info, nullptr, 0, &trnsColour);
    }
  }
  png_write_info(png, info);
  // The row length is derived from the data, so height must not be 0 and rows must hold exactly
  // height equal rows.
  const std::size_t rowBytes = s.rows.size() / static_cast<std::size_t>(s.height);
  std::vector<png_bytep> rows;
  // png_write_image wants pointers to non-const rows, hence the copy. It also runs the interlace
  // passes itself, so the rows are given whole.
  Bytes copy = s.rows;
  for (int y = 0; y < s.height; ++y) rows.push_back(copy.data() + rowBytes * y);
  png_write_image(png, rows.data());
  png_write_end(png, nullptr);
  png_destroy_write_struct(&png, &info);
  return out;
}

void FixPngChunkCrc(Bytes& png, std::size_t dataAt, std::size_t n) {
  std::uint32_t crc = 0xFFFFFFFFu;
  // The CRC covers the four type bytes before the data but not the length field.
  for (std::size_t i = dataAt - 4; i < dataAt + n; ++i) {  // chunk type and data
    crc ^= png[i];
    // The subtraction gives all ones when the low bit is set and 0 otherwise, so the polynomial is
    // applied only for a set bit.
    for (int k = 0; k < 8; ++k) crc = (crc >> 1) ^ (0xEDB88320u & (0u - (crc & 1u)));
  }
  Put32BigEndian(png, dataAt + n, crc ^ 0xFFFFFFFFu);
}

ScratchDir::ScratchDir() {
  std::string pattern = (std::filesystem::temp_directory_path() / "image_tests_XXXXXX").string();
  // mkdtemp replaces the X characters in place, so pattern holds the real folder name only after
  // this call.
  if (mkdtemp(pattern.data()) == nullptr) throw std::runtime_error("mkdtemp");
  m_dir = pattern;
}

ScratchDir::~ScratchDir() {
  // With an error code remove_all reports failure without throwing, which a destructor must not
  // do.
  std::error_code ignored;
  std::filesystem::remove_all(m_dir, ignored);
}

std::filesystem::path ScratchDir::Write(const std::string& name, const Bytes& bytes) const {
  const auto path = Path(name);
  std::ofstream out(path, std::ios::binary);
  out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
  // The stream closes on return, so the caller finds the complete file. An existing file of that
  // name is replaced.
  return path;
}

// A file that cannot be opened gives an empty result, not an error.
Bytes ReadWholeFile(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  return Bytes(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

Bytes DibPixel(const DibImage& image, int x, int y) {
  const auto p = image.Pixels().subspan((static_cast<std::size_t>(y) * image.Width() + x) * 3, 3);
  return Bytes(p.begin(), p.end());
}
