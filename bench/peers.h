// SPDX-License-Identifier: Apache-2.0
// The libraries a user might pick instead of ours, called through their
// public APIs only: zxing-cpp and ZBar read grey pictures, libqrencode writes.
#pragma once

#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <vector>

#include "bench/expected_read.h"
#include "tests/locator/support/render.h"

namespace zbar {
struct zbar_image_scanner_s;
}

// 8-bit grey, top-down rows: what the peers read.
struct GreyPicture {
  std::int32_t width = 0;
  std::int32_t height = 0;
  std::vector<std::uint8_t> pixels;
};

// From our bottom-up BGR rows, done once outside any timed region.
GreyPicture GreyFromBgr(const render::Picture& picture);

// zxing-cpp's ReadBarcode, QR Code only; true when it read a symbol that
// meets the expectation (its bytes, and its UTF-8 text).
bool ZxingReadsQr(const GreyPicture& picture, const ExpectedRead& expected = {});

// A ZBar scanner set to QR Code only, reused between pictures.
struct ZbarScannerDeleter {
  void operator()(zbar::zbar_image_scanner_s* scanner) const;
};
using ZbarScanner = std::unique_ptr<zbar::zbar_image_scanner_s, ZbarScannerDeleter>;
ZbarScanner MakeZbarQrScanner();
// zbar_scan_image on the picture; true when its first symbol meets the
// expectation (ZBar gives its data as UTF-8 text: bytes and text are one).
bool ZbarReadsQr(zbar::zbar_image_scanner_s* scanner, const GreyPicture& picture, const ExpectedRead& expected = {});

// libqrencode's QRcode_encodeData in 8-bit mode at least at the version, at
// level index 0..3 (L, M, Q, H); the version it used, or 0 on failure.
int QrencodeEncode(std::span<const std::uint8_t> data, int version, int levelIndex);

// libqrencode's QRcode_encodeStringMQR (its own segmentation, case kept,
// byte mode for what no other mode holds) at Micro QR Mv and level index
// 0..2 (L, M, Q; M1 takes L); the side of the symbol, or 0 on failure.
int QrencodeEncodeMicro(const std::string& text, int version, int levelIndex);
