// SPDX-License-Identifier: Apache-2.0
#include "image/bmp_file.h"

#include <array>
#include <cstring>
#include <limits>
#include <new>

#include "image/bitmap_header.h"
#include "image/byte_source.h"
#include "image/file_handle.h"
#include "image/picture_limits.h"
#include "image/pixel_convert.h"

namespace qr2d::engine {

namespace {

struct StatusText {
  BmpReadStatus status;
  const char* text;
};

// Plain words for a person who chose the file.
constexpr StatusText kStatusTexts[] = {
    {BmpReadStatus::BmpOk, ""},
    {BmpReadStatus::BmpOpenFailed, "The file cannot be opened"},
    {BmpReadStatus::BmpHeaderReadFailed, "The picture file is cut short"},
    {BmpReadStatus::BmpNotBitmap, "This file is not a picture (or is damaged)"},
    {BmpReadStatus::BmpBadSize, "The picture file is damaged: its size is not valid"},
    {BmpReadStatus::BmpDataReadFailed, "The picture file ends before its last pixels"},
    {BmpReadStatus::BmpUnsupportedDepth, "This kind of BMP picture is not supported"},
    {BmpReadStatus::BmpNoMemory, "There is not enough memory for this picture"},
};

constexpr std::uint64_t kHeadersSize = kBitmapFileHeaderSize + kBitmapInfoHeaderSize;  // 54

// biCompression values read here.
constexpr std::uint32_t kBmpRgb = 0;
constexpr std::uint32_t kBmpBitFields = 3;
constexpr std::uint32_t kBmpAlphaBitFields = 6;

// Length in bytes of one file row of `width` pixels at `bits` per pixel.
std::uint64_t FileRowLength(std::uint64_t width, std::uint64_t bits) { return (width * bits + 31) / 32 * 4; }

// The file's pixel offset, unless it points into the headers or colour table;
// then the pixels are taken to follow them directly.
std::uint64_t PixelArrayOffset(std::uint32_t offsetField, std::uint64_t minimum) {
  return offsetField >= minimum ? offsetField : minimum;
}

// True when the source has at least `end` bytes; checked before allocating.
bool HasBytesUpTo(ByteSource& source, std::uint64_t end) {
  if (end == 0) return true;
  std::uint8_t last;
  return source.ReadAt(end - 1, std::span(&last, 1)) == 1;
}

// The plain 40-byte header of the DibImage read from a file with header `file`.
BITMAPINFOHEADER DibHeaderFor(const BITMAPINFOHEADER& file) {
  BITMAPINFOHEADER h;
  h.biSize = kBitmapInfoHeaderSize;
  h.biWidth = file.biWidth;
  h.biHeight = file.biHeight;
  h.biPlanes = 1;
  h.biBitCount = 24;
  h.biCompression = 0;
  h.biSizeImage = static_cast<std::uint32_t>(3ull * static_cast<std::uint64_t>(file.biWidth) *
                                             static_cast<std::uint64_t>(file.biHeight));
  h.biXPelsPerMeter = file.biXPelsPerMeter;
  h.biYPelsPerMeter = file.biYPelsPerMeter;
  return h;  // no colour table follows a DibImage header
}

struct BmpLayout {
  BITMAPINFOHEADER info;
  std::uint32_t pixelOffsetField = 0;
  std::uint64_t width = 0, height = 0, bits = 0, rowLength = 0;
  std::uint64_t headersEnd = 0;  // file header + info header of whatever length
  bool topDown = false;          // a negative height: the file's first row is the top one

