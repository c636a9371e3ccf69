// SPDX-License-Identifier: Apache-2.0
#include "engine/rmqr_decoder.h"

#include <array>

#include "engine/rmqr_codewords.h"
#include "engine/rmqr_layout.h"
#include "engine/rmqr_parser.h"

namespace qr2d::engine {

namespace {

// The unmasked codeword bits along the module order; remainder bits are dropped.
void ReadCodewords(std::span<const std::uint8_t> matrix, int sizeIndex, std::span<std::uint8_t> sequence) {
  const RmqrSize size = RmqrSizes[sizeIndex];
  std::array<std::uint8_t, kRmqrMaxModules> map{};
  RmqrBuildDataMap(sizeIndex, map);
  // The bits are ORed in below, so the bytes must start at zero.
  std::fill(sequence.begin(), sequence.end(), std::uint8_t{0});
  std::size_t bit = 0;
  RmqrForEachDataModule(size.height, size.width, map, [&](int row, int col) {
    // Once the sequence is full, the walk goes on but the remaining modules are ignored.
    if (bit >= 8 * sequence.size()) return;
    // Only the lowest bit of a module counts; XOR with the mask restores the data bit.
    const std::uint8_t v = static_cast<std::uint8_t>((matrix[row * size.width + col] & 1u) ^ (RmqrMaskFlips(row, col) ? 1 : 0));
    // The most significant bit comes first: bit 10 goes to byte 1, shifted left by 5.
    sequence[bit / 8] |= static_cast<std::uint8_t>(v << (7 - bit % 8));
    ++bit;
  });
}

}  // namespace

QrResult RmqrDecodeCodewords(std::span<const std::uint8_t> matrix, int height, int width, RmqrDecoded& result) {
  RmqrFormat format;
  // Has to come first: the size and level it yields decide the module map, the codeword count and
  // the block division.
  QrResult rc = RmqrReadFormatInfo(matrix, height, width, format);
  if (rc != QR_OK) return rc;
  std::array<std::uint8_t, kRmqrMaxCodewords> buffer{};
  // The buffer fits the largest size; the view is cut to this size's codewords, which also tells
  // ReadCodewords where to stop.
  const auto sequence =
      std::span(buffer).first(static_cast<std::size_t>(RmqrSizeLayouts[format.sizeIndex].totalCodewords));
  ReadCodewords(matrix, format.sizeIndex, sequence);
  std::vector<std::uint8_t> data(static_cast<std::size_t>(RmqrDataCodewords(format.sizeIndex, format.level)));
  int corrected = 0;
  rc = RmqrCorrectCodewords(format.sizeIndex, format.level, sequence, data, corrected);
  if (rc != QR_OK) return rc;
  // The result is touched only from here on, so a failure leaves the caller's previous one intact.
  result.format = format;
  result.correctedCount = corrected;
  result.data = std::move(data);
  // A reused result could still hold the stream of an earlier symbol.
  result.stream.clear();
  return QR_OK;
}

QrResult RmqrDecodeMatrix(std::span<const std::uint8_t> matrix, int height, int width, RmqrDecoded& result) {
  // Decoding into a local keeps result unchanged if the parser fails after the codewords were
  // corrected.
  RmqrDecoded decoded;
  QrResult rc = RmqrDecodeCodewords(matrix, height, width, decoded);
  if (rc != QR_OK) return rc;
  std::vector<std::uint8_t> stream(static_cast<std::size_t>(RmqrMaxStreamLength(static_cast<int>(decoded.data.size()))));
  rc = RmqrParseData(decoded.format.sizeIndex, decoded.format.level, decoded.data, stream);
  // The parser returns a negative code or the stream's length without its zero byte.
  if (rc < 0) return rc;
  if (rc == 0) return QR_ERR_NO_DATA;
  // The extra byte keeps the terminating zero: a length of 12 leaves 13 bytes.
  stream.resize(static_cast<std::size_t>(rc) + 1);
  decoded.stream = std::move(stream);
  result = std::move(decoded);
  return QR_OK;
}

}  // namespace qr2d::engine
