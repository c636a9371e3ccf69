// SPDX-License-Identifier: Apache-2.0
#include "bench/peers.h"

#include <qrencode.h>
#include <zbar.h>

// zxing-cpp 1.4 gives the text as UTF-8 only when asked to.
#define ZX_USE_UTF8
#include <ZXing/ReadBarcode.h>

#include <span>
#include <string_view>

// ZBar's C API sits in a namespace when compiled as C++.
using namespace zbar;

// Turns the rows over and weighs the three channels into one; the result has no padding between
// rows.
GreyPicture GreyFromBgr(const render::Picture& picture) {
  GreyPicture grey{picture.width, picture.height, {}};
  // Widening the width first keeps the product from overflowing 32 bits.
  grey.pixels.resize(static_cast<std::size_t>(picture.width) * picture.height);
  for (std::int32_t y = 0; y < picture.height; ++y) {
    // The top row is stored last: with a height of 3, y = 0 reads stored row 2 and y = 2 reads row
    // 0.
    const std::uint8_t* src = &picture.pixels[static_cast<std::size_t>(picture.height - 1 - y) * picture.width * 3];
    std::uint8_t* dst = &grey.pixels[static_cast<std::size_t>(y) * picture.width];
    // The weights, in the order blue, green, red, add up to 1000, and the 500 rounds to nearest:
    // white gives 255500 / 1000 = 255, pure blue 29570 / 1000 = 29. The result cannot pass 255.
    for (std::int32_t x = 0; x < picture.width; ++x, src += 3)  // ITU-R BT.601 luma
      dst[x] = static_cast<std::uint8_t>((114 * src[0] + 587 * src[1] + 299 * src[2] + 500) / 1000);
  }
  return grey;
}

bool ZxingReadsQr(const GreyPicture& picture, const ExpectedRead& expected) {
  const ZXing::ImageView view(picture.pixels.data(), picture.width, picture.height, ZXing::ImageFormat::Lum);
  const ZXing::DecodeHints hints = ZXing::DecodeHints().setFormats(ZXing::BarcodeFormat::QRCode);
  const ZXing::Result result = ZXing::ReadBarcode(view, hints);
  // Bytes and text are looked at only once the result is valid.
  return result.isValid() && Meets(expected, result.bytes(), [&] { return result.text(); });
}

void ZbarScannerDeleter::operator()(zbar::zbar_image_scanner_s* scanner) const { zbar_image_scanner_destroy(scanner); }

ZbarScanner MakeZbarQrScanner() {
  ZbarScanner scanner(zbar_image_scanner_create());
  // ZBAR_NONE addresses every symbology, so this turns all of them off; it must come before QR
  // Code is turned on, or it would turn that off too.
  zbar_image_scanner_set_config(scanner.get(), ZBAR_NONE, ZBAR_CFG_ENABLE, 0);
  zbar_image_scanner_set_config(scanner.get(), ZBAR_QRCODE, ZBAR_CFG_ENABLE, 1);
  return scanner;
}

bool ZbarReadsQr(zbar::zbar_image_scanner_s* scanner, const GreyPicture& picture, const ExpectedRead& expected) {
  zbar_image_t* image = zbar_image_create();
  zbar_image_set_format(image, zbar_fourcc('Y', '8', '0', '0'));
  zbar_image_set_size(image, static_cast<unsigned>(picture.width), static_cast<unsigned>(picture.height));
  // The null handler leaves the pixels in the picture's ownership, so the picture must outlive the
  // image.
  zbar_image_set_data(image, picture.pixels.data(), picture.pixels.size(), nullptr);
  // The scan returns the number of symbols, 0 for none and a negative value on an error, so both
  // of the latter count as not read.
  bool read = zbar_scan_image(scanner, image) > 0;
  if (read && (expected.bytes != nullptr || expected.text != nullptr)) {
    const zbar_symbol_t* symbol = zbar_image_first_symbol(image);
    const char* data = symbol == nullptr ? nullptr : zbar_symbol_get_data(symbol);
    const std::size_t length = symbol == nullptr ? 0 : zbar_symbol_get_data_length(symbol);
    read = data != nullptr && Meets(expected, std::span(reinterpret_cast<const std::uint8_t*>(data), length),
                                    [&] { return std::string_view(data, length); });
  }
  // The symbol's data belongs to the image, so the image is destroyed only after Meets has
  // compared it.
  zbar_image_destroy(image);
  return read;
}

int QrencodeEncode(std::span<const std::uint8_t> data, int version, int levelIndex) {
  constexpr QRecLevel kLevels[] = {QR_ECLEVEL_L, QR_ECLEVEL_M, QR_ECLEVEL_Q, QR_ECLEVEL_H};
  QRcode* code = QRcode_encodeData(static_cast<int>(data.size()), data.data(), version, kLevels[levelIndex]);
  if (code == nullptr) return 0;
  // Copied out before the code is freed.
  const int used = code->version;
  QRcode_free(code);
  return used;
}

// The table has three levels, as Micro QR has no level H, so levelIndex must stay within 0 to 2.
// The text goes over as a C string and ends at its first zero byte.
int QrencodeEncodeMicro(const std::string& text, int version, int levelIndex) {
  constexpr QRecLevel kLevels[] = {QR_ECLEVEL_L, QR_ECLEVEL_M, QR_ECLEVEL_Q};
  QRcode* code = QRcode_encodeStringMQR(text.c_str(), version, kLevels[levelIndex], QR_MODE_8, 1);
  if (code == nullptr) return 0;
  const int side = code->width;
  QRcode_free(code);
  return side;
}