  // Where the file row of DibImage row y (0 the bottom) starts, pixels at `at`.
  std::uint64_t RowAt(std::uint64_t at, std::uint64_t y) const {
    return at + (topDown ? height - 1 - y : y) * rowLength;
  }
};

BmpReadStatus AllocateImage(const BmpLayout& layout, DibImage& out, std::vector<std::uint8_t>& row) {
  if (!CreateDibImage(out, layout.info.biWidth, layout.info.biHeight)) return BmpReadStatus::BmpNoMemory;
  try {
    row.resize(layout.rowLength);
  } catch (const std::bad_alloc&) {
    return BmpReadStatus::BmpNoMemory;
  }
  StoreBitmapInfoHeader(DibHeaderFor(layout.info), out.block);
  return BmpReadStatus::BmpOk;
}

// 24-bit rows: copy the pixels, drop the row padding.
BmpReadStatus Read24BitPixels(ByteSource& source, const BmpLayout& layout, DibImage& out) {
  const std::uint64_t at = PixelArrayOffset(layout.pixelOffsetField, layout.headersEnd);
  if (!HasBytesUpTo(source, at + layout.height * layout.rowLength)) return BmpReadStatus::BmpDataReadFailed;
  std::vector<std::uint8_t> row;
  if (const auto s = AllocateImage(layout, out, row); s != BmpReadStatus::BmpOk) return s;
  const std::size_t dibRow = 3 * layout.width;
  std::uint8_t* dst = out.Pixels().data();
  for (std::uint64_t y = 0; y < layout.height; ++y, dst += dibRow) {
    if (source.ReadAt(layout.RowAt(at, y), row) != row.size()) return BmpReadStatus::BmpDataReadFailed;
    std::memcpy(dst, row.data(), dibRow);
  }
  return BmpReadStatus::BmpOk;
}

// Entries in a palette file's colour table: biClrUsed, 0 (or too many)
// meaning all 2^bits.
std::uint64_t ColourTableEntries(const BITMAPINFOHEADER& info, std::uint64_t bits) {
  const std::uint64_t all = std::uint64_t{1} << bits;
  return info.biClrUsed == 0 || info.biClrUsed > all ? all : info.biClrUsed;
}

// One file row of 1-, 4- or 8-bit pixels as one index byte a pixel.
void UnpackIndices(std::span<const std::uint8_t> row, std::uint64_t bits, std::uint64_t width,
                   std::span<std::uint8_t> indices) {
  const unsigned perByte = static_cast<unsigned>(8 / bits);
  const unsigned mask = (1u << bits) - 1;
  for (std::uint64_t x = 0; x < width; ++x) {
    const unsigned shift = static_cast<unsigned>(8 - bits * (x % perByte + 1));  // leftmost pixel in the high bits
    indices[x] = static_cast<std::uint8_t>((row[x / perByte] >> shift) & mask);
  }
}

// 1-, 4- and 8-bit rows: the indices through the colour table. Entries
// missing from a short table are black.
BmpReadStatus ReadPalettePixels(ByteSource& source, const BmpLayout& layout, DibImage& out) {
  const std::uint64_t tableBytes = 4 * ColourTableEntries(layout.info, layout.bits);
  std::array<std::uint8_t, kPaletteSize> palette{};
  if (source.ReadAt(layout.headersEnd, std::span(palette).first(tableBytes)) != tableBytes)
    return BmpReadStatus::BmpDataReadFailed;
  const std::uint64_t at = PixelArrayOffset(layout.pixelOffsetField, layout.headersEnd + tableBytes);
  if (!HasBytesUpTo(source, at + layout.height * layout.rowLength)) return BmpReadStatus::BmpDataReadFailed;
  std::vector<std::uint8_t> row, indices;
  if (const auto s = AllocateImage(layout, out, row); s != BmpReadStatus::BmpOk) return s;
  try {
    indices.resize(layout.bits == 8 ? 0 : layout.width);
  } catch (const std::bad_alloc&) {
    return BmpReadStatus::BmpNoMemory;
  }
  const std::size_t dibRow = 3 * layout.width;
  const int width = layout.info.biWidth;
  auto pixels = out.Pixels();
  for (std::uint64_t y = 0; y < layout.height; ++y) {
    if (source.ReadAt(layout.RowAt(at, y), row) != row.size()) return BmpReadStatus::BmpDataReadFailed;
    if (layout.bits != 8) UnpackIndices(row, layout.bits, layout.width, indices);
    const std::span<const std::uint8_t> src = layout.bits == 8 ? std::span<const std::uint8_t>(row) : indices;
    ExpandPalette8To24(pixels.subspan(y * dibRow, dibRow), dibRow, src, src.size(), width, 1, palette);
  }
  return BmpReadStatus::BmpOk;
}

std::uint32_t Le32(std::span<const std::uint8_t> b, std::size_t at) {
  return static_cast<std::uint32_t>(b[at]) | static_cast<std::uint32_t>(b[at + 1]) << 8 |
         static_cast<std::uint32_t>(b[at + 2]) << 16 | static_cast<std::uint32_t>(b[at + 3]) << 24;
}

// A colour channel of a 16- or 32-bit pixel: where its bits stand.
struct Channel {
  std::uint32_t mask = 0;
  int shift = 0;
  std::uint64_t top = 0;  // largest value, 0 for an absent channel

