// SPDX-License-Identifier: Apache-2.0
// Picture fixtures the image tests make for themselves: BMP files byte by
// byte, JPEG and PNG files through the libraries' encoders, and a scratch
// folder that is removed afterwards.
#pragma once

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "image/dib_image.h"

using namespace qr2d::engine;

using Bytes = std::vector<std::uint8_t>;

// A BMP file laid out as described; pixelOffset 0 means right after the
// headers and the colour table.
struct BmpFixture {
  std::int32_t width = 1;
  std::int32_t height = 1;
  std::uint16_t bitCount = 24;
  std::uint32_t compression = 0;
  std::uint32_t infoSize = 40;  // 108 = V4, 124 = V5; extra bytes are zero
  std::uint32_t clrUsed = 0;
  Bytes colourTable;            // written after the info header
  std::uint32_t pixelOffset = 0;
  Bytes pixels;                 // the pixel array exactly as it goes into the file
};
Bytes MakeBmp(const BmpFixture& shape);

// Padded bottom-up file rows of a 24-bit picture whose pixel (x, y) is
// PixelAt(x, y) (x from the left, y from the bottom, blue-green-red).
Bytes Make24BitRows(int width, int height);
std::uint8_t PixelByte(int x, int y, int channel);  // channel 0 blue, 1 green, 2 red

// A DibImage holding the same picture as Make24BitRows.
DibImage MakePatternImage(int width, int height);

// JPEG of top-down rows with `components` samples per pixel (1 grey, 3 RGB,
// 4 Adobe CMYK).
Bytes EncodeJpeg(int width, int height, int components, const Bytes& samples, int quality = 100);

// PNG from top-down rows already packed for the colour type and bit depth.
struct PngFixture {
  int width = 1;
  int height = 1;
  int colourType = 2;  // PNG_COLOR_TYPE_*
  int bitDepth = 8;
  bool interlaced = false;
  Bytes rows;            // height rows of packed samples, 16-bit ones big-endian
  Bytes palette;         // RGB triples for colour type 3
  Bytes transparency;    // tRNS chunk contents, if any
};
Bytes EncodePng(const PngFixture& shape);

// Replaces the CRC of the chunk whose data begins at `dataAt` (length n).
void FixPngChunkCrc(Bytes& png, std::size_t dataAt, std::size_t n);

void Put16(Bytes& b, std::size_t at, std::uint16_t v);
void Put32(Bytes& b, std::size_t at, std::uint32_t v);
void Put16BigEndian(Bytes& b, std::size_t at, std::uint16_t v);
void Put32BigEndian(Bytes& b, std::size_t at, std::uint32_t v);

// A fresh folder under the system's temporary folder, removed on destruction.
class ScratchDir {
 public:
  ScratchDir();
  ~ScratchDir();
  ScratchDir(const ScratchDir&) = delete;
  ScratchDir& operator=(const ScratchDir&) = delete;
  std::filesystem::path Path(const std::string& name) const { return m_dir / name; }
  std::filesystem::path Write(const std::string& name, const Bytes& bytes) const;

 private:
  std::filesystem::path m_dir;
};

Bytes ReadWholeFile(const std::filesystem::path& path);

// The three bytes of pixel (x, y) of a DibImage, y counted from the bottom.
Bytes DibPixel(const DibImage& image, int x, int y);
