// SPDX-License-Identifier: Apache-2.0
#include "support/readers.h"

#include <ZXing/ReadBarcode.h>

#include <algorithm>
#include <fstream>
#include <span>

#include "image/png_writer.h"

using namespace qr2d::engine;

namespace corpus {
namespace {

// Hands a rendered picture to zxing-cpp and writes it as a PNG, in both cases turning the engine's
// bottom-up BGR rows into top-down order. TopRow does the turning: with a height of 480, y = 0
// starts at stored row 479. Rows are taken as unpadded, so the pixel buffer must hold width *
// height * 3 bytes.
const std::uint8_t* TopRow(const render::Picture& p, int y) {
  return &p.pixels[static_cast<std::size_t>(p.height - 1 - y) * p.width * 3];
}

}  // namespace

std::vector<std::string> ReadZxing(const render::Picture& p) {
  std::vector<std::uint8_t> bgr(p.pixels.size());
  const std::size_t stride = static_cast<std::size_t>(p.width) * 3;
  // The view below is given no row stride, so the copied rows must follow each other without
  // padding.
  for (int y = 0; y < p.height; ++y) std::copy_n(TopRow(p, y), stride, &bgr[y * stride]);
  const ZXing::ImageView view(bgr.data(), p.width, p.height, ZXing::ImageFormat::BGR);
  ZXing::DecodeHints hints;
  hints.setFormats(ZXing::BarcodeFormat::QRCode);
  std::vector<std::string> texts;
  // Taking bytes() keeps the payload as encoded, free of character set conversion, so it can be
  // compared byte for byte.
  for (const ZXing::Result& r : ZXing::ReadBarcodes(view, hints))
    if (r.isValid()) texts.emplace_back(r.bytes().begin(), r.bytes().end());
  return texts;
}

bool WritePng(const std::filesystem::path& path, const render::Picture& p) {
  std::vector<std::uint8_t> png;
  const bool built = EncodePngRows(p.width, p.height, PngColour::Rgb, -1,
                                   [&](int y, std::span<std::uint8_t> row) {
                                     const std::uint8_t* bgr = TopRow(p, y);
                                     // k = 0 takes byte 2 of the BGR pixel and k = 2 takes byte 0,
                                     // which puts red first.
                                     for (int x = 0; x < p.width; ++x)
                                       for (int k = 0; k < 3; ++k) row[3 * x + k] = bgr[3 * x + 2 - k];
                                   },
                                   png);
  if (!built) return false;
  std::ofstream file(path, std::ios::binary);
  file.write(reinterpret_cast<const char*>(png.data()), static_cast<std::streamsize>(png.size()));
  // After a failed open the write does nothing and the stream stays failed, so that also gives
  // false.
  return static_cast<bool>(file);
}

}  // namespace corpus
