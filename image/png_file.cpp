// SPDX-License-Identifier: Apache-2.0
#include "image/png_file.h"

#include <csetjmp>
#include <cstdio>
#include <new>
#include <vector>

#include <png.h>

#include "image/byte_source.h"
#include "image/file_handle.h"
#include "image/picture_limits.h"

namespace qr2d::engine {

namespace {

// Fuzzing builds have libpng ignore CRCs, so that mutated headers reach the
// code behind them; elsewhere a wrong CRC is an error.
#ifdef QR_FUZZING
constexpr bool kPngIgnoresCrc = true;
#else
constexpr bool kPngIgnoresCrc = false;
#endif

// Everything one read changes lives here, outside the frame that calls
// setjmp, so nothing there is left indeterminate by libpng's jump back.
struct PngRead {
  ByteSource* source = nullptr;
  std::uint64_t position = 0;
  const PictureMessageCallback* messages = nullptr;
  PictureLimits limits;
  png_structp png = nullptr;
  png_infop info = nullptr;
  DibImage image;
  bool alpha = false;              // rows come as BGRA to be put over white, else BGR into the image
  std::vector<std::uint8_t> row;   // one BGRA row, for pictures with alpha
  std::vector<png_bytep> rowPointers;
  int bitCount = 0;
  bool tooLarge = false;
};

// Destroys libpng's structures on every way out.
struct PngReadGuard {
  PngRead& read;
  ~PngReadGuard() {
    if (read.png != nullptr) png_destroy_read_struct(&read.png, read.info ? &read.info : nullptr, nullptr);
  }
};

void ReportFatal(const PictureMessageCallback* messages, const char* text) noexcept {
  if (messages == nullptr || !*messages) return;
  try {
    (*messages)(PictureMessageKind::FatalError, kPngFatalErrorCaption, text);
  } catch (...) {
    // Never let an exception travel through libpng's C frames.
  }
}

[[noreturn]] void PngError(png_structp png, png_const_charp text) {
  ReportFatal(static_cast<PngRead*>(png_get_error_ptr(png))->messages, text);
  png_longjmp(png, 1);
}

// Warnings are about ancillary chunks (colour profiles and the like), which
// do not change the pixels we take; they are not worth a message box.
void PngWarning(png_structp, png_const_charp) {}

void PngReadData(png_structp png, png_bytep data, png_size_t length) {
  auto* read = static_cast<PngRead*>(png_get_io_ptr(png));
  const std::size_t got = read->source->ReadAt(read->position, std::span(data, length));
  read->position += got;
  if (got != length) png_error(png, "Read Error: the file is truncated");
}

bool CheckPictureSize(PngRead& read, png_uint_32 width, png_uint_32 height) {
  if (PictureSizeAllowed(width, height, read.limits)) return true;
  char text[200];
  std::snprintf(text, sizeof text, "Image too large: %u x %u pixels (at most %lld a side and %lld in all)",
                static_cast<unsigned>(width), static_cast<unsigned>(height), static_cast<long long>(kMaxPictureSide),
                static_cast<long long>(MaxPixelsOf(read.limits)));
  ReportFatal(read.messages, text);
  read.tooLarge = true;
  return false;
}

// Deflate packs at most 1032 bytes into one.
constexpr std::uint64_t kDeflateMaxRatio = 1032;

// A file too short to hold its pixels, even deflated as tightly as deflate
// can, is cut short: refused before its picture is allocated (a 69-byte
// file claiming 40 megapixels would cost 120 MB).
bool CheckDataCanHold(PngRead& read, png_uint_32 width, png_uint_32 height) {
  const std::optional<std::uint64_t> size = read.source->Size();
  const std::uint64_t pixelBytes = std::uint64_t{width} * height * static_cast<unsigned>(read.bitCount) / 8;
  if (!size || pixelBytes <= kDeflateMaxRatio * *size) return true;
  char text[200];
  std::snprintf(text, sizeof text, "Read Error: the file is truncated (%llu bytes cannot hold %u x %u pixels)",
                static_cast<unsigned long long>(*size), static_cast<unsigned>(width), static_cast<unsigned>(height));
  ReportFatal(read.messages, text);
  return false;
}

// Every kind of PNG comes out as 8-bit blue-green-red rows, followed by
// alpha where the file has any, to be put over white.
void RequestBgr8(png_structp png, bool alpha) {
  png_set_expand(png);  // palette -> colours, grey below 8 bits -> 8, transparency chunk -> alpha
  png_set_scale_16(png);
  png_set_gray_to_rgb(png);
  png_set_bgr(png);
  if (alpha) png_set_add_alpha(png, 0xFF, PNG_FILLER_AFTER);  // grey+alpha and RGBA have it already
}

bool HasAlpha(png_structp png, png_infop info) {
  return (png_get_color_type(png, info) & PNG_COLOR_MASK_ALPHA) != 0 || png_get_valid(png, info, PNG_INFO_tRNS) != 0;
}

// Row y (from the top) of the picture, in the image's bottom-up rows.
png_bytep ImageRow(PngRead& read, std::size_t y) {
  const std::size_t width = static_cast<std::size_t>(read.image.Width());
  const std::size_t height = static_cast<std::size_t>(read.image.Height());
  return read.image.Pixels().data() + (height - 1 - y) * 3 * width;
}

// Opaque pictures are read straight into the image; the seven passes of an
// interlaced one fill its rows in place. Pictures with alpha go through one
// BGRA row, put over white into the image as each pass brings its pixels.
bool AllocatePicture(PngRead& read, std::size_t width, std::size_t height, bool interlaced) {
  try {
    if (!CreateDibImage(read.image, static_cast<std::int32_t>(width), static_cast<std::int32_t>(height)))
      throw std::bad_alloc();
    if (read.alpha) read.row.assign(4 * width, 0);
    if (interlaced && !read.alpha) {
      read.rowPointers.resize(height);
      for (std::size_t y = 0; y < height; ++y) read.rowPointers[y] = ImageRow(read, y);
    }
  } catch (const std::bad_alloc&) {
    ReportFatal(read.messages, "Not enough memory for the picture");
    return false;
  }
  return true;
}

std::uint8_t OverWhite(unsigned colour, unsigned alpha) {
  return static_cast<std::uint8_t>((colour * alpha + 255 * (255 - alpha) + 127) / 255);
}

// The pixels of a BGRA row composited onto white into picture row `top`
// (from the top): all of them, or those of one interlace pass.
void StoreRow(PngRead& read, const std::uint8_t* bgra, std::size_t top, int pass = -1) {
  const std::size_t width = static_cast<std::size_t>(read.image.Width());
  std::uint8_t* out = ImageRow(read, top);
  for (std::size_t x = 0; x < width; ++x, bgra += 4, out += 3) {
    if (pass >= 0 && !PNG_COL_IN_INTERLACE_PASS(x, pass)) continue;
    const unsigned alpha = bgra[3];
    out[0] = OverWhite(bgra[0], alpha);
    out[1] = OverWhite(bgra[1], alpha);
    out[2] = OverWhite(bgra[2], alpha);
  }
}

// The decoding proper. libpng's errors land back at setjmp; only trivially
// destructible locals live in this frame.
bool Decode(PngRead& read) {
  png_structp png = read.png;
  png_infop info = read.info;
  if (setjmp(png_jmpbuf(png))) return false;
  png_set_read_fn(png, &read, PngReadData);
  if (kPngIgnoresCrc) png_set_crc_action(png, PNG_CRC_QUIET_USE, PNG_CRC_QUIET_USE);
  png_set_user_limits(png, kMaxPictureSide, kMaxPictureSide);
  // Only the pixels are taken: other chunks are passed over, not buffered
  // whole at whatever length they claim (up to 2 GB for a tiny file).
  png_set_keep_unknown_chunks(png, PNG_HANDLE_CHUNK_NEVER, nullptr, -1);
  png_read_info(png, info);
  const png_uint_32 width = png_get_image_width(png, info);
  const png_uint_32 height = png_get_image_height(png, info);
  if (!CheckPictureSize(read, width, height)) return false;
  read.bitCount = png_get_channels(png, info) * png_get_bit_depth(png, info);
  if (!CheckDataCanHold(read, width, height)) return false;
  read.alpha = HasAlpha(png, info);
  RequestBgr8(png, read.alpha);
  const int passes = png_set_interlace_handling(png);
  const bool interlaced = passes > 1;
  png_read_update_info(png, info);
  if (png_get_rowbytes(png, info) != (read.alpha ? 4u : 3u) * static_cast<std::size_t>(width))
    png_error(png, "Unexpected row layout");
  if (!AllocatePicture(read, width, height, interlaced)) return false;
  if (interlaced && !read.alpha) {
    png_read_image(png, read.rowPointers.data());
  } else if (interlaced) {
    // libpng walks every row in every pass and writes only that pass's pixels.
    for (int pass = 0; pass < passes; ++pass)
      for (png_uint_32 y = 0; y < height; ++y) {
        png_read_row(png, read.row.data(), nullptr);
        if (PNG_ROW_IN_INTERLACE_PASS(y, pass)) StoreRow(read, read.row.data(), y, pass);
      }
  } else {
    for (png_uint_32 y = 0; y < height; ++y) {
      png_read_row(png, read.alpha ? read.row.data() : ImageRow(read, y), nullptr);
      if (read.alpha) StoreRow(read, read.row.data(), y);
    }
  }
  return true;  // what follows the pixels is not needed
}

PngReadStatus ReadPng(ByteSource& source, DibImage& image, int& bitCount, const PictureMessageCallback& messages,
                      const PictureLimits& limits) {
  PngRead read;
  read.source = &source;
  read.messages = &messages;
  read.limits = limits;
  PngReadGuard guard{read};
  read.png = png_create_read_struct(PNG_LIBPNG_VER_STRING, &read, PngError, PngWarning);
  if (read.png != nullptr) read.info = png_create_info_struct(read.png);
  if (read.png == nullptr || read.info == nullptr) {
    ReportFatal(read.messages, "Not enough memory for the picture");
    return PngReadStatus::PngFailed;
  }
  if (!Decode(read)) return read.tooLarge ? PngReadStatus::PngTooLarge : PngReadStatus::PngFailed;
  image = std::move(read.image);
  bitCount = read.bitCount;
  return PngReadStatus::PngOk;
}

}  // namespace

bool IsPngSignature(std::span<const std::uint8_t> bytes) {
  return bytes.size() >= 8 && png_sig_cmp(bytes.data(), 0, 8) == 0;
}

bool ReadPngFile(const std::filesystem::path& path, DibImage& image, int& bitCount,
                 const PictureMessageCallback& messages, const PictureLimits& limits) {
  UniqueFile file = OpenFile(path, "rb");
  if (!file) {
    ReportFatal(&messages, "The file cannot be opened");
    return false;
  }
  FileByteSource source(file.get());
  return ReadPng(source, image, bitCount, messages, limits) == PngReadStatus::PngOk;
}

bool ReadPngBytes(std::span<const std::uint8_t> bytes, DibImage& image, int& bitCount,
                  const PictureMessageCallback& messages, const PictureLimits& limits) {
  MemoryByteSource source(bytes);
  return ReadPng(source, image, bitCount, messages, limits) == PngReadStatus::PngOk;
}

PngReadStatus ReadPngSource(ByteSource& source, DibImage& image, int& bitCount,
                            const PictureMessageCallback& messages, const PictureLimits& limits) {
  return ReadPng(source, image, bitCount, messages, limits);
}

}  // namespace qr2d::engine
