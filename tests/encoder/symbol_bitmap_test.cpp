// SPDX-License-Identifier: Apache-2.0
// The saved symbol pictures: BMP headers, sizes and pixels, PNG and SVG.
#include "image/symbol_bitmap.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <regex>
#include <string>
#include <tuple>
#include <utility>
#include <vector>

#include "engine/encoder.h"
#include "image/bmp_file.h"
#include "image/png_file.h"

using namespace qr2d::engine;

namespace {

using Bytes = std::vector<std::uint8_t>;

std::uint32_t Le32(const Bytes& b, std::size_t at) {
  // The bytes are promoted to int, so the top one is made unsigned before its shift; a value of
  // 0x80 or more would otherwise reach the sign bit.
  return b[at] | b[at + 1] << 8 | b[at + 2] << 16 | static_cast<std::uint32_t>(b[at + 3]) << 24;
}
std::uint16_t Le16(const Bytes& b, std::size_t at) { return static_cast<std::uint16_t>(b[at] | b[at + 1] << 8); }

// A symbol of the given version whose only dark module is (row, col).
Bytes OneDarkModule(int version, int row, int col) {
  const int n = QrSymbolSize(version);
  Bytes m(n * n, 0);
  m[row * n + col] = 1;
  return m;
}

TEST(SavedBitmap, HeadersAndSizes) {
  struct Case {
    int size;
    int moduleSize;
    std::uint32_t side;
    std::uint32_t stride;
  };
  // The side is (size + 4) x moduleSize, for two margin modules at each edge. A row is 3 bytes a
  // pixel rounded up to a multiple of 4: 25 pixels take 75 bytes, stored as 76, and 1810 take
  // 5430, stored as 5432.
  for (const Case c : {Case{21, 4, 100, 300}, Case{21, 1, 25, 76}, Case{25, 3, 87, 264}, Case{177, 10, 1810, 5432},
                       Case{177, 1, 181, 544}}) {
    Bytes file;
    ASSERT_EQ(BuildSymbolBitmap(Bytes(c.size * c.size, 1), c.size, c.moduleSize, file), SymbolImageStatus::Ok);
    const std::uint32_t image = c.stride * c.side;
    // The pixels follow a 14-byte file header and a 40-byte info header, which is also why the
    // pixel offset at byte 10 is 54.
    ASSERT_EQ(file.size(), 54 + image) << c.size << "/" << c.moduleSize;
    EXPECT_EQ(file[0], 'B');
    EXPECT_EQ(file[1], 'M');
    EXPECT_EQ(Le32(file, 2), 54 + image);
    EXPECT_EQ(Le32(file, 6), 0u);
    EXPECT_EQ(Le32(file, 10), 54u);
    EXPECT_EQ(Le32(file, 14), 40u);
    EXPECT_EQ(Le32(file, 18), c.side);
    // The height is positive, which in a BMP means that the rows are stored bottom-up; the pixel
    // tests below rely on it.
    EXPECT_EQ(Le32(file, 22), c.side);
    EXPECT_EQ(Le16(file, 26), 1);
    EXPECT_EQ(Le16(file, 28), 24);
    EXPECT_EQ(Le32(file, 30), 0u);
    EXPECT_EQ(Le32(file, 34), image);
    // The rest of the info header, the resolution and palette counts, stays zero.
    for (int at = 38; at < 54; ++at) EXPECT_EQ(file[at], 0) << at;
  }
}

TEST(SavedBitmap, MarginAndModulePlacement) {
  // Module (0, 20) of a version-1 symbol at 4 pixels: x 88..91, picture rows
  // 8..11 from the top, that is file rows 88..91 (bottom-up).
  Bytes file;
  ASSERT_EQ(BuildSymbolBitmap(OneDarkModule(1, 0, 20), 21, 4, file), SymbolImageStatus::Ok);
  // Reads the first of a pixel's three bytes; 300 is the row length for 100 pixels, which needs no
  // padding.
  const auto pixel = [&](int x, int fileRow) { return file[54 + fileRow * 300 + 3 * x]; };
  int dark = 0;
  for (int row = 0; row < 100; ++row)
    for (int x = 0; x < 100; ++x) {
      const bool inside = x >= 88 && x <= 91 && row >= 88 && row <= 91;
      EXPECT_EQ(pixel(x, row), inside ? 0 : 255) << x << "," << row;
      dark += pixel(x, row) == 0;
    }
  EXPECT_EQ(dark, 16);
  // Every byte of a dark pixel is 0, every byte of a light one 255; padding is 0.
  Bytes small;
  ASSERT_EQ(BuildSymbolBitmap(OneDarkModule(1, 20, 0), 21, 1, small), SymbolImageStatus::Ok);
  // Module (20, 0) with the margin of 2 is picture row 22, which is file row 24 - 22 = 2, at x 2.
  // The pixel to its right is light, and byte 75 of a row is its one padding byte.
  EXPECT_EQ(small[54 + 2 * 76 + 3 * 2 + 0], 0);
  EXPECT_EQ(small[54 + 2 * 76 + 3 * 2 + 2], 0);
  EXPECT_EQ(small[54 + 2 * 76 + 3 * 3 + 1], 255);
  EXPECT_EQ(small[54 + 75], 0);
}

// The dialog's layout is the default: a margin of two modules, (N + 4) x t
// pixels a side, byte for byte what the margin of 2 asked for gives.
TEST(SavedBitmap, TheDialogsLayoutIsTheDefault) {
  EXPECT_EQ(kSymbolMarginModules, 2);
  const Bytes m = OneDarkModule(2, 3, 7);
  for (int moduleSize : {1, 4, 10}) {
    Bytes byDefault;
    Bytes asked;
    ASSERT_EQ(BuildSymbolBitmap(m, 25, moduleSize, byDefault), SymbolImageStatus::Ok);
    ASSERT_EQ(BuildSymbolBitmap(m, 25, moduleSize, asked, 2), SymbolImageStatus::Ok);
    EXPECT_EQ(byDefault, asked) << moduleSize;
    EXPECT_EQ(Le32(byDefault, 18), static_cast<std::uint32_t>(29 * moduleSize));
  }
}

// Side (size + 2 x margin) x moduleSize for margins 0, 4 (qr2d encode's
// default) and 20, the largest.
TEST(SavedBitmap, MarginSetsTheSide) {
  struct Case {
    int size;
    int moduleSize;
    int margin;
    std::uint32_t side;
    std::uint32_t stride;
  };
  // Margin 4 at 4 pixels gives (21 + 8) x 4 = 116 and rows of 348 bytes. The 1-pixel cases need
  // padding: 21 pixels take 63 bytes, stored as 64.
  for (const Case c : {Case{21, 4, 0, 84, 252}, Case{21, 4, 4, 116, 348}, Case{21, 4, 20, 244, 732},
                       Case{21, 1, 0, 21, 64}, Case{21, 1, 4, 29, 88}, Case{21, 1, 20, 61, 184},
                       Case{177, 10, 0, 1770, 5312}, Case{177, 10, 4, 1850, 5552}, Case{177, 10, 20, 2170, 6512}}) {
    Bytes file;
    ASSERT_EQ(BuildSymbolBitmap(Bytes(c.size * c.size, 1), c.size, c.moduleSize, file, c.margin),
              SymbolImageStatus::Ok);
    const std::string what = std::to_string(c.size) + "/" + std::to_string(c.moduleSize) + "/" + std::to_string(c.margin);
    ASSERT_EQ(file.size(), 54 + c.stride * c.side) << what;
    EXPECT_EQ(Le32(file, 2), 54 + c.stride * c.side) << what;
    EXPECT_EQ(Le32(file, 18), c.side) << what;
    EXPECT_EQ(Le32(file, 22), c.side) << what;
    EXPECT_EQ(Le32(file, 34), c.stride * c.side) << what;
  }
}

// Module (0, 20) of a version-1 symbol at 3 pixels sits margin modules in
// from the left and the top; nothing else is dark.
TEST(SavedBitmap, MarginPlacesTheModules) {
  for (const int margin : {0, 4, 20}) {
    Bytes file;
    ASSERT_EQ(BuildSymbolBitmap(OneDarkModule(1, 0, 20), 21, 3, file, margin), SymbolImageStatus::Ok);
    const int side = (21 + 2 * margin) * 3;
    // Rounds the row's bits up to whole 32-bit words: a side of 63 has 1512 bits, which is 48
    // words or 192 bytes.
    const int stride = (24 * side + 31) / 32 * 4;
    const int left = (margin + 20) * 3;
    const int top = margin * 3;
    int dark = 0;
    for (int y = 0; y < side; ++y)
      for (int x = 0; x < side; ++x) {
        // y counts from the top of the picture, so the row is flipped to find it in the bottom-up
        // file.
        const std::uint8_t v = file[54 + (side - 1 - y) * stride + 3 * x];
        const bool inside = x >= left && x < left + 3 && y >= top && y < top + 3;
        // Reports just the pixels that differ, which keeps the output short when a whole block is
        // misplaced.
        if (inside != (v == 0)) ADD_FAILURE() << "margin " << margin << " pixel " << x << "," << y;
        dark += v == 0;
      }
    EXPECT_EQ(dark, 9) << margin;
  }
}

TEST(SavedBitmap, RefusesAMarginOutOfRange) {
  // A marker: a refused call must leave the caller's buffer, and the SVG string below, as they
  // were. Margins from 0 to 20 are accepted, so -1 and 21 are the nearest values outside.
  Bytes file = {9};
  EXPECT_EQ(BuildSymbolBitmap(Bytes(441), 21, 4, file, -1), SymbolImageStatus::BadMargin);
  EXPECT_EQ(BuildSymbolBitmap(Bytes(441), 21, 4, file, 21), SymbolImageStatus::BadMargin);
  EXPECT_EQ(BuildSymbolPng(Bytes(441), 21, 4, file, -1), SymbolImageStatus::BadMargin);
  EXPECT_EQ(BuildSymbolPng(Bytes(441), 21, 4, file, 21), SymbolImageStatus::BadMargin);
  EXPECT_EQ(file, Bytes{9});
  std::string svg = "keep";
  EXPECT_EQ(BuildSymbolSvg(Bytes(441), 21, svg, -1), SymbolImageStatus::BadMargin);
  EXPECT_EQ(BuildSymbolSvg(Bytes(441), 21, svg, 21), SymbolImageStatus::BadMargin);
  EXPECT_EQ(svg, "keep");
}

TEST(SavedBitmap, RefusesWhatItCannotDraw) {
  Bytes file = {9};
  // Module sizes run from 1 to 10. A symbol side must be 17 + 4 x version, up to 177 for version
  // 40: 22 fits no version, 181 would be version 41, and 440 modules are one short of 21 x 21.
  EXPECT_EQ(BuildSymbolBitmap(Bytes(441), 21, 0, file), SymbolImageStatus::BadModuleSize);
  EXPECT_EQ(BuildSymbolBitmap(Bytes(441), 21, 11, file), SymbolImageStatus::BadModuleSize);
  EXPECT_EQ(BuildSymbolBitmap(Bytes(440), 21, 4, file), SymbolImageStatus::BadSymbol);
  EXPECT_EQ(BuildSymbolBitmap(Bytes(22 * 22), 22, 4, file), SymbolImageStatus::BadSymbol);
  EXPECT_EQ(BuildSymbolBitmap(Bytes(181 * 181), 181, 4, file), SymbolImageStatus::BadSymbol);
  EXPECT_EQ(file, Bytes{9});
}

TEST(SymbolPng, SignatureAndSize) {
  Bytes png;
  ASSERT_EQ(BuildSymbolPng(Bytes(441, 1), 21, 4, png), SymbolImageStatus::Ok);
  // The signature takes 8 bytes and the IHDR chunk 25, so a file with image data must be longer
  // than 33.
  ASSERT_GT(png.size(), 33u);
  EXPECT_EQ(std::memcmp(png.data(), "\x89PNG\r\n\x1a\n", 8), 0);
  // PNG numbers are big-endian. The width starts at 16, after the 8-byte signature and the chunk's
  // 4-byte length and 4-byte type; the height follows at 20.
  const auto be32 = [&](int at) { return std::uint32_t(png[at]) << 24 | png[at + 1] << 16 | png[at + 2] << 8 | png[at + 3]; };
  EXPECT_EQ(be32(16), 100u);  // IHDR width and height
  EXPECT_EQ(be32(20), 100u);
  EXPECT_EQ(BuildSymbolPng(Bytes(441), 21, 11, png), SymbolImageStatus::BadModuleSize);
}

std::uint32_t Be32(const Bytes& b, std::size_t at) {
  return std::uint32_t(b[at]) << 24 | b[at + 1] << 16 | b[at + 2] << 8 | b[at + 3];
}

// The PNG's side follows the margin, and its pixels are the bitmap's.
TEST(SymbolPng, MarginSetsTheSideAndThePixelsMatchTheBitmap) {
  // A version-2 symbol with a few dark modules, one in each corner.
  Bytes m(25 * 25, 0);
  // The corners pin the edges of the symbol. The module at row 12, column 5 breaks their symmetry,
  // so a left-right mirror or a swap of rows and columns would show.
  for (const int at : {0, 24, 24 * 25, 25 * 25 - 1, 12 * 25 + 5}) m[at] = 1;
  for (const auto& [margin, side] : std::vector<std::pair<int, std::uint32_t>>{{0, 50}, {4, 66}, {20, 130}}) {
    Bytes png;
    Bytes bmp;
    ASSERT_EQ(BuildSymbolPng(m, 25, 2, png, margin), SymbolImageStatus::Ok);
    ASSERT_EQ(BuildSymbolBitmap(m, 25, 2, bmp, margin), SymbolImageStatus::Ok);
    EXPECT_EQ(Be32(png, 16), side) << margin;
    EXPECT_EQ(Be32(png, 20), side) << margin;
    DibImage fromPng;
    DibImage fromBmp;
    int bits = 0;
    // Both files are read back into the same image type, so the comparison covers what a reader
    // sees and not the two file formats.
    ASSERT_TRUE(ReadPngBytes(png, fromPng, bits)) << margin;
    ASSERT_EQ(ReadBmpBytes(bmp, fromBmp, bits), BmpReadStatus::BmpOk) << margin;
    EXPECT_EQ(fromPng.Width(), static_cast<std::int32_t>(side));
    EXPECT_EQ(fromPng.Height(), fromBmp.Height());
    // The raw pixel arrays can be compared only at equal depth. The four-iterator form of
    // std::equal also fails when their lengths differ.
    ASSERT_EQ(fromPng.BitCount(), fromBmp.BitCount());
    EXPECT_TRUE(std::equal(fromPng.Pixels().begin(), fromPng.Pixels().end(), fromBmp.Pixels().begin(),
                           fromBmp.Pixels().end()))
        << margin;
  }
  Bytes byDefault;
  ASSERT_EQ(BuildSymbolPng(m, 25, 2, byDefault), SymbolImageStatus::Ok);
  // Without a margin argument the PNG uses two modules as well: (25 + 4) x 2 = 58.
  EXPECT_EQ(Be32(byDefault, 16), 58u);
}

TEST(SymbolSvg, DarkAreaAndMargin) {
  const int n = 21;
  Bytes m(n * n, 0);
  for (int c = 3; c < 10; ++c) m[5 * n + c] = 1;  // one run of 7
  m[0] = 1;
  m[n * n - 1] = 1;
  std::string svg;
  ASSERT_EQ(BuildSymbolSvg(m, n, svg), SymbolImageStatus::Ok);
  EXPECT_NE(svg.find("viewBox=\"0 0 25 25\""), std::string::npos);
  // SVG coordinates are in modules, one path piece for each horizontal dark run. The run in row 5,
  // columns 3 to 9, shifted by the margin of 2, becomes M5,7 with width 7; the pieces come row by
  // row.
  const std::regex rect("M(\\d+),(\\d+)h(\\d+)v1h-(\\d+)z");
  std::vector<std::string> found;
  for (auto it = std::sregex_iterator(svg.begin(), svg.end(), rect); it != std::sregex_iterator(); ++it)
    found.push_back(it->str());
  EXPECT_EQ(found, (std::vector<std::string>{"M2,2h1v1h-1z", "M5,7h7v1h-7z", "M22,22h1v1h-1z"}));
}

TEST(SymbolSvg, MarginSetsTheViewBoxAndTheOffset) {
  const int n = 21;
  Bytes m(n * n, 0);
  m[0] = 1;
  m[n * n - 1] = 1;
  for (const auto& [margin, view, first, last] : std::vector<std::tuple<int, std::string, std::string, std::string>>{
           {0, "0 0 21 21", "M0,0h1v1h-1z", "M20,20h1v1h-1z"},
           {4, "0 0 29 29", "M4,4h1v1h-1z", "M24,24h1v1h-1z"},
           {20, "0 0 61 61", "M20,20h1v1h-1z", "M40,40h1v1h-1z"}}) {
    std::string svg;
    ASSERT_EQ(BuildSymbolSvg(m, n, svg, margin), SymbolImageStatus::Ok);
    EXPECT_NE(svg.find("viewBox=\"" + view + "\""), std::string::npos) << margin;
    // The quotes on both sides make this the whole path: the two modules, moved by the margin, and
    // nothing between or after them.
    EXPECT_NE(svg.find("d=\"" + first + last + "\""), std::string::npos) << margin << ": " << svg;
  }
}

TEST(SymbolFile, WritesAndReportsFailure) {
  const std::string path = testing::TempDir() + "symbol_file_test.bmp";
  const Bytes bytes = {1, 2, 3};
  ASSERT_EQ(WriteImageFile(path, bytes), SymbolImageStatus::Ok);
  std::FILE* f = std::fopen(path.c_str(), "rb");
  ASSERT_NE(f, nullptr);
  unsigned char back[4] = {};
  // Asks for four bytes but expects three, so extra bytes at the end of the file would be noticed
  // too.
  EXPECT_EQ(std::fread(back, 1, 4, f), 3u);
  std::fclose(f);
  std::remove(path.c_str());
  // The directory does not exist, so the file cannot be opened and the call must report that.
  EXPECT_EQ(WriteImageFile("/nonexistent-dir/x.bmp", bytes), SymbolImageStatus::WriteFailed);
}

}  // namespace
