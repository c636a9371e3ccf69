// The saved symbol pictures: BMP headers, sizes and pixels, PNG and SVG.
#include "image/symbol_bitmap.h"

#include <gtest/gtest.h>

#include <cstring>
#include <regex>
#include <string>
#include <vector>

#include "engine/encoder.h"

namespace {

using Bytes = std::vector<std::uint8_t>;

std::uint32_t Le32(const Bytes& b, std::size_t at) {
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
  for (const Case c : {Case{21, 4, 100, 300}, Case{21, 1, 25, 76}, Case{25, 3, 87, 264}, Case{177, 10, 1810, 5432},
                       Case{177, 1, 181, 544}}) {
    Bytes file;
    ASSERT_EQ(BuildSymbolBitmap(Bytes(c.size * c.size, 1), c.size, c.moduleSize, file), SymbolImageStatus::Ok);
    const std::uint32_t image = c.stride * c.side;
    ASSERT_EQ(file.size(), 54 + image) << c.size << "/" << c.moduleSize;
    EXPECT_EQ(file[0], 'B');
    EXPECT_EQ(file[1], 'M');
    EXPECT_EQ(Le32(file, 2), 54 + image);
    EXPECT_EQ(Le32(file, 6), 0u);
    EXPECT_EQ(Le32(file, 10), 54u);
    EXPECT_EQ(Le32(file, 14), 40u);
    EXPECT_EQ(Le32(file, 18), c.side);
    EXPECT_EQ(Le32(file, 22), c.side);
    EXPECT_EQ(Le16(file, 26), 1);
    EXPECT_EQ(Le16(file, 28), 24);
    EXPECT_EQ(Le32(file, 30), 0u);
    EXPECT_EQ(Le32(file, 34), image);
    for (int at = 38; at < 54; ++at) EXPECT_EQ(file[at], 0) << at;
  }
}

TEST(SavedBitmap, MarginAndModulePlacement) {
  // Module (0, 20) of a version-1 symbol at 4 pixels: x 88..91, picture rows
  // 8..11 from the top, that is file rows 88..91 (bottom-up).
  Bytes file;
  ASSERT_EQ(BuildSymbolBitmap(OneDarkModule(1, 0, 20), 21, 4, file), SymbolImageStatus::Ok);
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
  EXPECT_EQ(small[54 + 2 * 76 + 3 * 2 + 0], 0);
  EXPECT_EQ(small[54 + 2 * 76 + 3 * 2 + 2], 0);
  EXPECT_EQ(small[54 + 2 * 76 + 3 * 3 + 1], 255);
  EXPECT_EQ(small[54 + 75], 0);
}

TEST(SavedBitmap, RefusesWhatItCannotDraw) {
  Bytes file = {9};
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
  ASSERT_GT(png.size(), 33u);
  EXPECT_EQ(std::memcmp(png.data(), "\x89PNG\r\n\x1a\n", 8), 0);
  const auto be32 = [&](int at) { return std::uint32_t(png[at]) << 24 | png[at + 1] << 16 | png[at + 2] << 8 | png[at + 3]; };
  EXPECT_EQ(be32(16), 100u);  // IHDR width and height
  EXPECT_EQ(be32(20), 100u);
  EXPECT_EQ(BuildSymbolPng(Bytes(441), 21, 11, png), SymbolImageStatus::BadModuleSize);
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
  const std::regex rect("M(\\d+),(\\d+)h(\\d+)v1h-(\\d+)z");
  std::vector<std::string> found;
  for (auto it = std::sregex_iterator(svg.begin(), svg.end(), rect); it != std::sregex_iterator(); ++it)
    found.push_back(it->str());
  EXPECT_EQ(found, (std::vector<std::string>{"M2,2h1v1h-1z", "M5,7h7v1h-7z", "M22,22h1v1h-1z"}));
}

TEST(SymbolFile, WritesAndReportsFailure) {
  const std::string path = testing::TempDir() + "symbol_file_test.bmp";
  const Bytes bytes = {1, 2, 3};
  ASSERT_EQ(WriteImageFile(path, bytes), SymbolImageStatus::Ok);
  std::FILE* f = std::fopen(path.c_str(), "rb");
  ASSERT_NE(f, nullptr);
  unsigned char back[4] = {};
  EXPECT_EQ(std::fread(back, 1, 4, f), 3u);
  std::fclose(f);
  std::remove(path.c_str());
  EXPECT_EQ(WriteImageFile("/nonexistent-dir/x.bmp", bytes), SymbolImageStatus::WriteFailed);
}

}  // namespace
