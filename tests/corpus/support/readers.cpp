#include "support/readers.h"

#include <zbar.h>
#include <ZXing/ReadBarcode.h>

#include <algorithm>
#include <fstream>
#include <span>

#include "engine/decoder.h"
#include "engine/read_symbol.h"
#include "image/png_writer.h"
#include "text/segment_text.h"

namespace corpus {
namespace {

const std::uint8_t* TopRow(const render::Picture& p, int y) {
  return &p.pixels[static_cast<std::size_t>(p.height - 1 - y) * p.width * 3];
}

}  // namespace

std::optional<std::string> ReadOurs(const render::Picture& p, std::int32_t& code) {
  QrDecodeWorkspace ws;
  std::vector<std::uint8_t> out(static_cast<std::size_t>(QrRequiredOutputLength(kQrMaxVersion, kQrOutputText)));
  QrSymbolInfo info{};
  std::int32_t length = static_cast<std::int32_t>(out.size());
  code = QrReadSymbol(ws, info, p.pixels.data(), p.width, p.height, kQrOutputText, out.data(), length);
  if (code != QR_OK) return std::nullopt;
  const auto segments = SplitSegmentStream(std::span<const std::uint8_t>(out.data(), static_cast<std::size_t>(length)));
  if (!segments) {
    code = QR_ERR_UNDEFINED;
    return std::nullopt;
  }
  return SegmentBytes(*segments);
}

std::vector<std::string> ReadZxing(const render::Picture& p) {
  std::vector<std::uint8_t> bgr(p.pixels.size());
  const std::size_t stride = static_cast<std::size_t>(p.width) * 3;
  for (int y = 0; y < p.height; ++y) std::copy_n(TopRow(p, y), stride, &bgr[y * stride]);
  const ZXing::ImageView view(bgr.data(), p.width, p.height, ZXing::ImageFormat::BGR);
  ZXing::DecodeHints hints;
  hints.setFormats(ZXing::BarcodeFormat::QRCode);
  std::vector<std::string> texts;
  for (const ZXing::Result& r : ZXing::ReadBarcodes(view, hints))
    if (r.isValid()) texts.emplace_back(r.bytes().begin(), r.bytes().end());
  return texts;
}

std::vector<std::string> ReadZbar(const render::Picture& p) {
  std::vector<std::uint8_t> grey(static_cast<std::size_t>(p.width) * p.height);
  for (int y = 0; y < p.height; ++y) {
    const std::uint8_t* row = TopRow(p, y);
    for (int x = 0; x < p.width; ++x) {
      const std::uint8_t* px = row + 3 * x;
      grey[static_cast<std::size_t>(y) * p.width + x] =
          static_cast<std::uint8_t>((px[0] * 29 + px[1] * 150 + px[2] * 77 + 128) >> 8);
    }
  }
  zbar::ImageScanner scanner;
  scanner.set_config(zbar::ZBAR_NONE, zbar::ZBAR_CFG_ENABLE, 0);
  scanner.set_config(zbar::ZBAR_QRCODE, zbar::ZBAR_CFG_ENABLE, 1);
  scanner.set_config(zbar::ZBAR_QRCODE, zbar::ZBAR_CFG_BINARY, 1);
  zbar::Image image(static_cast<unsigned>(p.width), static_cast<unsigned>(p.height), "Y800", grey.data(),
                    static_cast<unsigned long>(grey.size()));
  std::vector<std::string> texts;
  if (scanner.scan(image) <= 0) return texts;
  for (auto s = image.symbol_begin(); s != image.symbol_end(); ++s)
    if (s->get_type() == zbar::ZBAR_QRCODE) texts.push_back(s->get_data());
  return texts;
}

bool WritePng(const std::filesystem::path& path, const render::Picture& p) {
  std::vector<std::uint8_t> png;
  const bool built = EncodePngRows(p.width, p.height, PngColour::Rgb, -1,
                                   [&](int y, std::span<std::uint8_t> row) {
                                     const std::uint8_t* bgr = TopRow(p, y);
                                     for (int x = 0; x < p.width; ++x)
                                       for (int k = 0; k < 3; ++k) row[3 * x + k] = bgr[3 * x + 2 - k];
                                   },
                                   png);
  if (!built) return false;
  std::ofstream file(path, std::ios::binary);
  file.write(reinterpret_cast<const char*>(png.data()), static_cast<std::streamsize>(png.size()));
  return static_cast<bool>(file);
}

}  // namespace corpus