  std::uint8_t Of(std::uint32_t pixel) const {
    if (top == 0) return 0;
    return static_cast<std::uint8_t>((((pixel & mask) >> shift) * 255 + top / 2) / top);
  }
};

// False for a mask whose bits are not one run.
bool MakeChannel(std::uint32_t mask, Channel& channel) {
  channel = Channel{mask, 0, 0};
  if (mask == 0) return true;
  while (((mask >> channel.shift) & 1u) == 0) ++channel.shift;
  const std::uint64_t run = mask >> channel.shift;
  if ((run & (run + 1)) != 0) return false;
  channel.top = run;
  return true;
}

struct PixelMasks {
  Channel red, green, blue, alpha;  // no alpha mask: opaque
};

// The channel masks of a 16- or 32-bit file and where its pixels may start:
// the masks in a longer header or after a 40-byte one, or the defaults
// (5-5-5 and 8-8-8) of an uncompressed file.
BmpReadStatus ReadMasks(ByteSource& source, const BmpLayout& layout, PixelMasks& masks, std::uint64_t& pixelsFrom) {
  const BITMAPINFOHEADER& info = layout.info;
  pixelsFrom = layout.headersEnd;
  std::array<std::uint8_t, 16> raw{};  // red, green, blue, alpha
  bool hasAlpha = false;
  if (info.biCompression == kBmpRgb) {
    for (std::size_t k = 0; k < 3; ++k) {
      const std::uint32_t m = layout.bits == 16 ? 0x1Fu << (10 - 5 * k) : 0xFFu << (16 - 8 * k);
      for (std::size_t b = 0; b < 4; ++b) raw[4 * k + b] = static_cast<std::uint8_t>(m >> (8 * b));
    }
  } else {
    const bool inHeader = info.biSize >= kBitmapInfoHeaderSize + 12;
    const std::size_t count =
        info.biCompression == kBmpAlphaBitFields || info.biSize >= kBitmapInfoHeaderSize + 16 ? 16 : 12;
    if (source.ReadAt(kBitmapFileHeaderSize + kBitmapInfoHeaderSize, std::span(raw).first(count)) != count)
      return BmpReadStatus::BmpDataReadFailed;
    if (!inHeader) pixelsFrom += count;
    hasAlpha = count == 16;
  }
  if (!MakeChannel(Le32(raw, 0), masks.red) || !MakeChannel(Le32(raw, 4), masks.green) ||
      !MakeChannel(Le32(raw, 8), masks.blue) || !MakeChannel(hasAlpha ? Le32(raw, 12) : 0, masks.alpha))
    return BmpReadStatus::BmpUnsupportedDepth;
  return BmpReadStatus::BmpOk;
}

// 16- and 32-bit rows: each channel scaled to eight bits; a pixel with an
// alpha channel is put on white, as a transparent background is meant.
BmpReadStatus ReadMaskedPixels(ByteSource& source, const BmpLayout& layout, DibImage& out) {
  PixelMasks masks;
  std::uint64_t pixelsFrom = 0;
  if (const auto s = ReadMasks(source, layout, masks, pixelsFrom); s != BmpReadStatus::BmpOk) return s;
  const std::uint64_t at = PixelArrayOffset(layout.pixelOffsetField, pixelsFrom);
  if (!HasBytesUpTo(source, at + layout.height * layout.rowLength)) return BmpReadStatus::BmpDataReadFailed;
  std::vector<std::uint8_t> row;
  if (const auto s = AllocateImage(layout, out, row); s != BmpReadStatus::BmpOk) return s;
  const std::size_t bytes = layout.bits / 8;
  std::uint8_t* dst = out.Pixels().data();
  for (std::uint64_t y = 0; y < layout.height; ++y) {
    if (source.ReadAt(layout.RowAt(at, y), row) != row.size()) return BmpReadStatus::BmpDataReadFailed;
    for (std::uint64_t x = 0; x < layout.width; ++x, dst += 3) {
      std::uint32_t pixel = 0;
      for (std::size_t b = 0; b < bytes; ++b) pixel |= static_cast<std::uint32_t>(row[x * bytes + b]) << (8 * b);
      const unsigned a = masks.alpha.top == 0 ? 255 : masks.alpha.Of(pixel);
      const auto over = [a](unsigned c) { return static_cast<std::uint8_t>((c * a + 255 * (255 - a) + 127) / 255); };
      dst[0] = over(masks.blue.Of(pixel));
      dst[1] = over(masks.green.Of(pixel));
      dst[2] = over(masks.red.Of(pixel));
    }
  }
  return BmpReadStatus::BmpOk;
}

// The reader of a file of this depth and compression; null when none takes
// it (RLE, JPEG or PNG inside, masks on a depth that has none).
using PixelReader = BmpReadStatus (*)(ByteSource&, const BmpLayout&, DibImage&);
PixelReader ReaderFor(std::uint64_t bits, std::uint32_t compression) {
  switch (bits) {
    case 1:
    case 4:
    case 8: return compression == kBmpRgb ? ReadPalettePixels : nullptr;
    case 24: return compression == kBmpRgb ? Read24BitPixels : nullptr;
    case 16:
    case 32:
      return compression == kBmpRgb || compression == kBmpBitFields || compression == kBmpAlphaBitFields
                 ? ReadMaskedPixels
                 : nullptr;
    default: return nullptr;
  }
}

BmpReadStatus ReadBmp(ByteSource& source, DibImage& image, int& bitCount, const PictureLimits& limits = {}) {
  std::array<std::uint8_t, kBitmapFileHeaderSize> fileHeader;
  if (source.ReadAt(0, fileHeader) != fileHeader.size()) return BmpReadStatus::BmpHeaderReadFailed;
  if ((fileHeader[0] | fileHeader[1] << 8) != kBitmapFileType) return BmpReadStatus::BmpNotBitmap;
  std::array<std::uint8_t, kBitmapInfoHeaderSize> infoHeader;
  if (source.ReadAt(kBitmapFileHeaderSize, infoHeader) != infoHeader.size())
    return BmpReadStatus::BmpHeaderReadFailed;

  BmpLayout layout;
  layout.info = ParseBitmapInfoHeader(infoHeader);
  const BITMAPINFOHEADER& info = layout.info;
  // Shorter headers (OS/2) lay their fields out differently.
  if (info.biSize < kBitmapInfoHeaderSize) return BmpReadStatus::BmpUnsupportedDepth;

  // Refuses empty pictures, and any beyond the limits, before anything is
  // allocated; 64-bit, so nothing overflows. A negative height is a top-down
  // file of that many rows.
  layout.topDown = info.biHeight < 0;
  const std::int64_t w = info.biWidth, bits = info.biBitCount;
  const std::int64_t h = layout.topDown ? -static_cast<std::int64_t>(info.biHeight) : info.biHeight;
  if (!PictureSizeAllowed(w, h, limits) || w * bits * h / 8 <= 0) return BmpReadStatus::BmpBadSize;
  layout.info.biHeight = static_cast<std::int32_t>(h);  // the DibImage is bottom-up whatever the file

  layout.pixelOffsetField = Le32(fileHeader, 10);
  layout.width = static_cast<std::uint64_t>(w);
  layout.height = static_cast<std::uint64_t>(h);
  layout.bits = static_cast<std::uint64_t>(bits);
  layout.rowLength = FileRowLength(layout.width, layout.bits);
  layout.headersEnd = kBitmapFileHeaderSize + static_cast<std::uint64_t>(info.biSize);

  DibImage out;
  BmpReadStatus status;
  if (const PixelReader reader = ReaderFor(layout.bits, info.biCompression)) {
    status = reader(source, layout, out);
  } else {
    // Refused, but a truncated file reports its short data first.
    const std::uint64_t at = PixelArrayOffset(layout.pixelOffsetField, layout.headersEnd);
    const std::uint64_t need = static_cast<std::uint64_t>(w * bits * h / 8);
    status = HasBytesUpTo(source, at + need) ? BmpReadStatus::BmpUnsupportedDepth : BmpReadStatus::BmpDataReadFailed;
  }
  if (status != BmpReadStatus::BmpOk) return status;
  image = std::move(out);
  bitCount = static_cast<int>(bits);
  return BmpReadStatus::BmpOk;
}

// Checks that image is a whole 24-bit DibImage that fits a BMP file and gives
// its file row length.
bool WritableLayout(const DibImage& image, std::uint64_t& rowLength, std::uint64_t& fileSize) {
  if (image.Empty() || image.BitCount() != 24 || image.Width() < 0 || image.Height() < 0) return false;
  const std::uint64_t w = static_cast<std::uint64_t>(image.Width());
  const std::uint64_t h = static_cast<std::uint64_t>(image.Height());
  if (image.Pixels().size() < 3 * w * h) return false;
  rowLength = FileRowLength(w, 24);
  fileSize = kHeadersSize + rowLength * h;
  return fileSize <= std::numeric_limits<std::uint32_t>::max();
}

// Produces the BMP file of image through write(pointer, count) -> bool.
template <class Write>
bool EmitBmp(const DibImage& image, std::uint64_t rowLength, std::uint64_t fileSize, Write&& write) {
  const std::uint64_t w = static_cast<std::uint64_t>(image.Width());
  const std::uint64_t h = static_cast<std::uint64_t>(image.Height());
  BITMAPINFOHEADER info = ParseBitmapInfoHeader(image.block);
  info.biSize = kBitmapInfoHeaderSize;
  info.biBitCount = 24;
  info.biCompression = 0;
  info.biSizeImage = static_cast<std::uint32_t>(rowLength * h);
  std::array<std::uint8_t, kHeadersSize> headers{};
  StoreBitmapFileHeader(static_cast<std::uint32_t>(fileSize), kHeadersSize, headers);
  StoreBitmapInfoHeader(info, std::span(headers).subspan(kBitmapFileHeaderSize));
  if (!write(headers.data(), headers.size())) return false;

  const std::size_t dibRow = 3 * w;
  const std::uint8_t* src = image.Pixels().data();
  if (dibRow == rowLength) return write(src, dibRow * h);  // already padded to 4 bytes
  std::vector<std::uint8_t> row(rowLength, 0);
  for (std::uint64_t y = 0; y < h; ++y, src += dibRow) {
    std::memcpy(row.data(), src, dibRow);
    if (!write(row.data(), row.size())) return false;
  }
  return true;
}

}  // namespace

const char* BmpReadStatusText(BmpReadStatus status) {
  for (const auto& entry : kStatusTexts)
    if (entry.status == status) return entry.text;
  return "";
}

BmpReadStatus ReadBmpFile(const std::filesystem::path& path, DibImage& image, int& bitCount) {
  UniqueFile file = OpenFile(path, "rb");
  if (!file) return BmpReadStatus::BmpOpenFailed;
  FileByteSource source(file.get());
  return ReadBmp(source, image, bitCount);
}

BmpReadStatus ReadBmpBytes(std::span<const std::uint8_t> bytes, DibImage& image, int& bitCount) {
  MemoryByteSource source(bytes);
  return ReadBmp(source, image, bitCount);
}

BmpReadStatus ReadBmpSource(ByteSource& source, DibImage& image, int& bitCount, const PictureLimits& limits) {
  return ReadBmp(source, image, bitCount, limits);
}

bool WriteBmpFile(const std::filesystem::path& path, const DibImage& image) {
  std::uint64_t rowLength = 0, fileSize = 0;
  if (!WritableLayout(image, rowLength, fileSize)) return false;
  UniqueFile file = OpenFile(path, "wb");
  if (!file) return false;
  std::FILE* raw = file.get();
  bool written;
  try {
    written = EmitBmp(image, rowLength, fileSize,
                      [raw](const std::uint8_t* p, std::size_t n) { return std::fwrite(p, 1, n, raw) == n; });
  } catch (const std::bad_alloc&) {
    written = false;
  }
  return CloseWrittenFile(std::move(file)) && written;
}

bool WriteBmpBytes(const DibImage& image, std::vector<std::uint8_t>& out) {
  std::uint64_t rowLength = 0, fileSize = 0;
  if (!WritableLayout(image, rowLength, fileSize)) return false;
  try {
    std::vector<std::uint8_t> bytes;
    bytes.reserve(fileSize);
    EmitBmp(image, rowLength, fileSize, [&bytes](const std::uint8_t* p, std::size_t n) {
      bytes.insert(bytes.end(), p, p + n);
      return true;
    });
    out = std::move(bytes);
  } catch (const std::bad_alloc&) {
    return false;
  }
  return true;
}

}  // namespace qr2d::engine
