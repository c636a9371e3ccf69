// SPDX-License-Identifier: Apache-2.0
#include "support/symbols.h"

#include <gtest/gtest.h>
#include <qrencode.h>

#include <memory>
#include <random>

#include "engine/decoder.h"
#include "engine/encoder.h"
#include "text/segment_text.h"

using namespace qr2d::engine;

// Makes test symbols with two encoders and turns pictures back into the characters they hold. The
// engine's symbols pass through TryEncode, which fills matrix, size and data of a TestSymbol; the
// libqrencode path fills the same three, so tests can treat both alike. Pattern bytes are the low
// 8 bits of a seeded generator, so a shorter length gives a prefix of a longer one. DecodePicture
// passes its pixels to DecodePixels, which decodes and joins the segments.
Bytes PatternBytes(std::size_t length, unsigned seed) {
  std::mt19937 rng(seed);
  Bytes b(length);
  for (auto& x : b) x = static_cast<std::uint8_t>(rng());
  return b;
}

namespace {

// The matrix starts at the largest size because the symbol's size is known only after encoding,
// then shrinks to size x size, or to nothing on failure. The data is recorded either way.
QrResult TryEncode(std::span<const std::uint8_t> data, int levelIndex, int mask, TestSymbol& s) {
  s.matrix.assign(kQrMaxModules, 0);
  QrSymbolInfo info{};
  info.ecLevel = levelIndex;
  info.mask = mask;
  info.codingType = kQrModeByte;
  const QrResult rc = QrEncoding(info, data, s.matrix, s.size);
  s.matrix.resize(rc == QR_OK ? static_cast<std::size_t>(s.size) * s.size : 0);
  s.data.assign(data.begin(), data.end());
  return rc;
}

}  // namespace

TestSymbol EncodeData(std::span<const std::uint8_t> data, int levelIndex, int mask) {
  TestSymbol s;
  EXPECT_EQ(TryEncode(data, levelIndex, mask, s), QR_OK) << "QrEncoding of " << data.size() << " bytes";
  return s;
}

TestSymbol EncodeVersion(int version, int levelIndex, int mask, unsigned seed) {
  // Byte-mode capacity: 4 mode bits and the count field before the data;
  // shorten until the encoder's choice is this version.
  const int countBits = QrCountBits(kQrModeByte, version);
  // For 19 data codewords and an 8-bit count this gives (152 - 4 - 8) / 8 = 17 bytes.
  std::size_t length = static_cast<std::size_t>((8 * QrDataCodewords(version, levelIndex) - 4 - countBits) / 8);
  for (;; --length) {
    TestSymbol s;
    const QrResult rc = TryEncode(PatternBytes(length, seed), levelIndex, mask, s);
    // Stopping at length 0 keeps the unsigned length from wrapping; the expectation below then
    // reports a symbol of any other size, a smaller one included.
    if ((rc == QR_OK && s.size <= QrSymbolSize(version)) || length == 0) {
      EXPECT_EQ(s.size, QrSymbolSize(version));
      return s;
    }
  }
}

TestSymbol EncodeWithLibqrencode(std::span<const std::uint8_t> data, int minVersion, int levelIndex) {
  static constexpr QRecLevel kLevels[] = {QR_ECLEVEL_L, QR_ECLEVEL_M, QR_ECLEVEL_Q, QR_ECLEVEL_H};
  std::unique_ptr<QRcode, decltype(&QRcode_free)> code(
      QRcode_encodeData(static_cast<int>(data.size()), data.data(), minVersion, kLevels[levelIndex]), &QRcode_free);
  TestSymbol s;
  if (!code) {
    ADD_FAILURE() << "libqrencode refused " << data.size() << " bytes";
    return s;
  }
  s.size = code->width;
  s.matrix.resize(static_cast<std::size_t>(s.size) * s.size);
  // libqrencode keeps the colour in bit 0 and the kind of module in the higher bits, which the
  // mask drops.
  for (std::size_t i = 0; i < s.matrix.size(); ++i) s.matrix[i] = code->data[i] & 1;
  s.data.assign(data.begin(), data.end());
  return s;
}

DecodeOutcome DecodePixels(std::span<const std::uint8_t> pixels, std::int32_t width, std::int32_t height,
                           QrDecodeWorkspace* ws) {
  DecodeOutcome d;
  std::vector<std::uint8_t> out(QrRequiredOutputLength(kQrMaxVersion, kQrOutputText));
  // Goes in as the buffer's capacity and is read after success as the output's length.
  std::int32_t length = static_cast<std::int32_t>(out.size());
  d.result = ws ? QrDecodeImage(*ws, d.info, pixels.data(), width, height, kQrOutputText, out.data(), length)
                : QrDecodeImage(d.info, pixels.data(), width, height, kQrOutputText, out.data(), length);
  if (d.result == QR_OK) {
    const auto segments = SplitSegmentStream(std::span(out).first(static_cast<std::size_t>(length) + 1));
    if (segments) d.bytes = SegmentBytes(*segments);
  }
  return d;
}

DecodeOutcome DecodePicture(const render::Picture& picture, QrDecodeWorkspace* ws) {
  return DecodePixels(picture.pixels, picture.width, picture.height, ws);
}
