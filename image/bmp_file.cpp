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

namespace {

struct StatusText {
  BmpReadStatus status;
  const char* text;
};

// The dialog's words, exactly as the user has always seen them.
constexpr StatusText kStatusTexts[] = {
    {BmpReadStatus::BmpOk, ""},
    {BmpReadStatus::BmpOpenFailed, " Can Not Open File"},
    {BmpReadStatus::BmpHeaderReadFailed, " Read File Failed !"},
    {BmpReadStatus::BmpNotBitmap, " Unknow File Format "},
    {BmpReadStatus::BmpBadSize, " Invalid Image data !"},
    {BmpReadStatus::BmpDataReadFailed, "Read File Failed"},
    {BmpReadStatus::BmpUnsupportedDepth, " No Support this Format Yet!"},
    {BmpReadStatus::BmpNoMemory, " Not Enough Memory !"},
};

constexpr std::uint64_t kHeadersSize = kBitmapFileHeaderSize + kBitmapInfoHeaderSize;  // 54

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
  std::uint64_t width = 0, height = 0, rowLength = 0;
  std::uint64_t headersEnd = 0;  // file header + info header of whatever length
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
    if (source.ReadAt(at + y * layout.rowLength, row) != row.size()) return BmpReadStatus::BmpDataReadFailed;
    std::memcpy(dst, row.data(), dibRow);
  }
  return BmpReadStatus::BmpOk;
}

// Entries in an 8-bit file's colour table: biClrUsed, 0 meaning all 256.
std::uint64_t ColourTableEntries(const BITMAPINFOHEADER& info) {
  return info.biClrUsed == 0 || info.biClrUsed > 256 ? 256 : info.biClrUsed;
}

// 8-bit rows: expand the indices through the colour table. Entries missing
// from a short table are black.
BmpReadStatus Read8BitPixels(ByteSource& source, const BmpLayout& layout, DibImage& out) {
  const std::uint64_t tableBytes = 4 * ColourTableEntries(layout.info);
  std::array<std::uint8_t, kPaletteSize> palette{};
  if (source.ReadAt(layout.headersEnd, std::span(palette).first(tableBytes)) != tableBytes)
    return BmpReadStatus::BmpDataReadFailed;
  const std::uint64_t at = PixelArrayOffset(layout.pixelOffsetField, layout.headersEnd + tableBytes);
  if (!HasBytesUpTo(source, at + layout.height * layout.rowLength)) return BmpReadStatus::BmpDataReadFailed;
  std::vector<std::uint8_t> row;
  if (const auto s = AllocateImage(layout, out, row); s != BmpReadStatus::BmpOk) return s;
  const std::size_t dibRow = 3 * layout.width;
  const int width = layout.info.biWidth;
  auto pixels = out.Pixels();
  for (std::uint64_t y = 0; y < layout.height; ++y) {
    if (source.ReadAt(at + y * layout.rowLength, row) != row.size()) return BmpReadStatus::BmpDataReadFailed;
    ExpandPalette8To24(pixels.subspan(y * dibRow, dibRow), dibRow, row, row.size(), width, 1, palette);
  }
  return BmpReadStatus::BmpOk;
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

  // Refuses empty and top-down pictures, and any beyond the limits, before
  // anything is allocated; 64-bit, so nothing overflows.
  const std::int64_t w = info.biWidth, h = info.biHeight, bits = info.biBitCount;
  if (!PictureSizeAllowed(w, h, limits) || w * bits * h / 8 <= 0) return BmpReadStatus::BmpBadSize;

  layout.pixelOffsetField = static_cast<std::uint32_t>(fileHeader[10] | fileHeader[11] << 8 | fileHeader[12] << 16) |
                            static_cast<std::uint32_t>(fileHeader[13]) << 24;
  layout.width = static_cast<std::uint64_t>(w);
  layout.height = static_cast<std::uint64_t>(h);
  layout.rowLength = FileRowLength(layout.width, static_cast<std::uint64_t>(bits));
  layout.headersEnd = kBitmapFileHeaderSize + static_cast<std::uint64_t>(info.biSize);

  DibImage out;
  BmpReadStatus status;
  if (bits == 24 || bits == 8) {
    if (info.biCompression != 0) return BmpReadStatus::BmpUnsupportedDepth;  // RLE, bit fields
    status = bits == 24 ? Read24BitPixels(source, layout, out) : Read8BitPixels(source, layout, out);
  } else {
    // Other depths are refused, but a truncated file reports its short data first.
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
