// SPDX-License-Identifier: Apache-2.0
#include "image/symbol_bitmap.h"

#include <algorithm>
#include <cstdio>
#include <new>
#include <system_error>

#include "image/atomic_write.h"
#include "image/png_writer.h"

namespace qr2d::engine {

namespace {

// Turns a symbol's module matrix into the bytes of a BMP, PNG or SVG picture and, as a separate
// step, writes finished bytes to disk. The builders check their arguments first, because the
// helpers index and divide without checks of their own. They then fill a local buffer and move it
// to the caller only when complete, so a failure leaves the caller's value alone. BMP and PNG take
// their pixels from the same PixelAt and so show the same picture, while SVG works in whole
// modules and has no pixel size.
constexpr int kFileHeaderBytes = 14;
constexpr int kInfoHeaderBytes = 40;
constexpr std::uint8_t kWhite = 255;
constexpr std::uint8_t kBlack = 0;

// Size 21 passes since (21 - 17) % 4 is 0, while 22 leaves 1 and is refused. The range test comes
// first, so a negative size never reaches the cast. A matrix longer than size x size is accepted
// and its tail ignored.
bool ValidSymbol(std::span<const std::uint8_t> matrix, int size) {
  return size >= 21 && size <= 177 && (size - 17) % 4 == 0 &&
         matrix.size() >= static_cast<std::size_t>(size) * size;
}

bool ValidModuleSize(int moduleSize) { return moduleSize >= kMinModuleSize && moduleSize <= kMaxModuleSize; }

bool ValidMargin(int margin) { return margin >= kMinMarginModules && margin <= kMaxMarginModules; }

// Low byte first whatever the host's byte order, as BMP requires; bits above the 16th are dropped.
void Put16(std::uint8_t* p, std::uint32_t v) {
  p[0] = static_cast<std::uint8_t>(v);
  p[1] = static_cast<std::uint8_t>(v >> 8);
}

void Put32(std::uint8_t* p, std::uint32_t v) {
  for (int i = 0; i < 4; ++i) p[i] = static_cast<std::uint8_t>(v >> (8 * i));
}

// Pixels per side including the margin.
int PictureSide(int size, int moduleSize, int margin) { return (size + 2 * margin) * moduleSize; }

// Grey value (0 black, 255 white) of the picture pixel (x, y), y from the top.
std::uint8_t PixelAt(std::span<const std::uint8_t> matrix, int size, int moduleSize, int margin, int x, int y) {
  // With moduleSize 4 and margin 2, x = 7 gives 1 - 2 = -1, still margin, and x = 8 gives 0, the
  // first module column.
  const int c = x / moduleSize - margin;
  const int r = y / moduleSize - margin;
  // Must precede the lookup: margin pixels have indices outside the matrix.
  if (r < 0 || r >= size || c < 0 || c >= size) return kWhite;
  return matrix[r * size + c] != 0 ? kBlack : kWhite;
}

// The file header, then the info header of a 24-bit bottom-up bitmap.
void StoreBitmapHeaders(std::uint8_t* p, int side, std::uint32_t imageBytes) {
  p[0] = 'B';
  p[1] = 'M';
  Put32(p + 2, kFileHeaderBytes + kInfoHeaderBytes + imageBytes);
  Put16(p + 6, 0);
  Put16(p + 8, 0);
  // Offset of the first pixel row: 14 + 40 = 54.
  Put32(p + 10, kFileHeaderBytes + kInfoHeaderBytes);
  std::uint8_t* h = p + kFileHeaderBytes;
  Put32(h + 0, kInfoHeaderBytes);
  Put32(h + 4, static_cast<std::uint32_t>(side));
  // A positive height declares the rows bottom-up, the order in which BuildSymbolBitmap stores
  // them.
  Put32(h + 8, static_cast<std::uint32_t>(side));
  Put16(h + 12, 1);   // planes
  Put16(h + 14, 24);  // bits per pixel
  Put32(h + 16, 0);   // uncompressed
  // The 16 header bytes after this field are not written here, so the buffer must arrive
  // zero-filled.
  Put32(h + 20, imageBytes);
  // Resolutions and colour counts stay 0.
}

bool EncodePng(std::span<const std::uint8_t> matrix, int size, int moduleSize, int margin,
               std::vector<std::uint8_t>& out) {
  const int side = PictureSide(size, moduleSize, margin);
  // Rows are asked for top first, which is PixelAt's own direction, so y needs no flipping as it
  // does for BMP.
  return EncodePngRows(side, side, PngColour::Grey, -1, [&](int y, std::span<std::uint8_t> row) {
    for (int x = 0; x < side; ++x) row[x] = PixelAt(matrix, size, moduleSize, margin, x, y);
  }, out);
}

}  // namespace

SymbolImageStatus BuildSymbolBitmap(std::span<const std::uint8_t> matrix, int size, int moduleSize,
                                    std::vector<std::uint8_t>& file, int margin) {
  if (!ValidSymbol(matrix, size)) return SymbolImageStatus::BadSymbol;
  if (!ValidModuleSize(moduleSize)) return SymbolImageStatus::BadModuleSize;
  if (!ValidMargin(margin)) return SymbolImageStatus::BadMargin;
  const int side = PictureSide(size, moduleSize, margin);
  // Rounds the 3 x side bytes of a row up to a multiple of four: side 25 has 75 bytes of pixels,
  // and (600 + 31) / 32 = 19 words make 76.
  const std::size_t stride = static_cast<std::size_t>((24 * side + 31) / 32) * 4;
  const std::size_t imageBytes = stride * side;
  std::vector<std::uint8_t> out;
  try {
    // The zeros also serve as row padding and as the header fields left unset.
    out.assign(kFileHeaderBytes + kInfoHeaderBytes + imageBytes, 0);
  } catch (const std::bad_alloc&) {
    return SymbolImageStatus::NoMemory;
  }
  // The cast loses nothing: the largest side is (177 + 40) x 10 = 2170 pixels, about 14 MB.
  StoreBitmapHeaders(out.data(), side, static_cast<std::uint32_t>(imageBytes));
  // File row i is picture row side - 1 - i: the bottom row comes first.
  for (int i = 0; i < side; ++i) {
    std::uint8_t* row = out.data() + kFileHeaderBytes + kInfoHeaderBytes + i * stride;
    for (int x = 0; x < side; ++x) std::fill_n(row + 3 * x, 3, PixelAt(matrix, size, moduleSize, margin, x, side - 1 - i));
  }
  file = std::move(out);
  return SymbolImageStatus::Ok;
}

SymbolImageStatus BuildSymbolPng(std::span<const std::uint8_t> matrix, int size, int moduleSize,
                                 std::vector<std::uint8_t>& file, int margin) {
  if (!ValidSymbol(matrix, size)) return SymbolImageStatus::BadSymbol;
  if (!ValidModuleSize(moduleSize)) return SymbolImageStatus::BadModuleSize;
  if (!ValidMargin(margin)) return SymbolImageStatus::BadMargin;
  std::vector<std::uint8_t> out;
  try {
    // Only a starting capacity; the encoder's output may grow past it.
    out.reserve(4096);
  } catch (const std::bad_alloc&) {
    return SymbolImageStatus::NoMemory;
  }
  // Any encoder failure is reported as NoMemory; the part already written stays in the local
  // buffer and is discarded.
  if (!EncodePng(matrix, size, moduleSize, margin, out)) return SymbolImageStatus::NoMemory;
  file = std::move(out);
  return SymbolImageStatus::Ok;
}

SymbolImageStatus BuildSymbolSvg(std::span<const std::uint8_t> matrix, int size, std::string& svg, int margin) {
  if (!ValidSymbol(matrix, size)) return SymbolImageStatus::BadSymbol;
  if (!ValidMargin(margin)) return SymbolImageStatus::BadMargin;
  // In modules, not pixels, hence no module size to check.
  const int side = size + 2 * margin;
  try {
    std::string out;
    out += "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n";
    char header[160];
    std::snprintf(header, sizeof header,
                  "<svg xmlns=\"http://www.w3.org/2000/svg\" version=\"1.1\" viewBox=\"0 0 %d %d\" "
                  "shape-rendering=\"crispEdges\">\n",
                  side, side);
    out += header;
    out += "<rect width=\"100%\" height=\"100%\" fill=\"#FFFFFF\"/>\n<path fill=\"#000000\" d=\"";
    // One rectangle per horizontal run of dark modules.
    for (int r = 0; r < size; ++r)
      for (int c = 0; c < size;) {
        if (matrix[r * size + c] == 0) {
          ++c;
          continue;
        }
        int run = 0;
        while (c + run < size && matrix[r * size + c + run] != 0) ++run;
        char rect[64];
        // A run of 7 at the top left with margin 2 gives M2,2h7v1h-7z: right 7, down 1, back 7,
        // close.
        std::snprintf(rect, sizeof rect, "M%d,%dh%dv1h-%dz", c + margin, r + margin, run, run);
        out += rect;
        // The run is at least 1 here, so the loop always advances.
        c += run;
      }
    out += "\"/>\n</svg>\n";
    svg = std::move(out);
  } catch (const std::bad_alloc&) {
    return SymbolImageStatus::NoMemory;
  }
  return SymbolImageStatus::Ok;
}

SymbolImageStatus WriteImageFile(const std::filesystem::path& path, std::span<const std::uint8_t> bytes) {
  return WriteFileAtomically(path, bytes) ? SymbolImageStatus::Ok : SymbolImageStatus::WriteFailed;
}

}  // namespace qr2d::engine
