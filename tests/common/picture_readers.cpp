// SPDX-License-Identifier: Apache-2.0
#include "common/picture_readers.h"

#include <zbar.h>

#include <span>

#include "engine/decoder.h"
#include "engine/read_symbol.h"
#include "text/segment_text.h"

using namespace qr2d::engine;

namespace qrtest {

// Reads a rendered picture with two independent readers. ReadOurs passes the pixels on as they are
// and joins the bytes of the segments found; ReadZbarAll first turns them into one grey byte a
// pixel through TopDownGrey, which flips the bottom-up rows. Workspace, scanner and buffers are
// made anew in a call, so no state carries over.
std::optional<std::string> ReadOurs(const render::Picture& p, std::int32_t& code) {
  QrDecodeWorkspace ws;
  std::vector<std::uint8_t> out(static_cast<std::size_t>(QrRequiredOutputLength(kQrMaxVersion, kQrOutputText)));
  QrSymbolInfo info{};
  std::int32_t length = static_cast<std::int32_t>(out.size());
  code = QrReadSymbol(ws, info, p.pixels.data(), p.width, p.height, kQrOutputText, out.data(), length);
  if (code != QR_OK) return std::nullopt;
  const auto segments = SplitSegmentStream(std::span<const std::uint8_t>(out.data(), static_cast<std::size_t>(length)));
  if (!segments) {
    // The symbol was read but its stream did not split, so code must change from QR_OK, or the
    // caller would see success with an empty result.
    code = QR_ERR_UNDEFINED;
    return std::nullopt;
  }
  return SegmentBytes(*segments);
}

std::vector<std::uint8_t> TopDownGrey(const render::Picture& p) {
  std::vector<std::uint8_t> grey(static_cast<std::size_t>(p.width) * p.height);
  for (int y = 0; y < p.height; ++y)
    for (int x = 0; x < p.width; ++x) {
      const std::uint8_t* px = &p.pixels[(static_cast<std::size_t>(p.height - 1 - y) * p.width + x) * 3];
      // The weights sum to 256 and the 128 rounds, so white stays white: (255 * 256 + 128) >> 8 is
      // 255.
      grey[static_cast<std::size_t>(y) * p.width + x] =
          static_cast<std::uint8_t>((px[0] * 29 + px[1] * 150 + px[2] * 77 + 128) >> 8);
    }
  return grey;
}

std::vector<std::string> ReadZbarAll(const render::Picture& p) {
  std::vector<std::uint8_t> grey = TopDownGrey(p);
  zbar::ImageScanner scanner;
  // All types go off first; in the other order this call would turn QR Code off again.
  scanner.set_config(zbar::ZBAR_NONE, zbar::ZBAR_CFG_ENABLE, 0);
  scanner.set_config(zbar::ZBAR_QRCODE, zbar::ZBAR_CFG_ENABLE, 1);
  scanner.set_config(zbar::ZBAR_QRCODE, zbar::ZBAR_CFG_BINARY, 1);
  // The image points into grey rather than copying it, so grey must outlive the scan.
  zbar::Image image(static_cast<unsigned>(p.width), static_cast<unsigned>(p.height), "Y800", grey.data(),
                    static_cast<unsigned long>(grey.size()));
  std::vector<std::string> texts;
  if (scanner.scan(image) <= 0) return texts;
  for (auto s = image.symbol_begin(); s != image.symbol_end(); ++s)
    if (s->get_type() == zbar::ZBAR_QRCODE) texts.push_back(s->get_data());
  return texts;
}

}  // namespace qrtest
