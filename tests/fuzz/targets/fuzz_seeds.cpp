// SPDX-License-Identifier: Apache-2.0
#include "targets/fuzz_seeds.h"

#include <cstdio>
#include <csetjmp>
#include <string>

#include <gif_lib.h>
#include <png.h>
#include <webp/encode.h>
#include <webp/mux.h>

#include "engine/decoder.h"
#include "engine/encoder.h"
#include "engine/rmqr_encoder.h"
#include "engine/tables.h"
#include "engine/micro_encoder.h"
#include "image/bmp_file.h"
#include "image/symbol_bitmap.h"
#include "support/jpeg_writer.h"
#include "targets/fuzz_check.h"

using namespace qr2d::engine;

namespace {

using Bytes = std::vector<std::uint8_t>;

// Makes small inputs for a fuzz target, chosen by name in MakeFuzzSeeds. Picture reader targets
// get whole files, written by our own writers or by the JPEG, PNG, GIF and WebP helpers here.
// Matrix and stream targets start from a symbol of our encoders, which a *Seed helper packs behind
// the header bytes its target reads, so a change to a target's input layout has to be made here
// too. Encoder and writer results go through FuzzCheck, so a seed that can't be built aborts
// instead of being left out. The helpers share no mutable state and can run in any order.
struct Symbol {
  // One byte per module, row by row; module (r, c) is at r * size + c.
  Bytes matrix;
  // Modules along one side.
  int size = 0;
  QrSymbolInfo info{};
};

Bytes BytesOf(std::string_view text) { return Bytes(text.begin(), text.end()); }

// Only level, mask and coding type are set here. The version stays zero going in, and MatrixSeed
// reads it afterwards, so it relies on the encoder having filled it in.
Symbol Encode(std::string_view text, int level, int mask, int codingType) {
  Symbol s;
  // The size isn't known before encoding, so the buffer starts at the maximum and is cut below.
  s.matrix.assign(kQrMaxModules, 0);
  s.info.ecLevel = level;
  s.info.mask = mask;
  s.info.codingType = codingType;
  const Bytes data = BytesOf(text);
  FuzzCheck(QrEncoding(s.info, data, s.matrix, s.size) == QR_OK);
  // The packers take matrix.size() as the module count, so the unused tail has to go.
  s.matrix.resize(static_cast<std::size_t>(s.size) * s.size);
  return s;
}

// A colourful 24-bit picture of width x height, bottom-up rows.
DibImage Pattern(int width, int height) {
  DibImage image;
  FuzzCheck(CreateDibImage(image, width, height));
  auto pixels = image.Pixels();
  // The sum wraps to eight bits: byte 7 is 259 + 2 = 261, stored as 5. The i / 3 term moves on by
  // one per pixel, so the three channels differ from pixel to pixel.
  for (std::size_t i = 0; i < pixels.size(); ++i) pixels[i] = static_cast<std::uint8_t>(i * 37 + i / 3);
  return image;
}

// The saved-symbol bitmap of a symbol, read back as a DibImage.
DibImage SymbolPicture(const Symbol& s, int moduleSize) {
  Bytes file;
  // Going through the file writer and BMP reader gives the seeds the same pixels a user's saved
  // symbol would give, quiet zone and row order included.
  FuzzCheck(BuildSymbolBitmap(s.matrix, s.size, moduleSize, file) == SymbolImageStatus::Ok);
  DibImage image;
  int bits = 0;
  FuzzCheck(ReadBmpBytes(file, image, bits) == BmpReadStatus::BmpOk);
  return image;
}

// An 8-bit BMP with a grey colour table.
Bytes Bmp8(int width, int height) {
  // BMP rows are padded to a multiple of four bytes: width 5 gives (5 + 3) / 4 * 4 = 8.
  const int stride = (width + 3) / 4 * 4;
  // File header, info header, then 256 colour entries of four bytes, so the pixels start at 1078.
  const std::uint32_t offset = 14 + 40 + 1024;
  // Header fields not put below stay zero: no compression, and a colour count of zero, which in a
  // BMP of 8 bits means all 256.
  Bytes b(offset + static_cast<std::size_t>(stride) * height, 0);
  // Writes the low n bytes of v least significant first, as BMP wants whatever the host's byte
  // order; 0x4D42 becomes 0x42 0x4D, the letters BM.
  auto put = [&b](std::size_t at, std::uint32_t v, int n) {
    for (int i = 0; i < n; ++i) b[at + i] = static_cast<std::uint8_t>(v >> (8 * i));
  };
  put(0, 0x4D42, 2);
  put(2, static_cast<std::uint32_t>(b.size()), 4);
  put(10, offset, 4);
  put(14, 40, 4);
  put(18, static_cast<std::uint32_t>(width), 4);
  // A positive height means bottom-up rows.
  put(22, static_cast<std::uint32_t>(height), 4);
  put(26, 1, 2);
  put(28, 8, 2);
  // Multiplying by 0x010101 repeats i in blue, green and red and leaves the fourth byte zero.
  for (int i = 0; i < 256; ++i) put(54 + 4 * i, static_cast<std::uint32_t>(i * 0x010101), 4);
  // Runs over the padding as well, so the bytes a reader has to skip are mostly not zero.
  for (std::size_t i = offset; i < b.size(); ++i) b[i] = static_cast<std::uint8_t>(i * 7);
  return b;
}

using hostile::JpegKind;

// A JPEG of width x height of the kind.
Bytes Jpeg(int width, int height, const JpegKind& kind) {
  // The writer asks for one row at a time. A row holds width * components samples, and y * 5
  // shifts the pattern from row to row: sample 3 of row 2 is 33 + 10 = 43.
  return hostile::WriteJpeg(width, height, kind, [width, &kind](int y, std::uint8_t* row) {
    for (int i = 0; i < width * kind.components; ++i) row[i] = static_cast<std::uint8_t>(i * 11 + y * 5);
  });
}

// Shorthand for the common kinds; the other JpegKind fields keep their defaults.
Bytes Jpeg(int width, int height, int components, bool progressive) {
  JpegKind kind;
  kind.components = components;
  kind.progressive = progressive;
  return Jpeg(width, height, kind);
}

// libpng hands over the file in pieces, and each is appended to the Bytes given to
// png_set_write_fn.
void AppendPng(png_structp png, png_bytep data, png_size_t n) {
  auto* out = static_cast<Bytes*>(png_get_io_ptr(png));
  out->insert(out->end(), data, data + n);
}

// A PNG of the given colour type and depth (palette ones with transparency),
// optionally interlaced.
Bytes Png(int width, int height, int colourType, int depth, bool interlaced) {
  Bytes out;
  png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
  png_infop info = png_create_info_struct(png);
  FuzzCheck(png != nullptr && info != nullptr);
  // With no error handler given, libpng reports a failure by jumping back here with a non-zero
  // value. This has to be set before the calls below, as any of them may fail.
  if (setjmp(png_jmpbuf(png)) != 0) FuzzFail("libpng could not write a seed", __FILE__, __LINE__);
  png_set_write_fn(png, &out, AppendPng, nullptr);
  png_set_IHDR(png, info, static_cast<png_uint_32>(width), static_cast<png_uint_32>(height), depth, colourType,
               interlaced ? PNG_INTERLACE_ADAM7 : PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT,
               PNG_FILTER_TYPE_DEFAULT);
  if (colourType == PNG_COLOR_TYPE_PALETTE) {
    png_color palette[16];
    png_byte alpha[16];
    for (int i = 0; i < 16; ++i) {
      // Red rises from 0 to 240 while green falls from 255 to 15, so the 16 entries are all
      // different.
      palette[i] = {static_cast<png_byte>(i * 16), static_cast<png_byte>(255 - i * 16), static_cast<png_byte>(i * 5)};
      // Steps of 17 take alpha from 0 to exactly 255, so the palette has transparent, partly
      // transparent and opaque entries.
      alpha[i] = static_cast<png_byte>(i * 17);
    }
    png_set_PLTE(png, info, palette, 16);
    // Palette and transparency must be set before png_write_info, which writes their chunks ahead
    // of the image data.
    png_set_tRNS(png, info, alpha, 16, nullptr);
  }
  png_write_info(png, info);
  // Covers depth and channels: five 1-bit grey pixels take 1 byte, five 16-bit RGB pixels take 30.
  const std::size_t rowBytes = png_get_rowbytes(png, info);
  Bytes rows(rowBytes * height);
  // Palette indices stay within the 16 entries (an 8-bit index could pass them).
  const unsigned mask = colourType == PNG_COLOR_TYPE_PALETTE && depth == 8 ? 0x0F : 0xFF;
  for (std::size_t i = 0; i < rows.size(); ++i) rows[i] = static_cast<std::uint8_t>(i * 13 & mask);
  std::vector<png_bytep> pointers(static_cast<std::size_t>(height));
  // These point into rows, which must not be resized until the image is written.
  for (int y = 0; y < height; ++y) pointers[y] = rows.data() + y * rowBytes;
  // Takes full rows even for an interlaced picture; libpng goes over them once per pass and picks
  // the pixels itself.
  png_write_image(png, pointers.data());
  png_write_end(png, nullptr);
  png_destroy_write_struct(&png, &info);
  return out;
}

// The symbol mirrored, as seen through the back of a film.
Symbol Mirrored(Symbol s) {
  // Reads come from a copy, since writing in place would overwrite modules not yet moved.
  const Bytes m = s.matrix;
  // Mirrors by swapping rows and columns: at size 21, row 0 column 1 (index 1) moves to index 21.
  // The top-left finder pattern stays put and the other two change places.
  for (int r = 0; r < s.size; ++r)
    for (int c = 0; c < s.size; ++c) s.matrix[c * s.size + r] = m[r * s.size + c];
  return s;
}

// decode_image input: width - 1, height - 1, flags, then the pixels.
FuzzSeed PictureSeed(const DibImage& image, bool grey, bool raw, bool ladder = false) {
  FuzzSeed seed;
  // Storing the side less one lets two bytes cover 1 to 65536; a width of 84 is stored as 83, 0,
  // low byte first.
  const auto w = static_cast<std::uint32_t>(image.Width() - 1);
  const auto h = static_cast<std::uint32_t>(image.Height() - 1);
  seed = {static_cast<std::uint8_t>(w), static_cast<std::uint8_t>(w >> 8), static_cast<std::uint8_t>(h),
          static_cast<std::uint8_t>(h >> 8), static_cast<std::uint8_t>((grey ? 1 : 0) | (raw ? 2 : 0) | (ladder ? 4 : 0))};
  const auto pixels = image.Pixels();
  // Grey takes the first byte of each 24-bit pixel. The rows of a DibImage have no padding, so
  // steps of three stay on pixel boundaries from one row to the next.
  for (std::size_t i = 0; i < pixels.size(); i += grey ? 3 : 1) seed.push_back(pixels[i]);
  return seed;
}

// decode_matrix input: version byte (raw flag in (byte / 40) & 1), packed modules.
FuzzSeed MatrixSeed(const Symbol& s, bool raw) {
  // Adding 40 sets the raw flag without touching the version: version 1 gives 0 or 40, version 40
  // gives 39 or 79.
  FuzzSeed seed{static_cast<std::uint8_t>(s.info.version - 1 + (raw ? 40 : 0))};
  // Rounded up to whole bytes: 21 x 21 = 441 modules need 56, plus the version byte.
  seed.resize(1 + (s.matrix.size() + 7) / 8, 0);
  // The first module goes to the top bit. Module 10 lands in seed[2] as 0x20.
  for (std::size_t i = 0; i < s.matrix.size(); ++i)
    if (s.matrix[i] != 0) seed[1 + i / 8] |= static_cast<std::uint8_t>(0x80 >> (i % 8));
  return seed;
}

// micro_decode_matrix input: version byte (raw flag in (byte / 4) & 1), packed
// modules of a symbol of our Micro QR encoder.
FuzzSeed MicroMatrixSeed(int version, MicroLevel level, int mode, const std::string& data, bool raw) {
  MicroSymbolInfo info;
  info.version = version;
  info.level = level;
  // Only a view of data, which has to outlive the encoding call.
  const MicroSegment segment{mode, std::span(reinterpret_cast<const std::uint8_t*>(data.data()), data.size())};
  Bytes matrix(kMicroMaxModules);
  int size = 0;
  FuzzCheck(MicroEncodeSegments(info, std::span(&segment, 1), matrix, size) == QR_OK);
  // Version 4 with raw output gives 7, which the target splits into 7 % 4 = 3 and 7 / 4 = 1.
  FuzzSeed seed{static_cast<std::uint8_t>(version - 1 + (raw ? 4 : 0))};
  // The matrix keeps its maximum length here, so the modules are counted from the size rather than
  // from matrix.size().
  const std::size_t modules = static_cast<std::size_t>(size) * size;
  seed.resize(1 + (modules + 7) / 8, 0);
  for (std::size_t i = 0; i < modules; ++i)
    if (matrix[i] != 0) seed[1 + i / 8] |= static_cast<std::uint8_t>(0x80 >> (i % 8));
  return seed;
}

// parse_data input: version, level indicator (and capacity flag), capacity, data codewords.
FuzzSeed StreamSeed(const Symbol& s, std::uint16_t capacity) {
  Bytes raw(static_cast<std::size_t>(QrRequiredOutputLength(s.info.version, kQrOutputRaw)));
  std::int32_t length = static_cast<std::int32_t>(raw.size());
  // Starts empty: version and level below are those read from the symbol, not those asked for in
  // Encode.
  QrSymbolInfo info{};
  FuzzCheck(QrDecodeMatrix(info, s.matrix, s.size, kQrOutputRaw, raw.data(), length) == QR_OK);
  // Leaves exactly the data codewords of this version and level. The level goes through
  // QrEcIndicatorMap for this lookup, but is stored unmapped in the header.
  raw.resize(static_cast<std::size_t>(QrDataCodewords(info.version, QrEcIndicatorMap[info.ecLevel])));
  // A capacity of zero leaves the top bit of the level byte clear; capacity 6 sets it and is
  // stored as 6, 0.
  FuzzSeed seed{static_cast<std::uint8_t>(info.version - 1),
                static_cast<std::uint8_t>(info.ecLevel | (capacity != 0 ? 0x80 : 0)),
                static_cast<std::uint8_t>(capacity), static_cast<std::uint8_t>(capacity >> 8)};
  seed.insert(seed.end(), raw.begin(), raw.end());
  return seed;
}

// encode input: level, mask, coding type selector, data.
FuzzSeed EncodeSeed(int level, int mask, int codingType, std::string_view text) {
  // Coding types 1, 2 and 4 become 0, 1 and 2; anything else, such as 13, becomes 3.
  const int selector = codingType == 1 ? 0 : codingType == 2 ? 1 : codingType == 4 ? 2 : 3;
  FuzzSeed seed{static_cast<std::uint8_t>(level), static_cast<std::uint8_t>(mask), static_cast<std::uint8_t>(selector)};
  seed.insert(seed.end(), text.begin(), text.end());
  return seed;
}

// decode_rmqr_matrix input: size index, packed modules of our rMQR symbol of
// one segment at that size.
FuzzSeed RmqrMatrixSeed(int sizeIndex, int level, int mode, std::string_view text) {
  const RmqrSegment segment{mode, {reinterpret_cast<const std::uint8_t*>(text.data()), text.size()}};
  RmqrSymbol symbol;
  // The text must suit the mode and fit the given size and level, or the check aborts.
  FuzzCheck(RmqrEncodeSegments({level, sizeIndex, RmqrShape::kSmallestArea}, std::span(&segment, 1), symbol) == QR_OK);
  FuzzSeed seed{static_cast<std::uint8_t>(sizeIndex)};
  // Packed like MatrixSeed, but the modules form a rectangle and the first byte is the size index
  // alone, with no raw flag.
  seed.resize(1 + (symbol.modules.size() + 7) / 8, 0);
  for (std::size_t i = 0; i < symbol.modules.size(); ++i)
    if (symbol.modules[i] != 0) seed[1 + i / 8] |= static_cast<std::uint8_t>(0x80 >> (i % 8));
  return seed;
}

constexpr std::string_view kHanzi = "\xB0\xA1\xD6\xD0\xCE\xC4";  // three GB 2312 characters

// giflib takes any return value other than length as a write error.
int AppendGif(GifFileType* gif, const GifByteType* data, int length) {
  auto* out = static_cast<Bytes*>(gif->UserData);
  out->insert(out->end(), data, data + length);
  return length;
}

// A GIF of one image whose pixel (x, y) has colour (x + y) % 8, interlaced
// or not, colour 7 transparent where asked (a graphics control block).
Bytes Gif(int width, int height, bool interlaced, bool transparent) {
  Bytes out;
  int error = 0;
  GifFileType* gif = EGifOpen(&out, AppendGif, &error);
  FuzzCheck(gif != nullptr);
  // giflib wants a power of two for the number of colours.
  ColorMapObject* map = GifMakeMapObject(8, nullptr);
  for (int k = 0; k < 8; ++k) map->Colors[k] = GifColorType{static_cast<GifByteType>(30 * k), 0x40, 0x80};
  // Has to come before the screen descriptor, which writes the version stamp; graphics control
  // blocks need GIF89a.
  EGifSetGifVersion(gif, true);
  EGifPutScreenDesc(gif, width, height, 8, 0, map);
  if (transparent) {
    // The last field names the transparent colour index, 7. The block applies to the image that
    // follows, so it is put before the image descriptor.
    GraphicsControlBlock control{DISPOSAL_UNSPECIFIED, false, 0, 7};
    GifByteType extension[4];
    EGifGCBToExtension(&control, extension);
    EGifPutExtension(gif, GRAPHICS_EXT_FUNC_CODE, 4, extension);
  }
  EGifPutImageDesc(gif, 0, 0, width, height, interlaced, nullptr);
  std::vector<GifPixelType> row(static_cast<std::size_t>(width));
  // An interlaced image is written in its four passes' order.
  const int starts[] = {0, 4, 2, 1}, steps[] = {8, 8, 4, 2};
  // Every row must be written exactly once. With height 10 the passes write rows 0 8, then 4, then
  // 2 6, then 1 3 5 7 9; without interlacing, one pass goes straight down.
  for (int pass = 0; pass < (interlaced ? 4 : 1); ++pass)
    for (int y = interlaced ? starts[pass] : 0; y < height; y += interlaced ? steps[pass] : 1) {
      for (int x = 0; x < width; ++x) row[static_cast<std::size_t>(x)] = static_cast<GifPixelType>((x + y) % 8);
      EGifPutLine(gif, row.data(), width);
    }
  // Writes the trailer and frees gif, so out is complete only after this.
  EGifCloseFile(gif, &error);
  // giflib made its own copy for the screen descriptor, so this one is still ours to free.
  GifFreeMapObject(map);
  return out;
}

// RGBA pixels of width x height, a gradient, the first column transparent
// where asked.
std::vector<std::uint8_t> Rgba(int width, int height, bool transparent, std::uint8_t green) {
  std::vector<std::uint8_t> rgba;
  for (int y = 0; y < height; ++y)
    for (int x = 0; x < width; ++x)
      rgba.insert(rgba.end(), {static_cast<std::uint8_t>(40 * x + 3 * y), green, 0x80,
                               static_cast<std::uint8_t>(transparent && x == 0 ? 0 : 255)});
  return rgba;
}

// A still WebP: lossless or lossy, with alpha or without.
Bytes Webp(int width, int height, bool lossless, bool transparent) {
  const std::vector<std::uint8_t> rgba = Rgba(width, height, transparent, 0x40);
  std::uint8_t* encoded = nullptr;
  const std::size_t size = lossless ? WebPEncodeLosslessRGBA(rgba.data(), width, height, 4 * width, &encoded)
                                    : WebPEncodeRGBA(rgba.data(), width, height, 4 * width, 60, &encoded);
  // libwebp reports failure as a size of zero.
  FuzzCheck(size > 0);
  Bytes out(encoded, encoded + size);
  // The buffer belongs to libwebp's allocator, so it is copied first and then released with its
  // own function.
  WebPFree(encoded);
  return out;
}

// An animated WebP of two frames.
Bytes AnimatedWebp(int width, int height) {
  WebPAnimEncoderOptions options;
  FuzzCheck(WebPAnimEncoderOptionsInit(&options) != 0);
  WebPAnimEncoder* encoder = WebPAnimEncoderNew(width, height, &options);
  FuzzCheck(encoder != nullptr);
  WebPConfig config;
  FuzzCheck(WebPConfigInit(&config) != 0);
  config.lossless = 1;
  for (int frame = 0; frame < 2; ++frame) {
    // Green differs between the frames because the encoder may fold two equal frames into one
    // longer one.
    const std::vector<std::uint8_t> rgba = Rgba(width, height, false, static_cast<std::uint8_t>(frame ? 0xF0 : 0x40));
    WebPPicture picture;
    FuzzCheck(WebPPictureInit(&picture) != 0);
    // Set before the import, which allocates by the width and height and stores ARGB, the form
    // lossless coding works on.
    picture.use_argb = 1, picture.width = width, picture.height = height;
    FuzzCheck(WebPPictureImportRGBA(&picture, rgba.data(), 4 * width) != 0);
    FuzzCheck(WebPAnimEncoderAdd(encoder, &picture, frame * 100, &config) != 0);
    WebPPictureFree(&picture);
  }
  // The null frame closes the animation at 200 ms. Frames start at 0 and 100, so this gives the
  // second one its 100 ms.
  FuzzCheck(WebPAnimEncoderAdd(encoder, nullptr, 200, nullptr) != 0);
  WebPData data;
  WebPDataInit(&data);
  FuzzCheck(WebPAnimEncoderAssemble(encoder, &data) != 0);
  // The assembled data doesn't depend on the encoder; it is released separately by WebPDataClear.
  WebPAnimEncoderDelete(encoder);
  Bytes out(data.bytes, data.bytes + data.size);
  WebPDataClear(&data);
  return out;
}

}  // namespace

// The names compared here must match those in kFuzzTargets; a target without a branch gets no
// seeds.
std::vector<FuzzSeed> MakeFuzzSeeds(std::string_view target) {
  std::vector<FuzzSeed> seeds;
  if (target == "bmp_reader") {
    // Rows of 30 pixels take 90 bytes and need two of padding, rows of 32 take 96 and need none.
    for (const DibImage& image : {Pattern(30, 3), Pattern(32, 2), SymbolPicture(Encode("bmp", 1, 8, 4), 1)}) {
      Bytes file;
      FuzzCheck(WriteBmpBytes(image, file));
      seeds.push_back(file);
    }
    seeds.push_back(Bmp8(5, 3));
  } else if (target == "jpeg_reader") {
    // JPEG works in 8 x 8 blocks: 8 x 8 fills one exactly, while 17 x 9 and 9 x 12 leave partly
    // filled ones at the edges.
    seeds = {Jpeg(8, 8, 1, false), Jpeg(17, 9, 3, false), Jpeg(16, 16, 3, true), Jpeg(9, 12, 1, true)};
    JpegKind arithmetic, cmyk, restarts, fullChroma, everything;
    arithmetic.arithmetic = true;
    cmyk.components = 4;
    restarts.restartInterval = 1;
    fullChroma.fullChroma = true;
    // Combines progressive, arithmetic coding and restarts, which the other kinds use one at a
    // time.
    everything.progressive = everything.arithmetic = true;
    everything.restartInterval = 2;
    for (const JpegKind& kind : {arithmetic, cmyk, restarts, fullChroma, everything})
      seeds.push_back(Jpeg(24, 17, kind));
  } else if (target == "png_reader") {
    const Symbol s = Encode("png", 0, 8, 4);
    Bytes symbol;
    FuzzCheck(BuildSymbolPng(s.matrix, s.size, 1, symbol) == SymbolImageStatus::Ok);
    seeds = {symbol,
             Png(5, 3, PNG_COLOR_TYPE_GRAY, 1, false),
             Png(4, 4, PNG_COLOR_TYPE_GRAY, 16, true),
             Png(9, 2, PNG_COLOR_TYPE_GRAY_ALPHA, 8, true),
             Png(6, 4, PNG_COLOR_TYPE_PALETTE, 4, true),
             Png(7, 3, PNG_COLOR_TYPE_PALETTE, 8, false),
             Png(7, 5, PNG_COLOR_TYPE_RGB, 8, false),
             Png(5, 5, PNG_COLOR_TYPE_RGB, 16, true),
             Png(3, 3, PNG_COLOR_TYPE_RGB_ALPHA, 16, false),
             Png(6, 6, PNG_COLOR_TYPE_RGB_ALPHA, 8, true)};
  } else if (target == "gif_reader") {
    // The four pairings of interlaced and transparent, with heights that aren't multiples of eight
    // so that the passes differ in length.
    seeds = {Gif(9, 7, false, false), Gif(11, 10, true, false), Gif(6, 5, false, true), Gif(13, 9, true, true)};
  } else if (target == "webp_reader") {
    // Lossless and lossy, each with and without alpha, then an animation.
    seeds = {Webp(9, 7, true, false), Webp(6, 4, true, true), Webp(16, 12, false, false), Webp(10, 8, false, true),
             AnimatedWebp(5, 3)};
  } else if (target == "decode_image") {
    seeds = {PictureSeed(SymbolPicture(Encode("HELLO WORLD", 1, 8, 2), 4), true, false),
             PictureSeed(SymbolPicture(Encode("fuzz the locator", 2, 8, 4), 4), false, false),
             PictureSeed(SymbolPicture(Encode("31415926535", 0, 5, 1), 4), true, true),
             PictureSeed(SymbolPicture(Mirrored(Encode("through the ladder", 1, 8, 4)), 3), true, false, true),
             PictureSeed(SymbolPicture(Encode("ladder, raw", 3, 8, 4), 2), true, true, true)};
  } else if (target == "decode_matrix") {
    // The two long texts can't fit version 1, which holds at most 41 digits or 17 bytes, so they
    // bring in larger symbols.
    seeds = {MatrixSeed(Encode("01234567", 1, 8, 1), false), MatrixSeed(Encode("ABC-42", 3, 2, 2), true),
             MatrixSeed(Encode(std::string(150, 'x'), 0, 8, 4), false),
             MatrixSeed(Encode(std::string(300, '7'), 2, 6, 1), false), MatrixSeed(Encode(kHanzi, 1, 1, 13), false)};
  } else if (target == "decode_rmqr_matrix") {
    seeds = {RmqrMatrixSeed(0, kRmqrLevelM, kQrModeNumeric, "0123456789"),
             RmqrMatrixSeed(10, kRmqrLevelH, kQrModeAlnum, "R11X27"),
             RmqrMatrixSeed(19, kRmqrLevelM, kQrModeKanji, "\x8a\xbf\x8e\x9a"),
             RmqrMatrixSeed(31, kRmqrLevelH, kQrModeByte, std::string(74, 'r'))};
  } else if (target == "micro_decode_matrix") {
    // Each pairing has to be one Micro QR allows: version 1 has only digits and error detection,
    // Kanji needs version 3 or 4, and level Q exists in version 4 only.
    seeds = {MicroMatrixSeed(1, MicroLevel::DetectionOnly, kQrModeNumeric, "12345", false),
             MicroMatrixSeed(2, MicroLevel::M, kQrModeAlnum, "AC-42", false),
             MicroMatrixSeed(3, MicroLevel::L, kQrModeKanji, "\x88\x9f\x8a\xbf", false),
             MicroMatrixSeed(4, MicroLevel::Q, kQrModeByte, "bytes", false),
             MicroMatrixSeed(4, MicroLevel::L, kQrModeNumeric, "31415926", true)};
  } else if (target == "parse_data") {
    seeds = {StreamSeed(Encode("01234567", 1, 8, 1), 0), StreamSeed(Encode("AC-42", 0, 8, 2), 0),
             StreamSeed(Encode("bytes", 3, 0, 4), 6), StreamSeed(Encode(kHanzi, 2, 8, 13), 0),
             StreamSeed(Encode(std::string(400, 'q'), 0, 8, 4), 0)};
  } else if (target == "symbol_content") {
    // Covers the awkward syntax too: escaped separators in the WIFI text, a quoted-printable soft
    // line break in the vCard, a folded line in the calendar. The raw literals keep their
    // backslashes for the parser.
    for (const char* text : {"https://example.com/a?b=c", R"(WIFI:T:WPA;S:My\;Net;P:p\:w;H:true;;)",
                             R"(MECARD:N:Doe,John;TEL:+1 555 0100;EMAIL:j@example.com;ADR:,,1 Main St,City;;)",
                             "BEGIN:VCARD\r\nVERSION:2.1\r\nN;ENCODING=QUOTED-PRINTABLE:M=C3=BCller;J=\r\n=C3=B6rg\r\n"
                             "item1.TEL;TYPE=\"cell\":+49 1\r\nORG:A;B\r\nEND:VCARD",
                             "BEGIN:VCALENDAR\nBEGIN:VEVENT\nSUMMARY:Fold\n ed\nDTSTART:20240315T093000Z\nEND:VEVENT",
                             "geo:48.2,16.37,183?q=Wien%2C+Austria", "tel:+1-201-555-0123;ext=4",
                             "mailto:a@b.c?cc=d@e.f&subject=Hi%20there&body=x", "MATMSG:TO:a@b.c;SUB:s;BODY:b;;",
                             "sms:+15105550101?body=hello", "SMSTO:+1555:body: more"})
      seeds.push_back(BytesOf(text));
  } else if (target == "render_matrix") {
    // version byte, module size, rotation, noise, blur, flags (function
    // patterns kept); then the modules.
    const auto seed = [](const Symbol& sym, std::uint8_t moduleSize, std::uint8_t turn, std::uint8_t noise,
                         std::uint8_t blur, bool raw) {
      // Bit 2 of the flags is always set, so every seed keeps the function patterns; raw output
      // adds bit 1, making 3.
      FuzzSeed header{static_cast<std::uint8_t>(sym.info.version - 1), moduleSize, turn, noise, blur,
                      static_cast<std::uint8_t>((raw ? 1 : 0) | 2)};
      // Borrowed for its packing only: its version byte is dropped because the header has one, and
      // raw stays false because it travels in the flags.
      const FuzzSeed packed = MatrixSeed(sym, false);
      header.insert(header.end(), packed.begin() + 1, packed.end());
      return header;
    };
    seeds = {seed(Encode("render the matrix", 1, 8, 4), 8, 0, 0, 0, false),
             seed(Encode("0123456789012345678901234567890123456789", 2, 8, 1), 12, 20, 10, 1, false),
             seed(Encode("TURNED AND BLURRED", 0, 3, 2), 8, 20, 0, 1, true),
             seed(Mirrored(Encode("seen from the back", 1, 8, 4)), 8, 0, 0, 0, false),
             seed(Encode(std::string(120, 'v'), 1, 8, 4), 4, 0, 5, 0, false)};
  } else if (target == "encode") {
    // Nothing is encoded here, the fields are only laid out for the target. The last seed is just
    // the three header bytes, for empty data.
    seeds = {EncodeSeed(1, 8, 4, "hello"), EncodeSeed(0, 3, 1, "0123456789"), EncodeSeed(3, 8, 2, "HELLO WORLD"),
             EncodeSeed(2, 8, 13, kHanzi), EncodeSeed(1, 0, 4, "")};
  }
  return seeds;
}
