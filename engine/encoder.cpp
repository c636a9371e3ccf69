// SPDX-License-Identifier: Apache-2.0
#include "engine/encoder.h"

#include <algorithm>
#include <array>
#include <new>
#include <vector>

#include "engine/gf_rs.h"
#include "engine/layout.h"
#include "engine/placement.h"
#include "engine/segments.h"

namespace qr2d::engine {

namespace {

using Bytes = std::vector<std::uint8_t>;

// Zero-filled buffer of n bytes; false when the memory cannot be had.
bool Allocate(Bytes& buffer, std::size_t n) {
  try {
    buffer.assign(n, 0);
    return true;
  } catch (const std::bad_alloc&) {
    return false;
  }
}

// The segment encoder of a coding type, or the code that refuses it.
struct SegmentChoice {
  QrSegmentEncoder encoder;
  QrResult refusal;
};

SegmentChoice ChooseSegmentEncoder(std::int32_t codingType) {
  switch (codingType) {
    case 1: return {QrEncodeNumericSegment, QR_OK};
    case 2: return {QrEncodeAlphanumericSegment, QR_OK};
    case 4: return {QrEncodeByteSegment, QR_OK};
    case 13: return {QrEncodeChineseSegment, QR_OK};
    case 3:    // structured append
    case 5:    // FNC1, first position
    case 7:    // ECI
    case 9:    // FNC1, second position
    case 129:  // automatic parsing
    case 130:
    case 131: return {nullptr, QR_ERR_UNSUPPORTED};
    default: return {nullptr, QR_ERR_UNDEFINED};
  }
}

// The most data codewords of any version and level.
constexpr std::size_t LargestDataCapacity() {
  int most = 0;
  for (int v = kQrMinVersion; v <= kQrMaxVersion; ++v)
    for (int level = 0; level < 4; ++level) most = std::max(most, QrDataCodewords(v, level));
  return static_cast<std::size_t>(most);
}
constexpr std::size_t kLargestDataCapacity = LargestDataCapacity();

// Fills the data codewords after the stream alternately with EC and 11.
void PadDataCodewords(std::span<std::uint8_t> data, std::size_t byteCount, std::size_t capacity) {
  static constexpr std::uint8_t kPad[2] = {0xEC, 0x11};
  for (std::size_t i = byteCount; i < capacity; ++i) data[i] = kPad[(i - byteCount) % 2];
}

// Encodes the count blocks of one group, starting at block number firstBlock
// and data codeword firstData, and places their codewords in the sequence.
QrResult EncodeBlockGroup(const QrLevelLayout& layout, RsBlockSize blockSize, int count, int firstBlock,
                          std::span<const std::uint8_t> data, std::size_t firstData,
                          std::span<std::uint8_t> sequence) {
  std::array<std::uint8_t, 255> block{};  // a block length is one byte: no heap per group
  for (int i = 0; i < count; ++i) {
    const int b = firstBlock + i;
    const auto source = data.subspan(firstData + static_cast<std::size_t>(i) * blockSize.k, blockSize.k);
    const QrResult rc = RsEncodeBlock(source, std::span(block).first(blockSize.n), blockSize);
    if (rc != QR_OK) return rc;
    for (int j = 0; j < blockSize.k; ++j) sequence[QrDataCodewordPosition(layout, b, j)] = block[j];
    for (int j = 0; j < blockSize.n - blockSize.k; ++j) sequence[QrEcCodewordPosition(layout, b, j)] = block[blockSize.k + j];
  }
  return QR_OK;
}

}  // namespace

void QrPutBits(BitCursor& cursor, std::uint32_t value, int n) {
  // As many bits a step as the current byte has room for.
  while (n > 0) {
    if (cursor.byte >= cursor.buffer.size()) return;
    const int room = 8 - cursor.bit;
    const int take = n < room ? n : room;
    const std::uint32_t chunk = (value >> (n - take)) & ((1u << take) - 1u);
    cursor.buffer[cursor.byte] |= static_cast<std::uint8_t>(chunk << (room - take));
    n -= take;
    cursor.bit += take;
    if (cursor.bit == 8) {
      cursor.bit = 0;
      ++cursor.byte;
    }
  }
}

std::size_t QrFinishStream(BitCursor& cursor, std::size_t capacityBits) {
  constexpr std::size_t kTerminatorBits = 4;
  const std::size_t written = QrBitsWritten(cursor);
  const std::size_t room = capacityBits > written ? capacityBits - written : 0;
  QrPutBits(cursor, 0, static_cast<int>(room < kTerminatorBits ? room : kTerminatorBits));
  if (cursor.bit != 0) QrPutBits(cursor, 0, 8 - cursor.bit);
  return cursor.byte;
}

QrResult QrInterleaveCodewords(const QrSymbolInfo& info, std::span<std::uint8_t> data,
                               std::size_t byteCount, std::span<std::uint8_t> sequence) {
  const QrLevelLayout& layout = QrLevelLayouts[info.version][info.ecLevel];
  const std::size_t capacity = static_cast<std::size_t>(QrDataCodewords(info.version, info.ecLevel));
  PadDataCodewords(data, byteCount, capacity);

  const RsBlockSize block1 = QrBlockSizes[layout.block1];
  QrResult rc = EncodeBlockGroup(layout, block1, layout.count1, 0, data, 0, sequence);
  if (rc != QR_OK || layout.count2 == 0) return rc;
  const RsBlockSize block2 = QrBlockSizes[layout.block2];
  return EncodeBlockGroup(layout, block2, layout.count2, layout.count1, data,
                          static_cast<std::size_t>(layout.count1) * block1.k, sequence);
}

QrResult QrEncoding(QrSymbolInfo& info, std::span<const std::uint8_t> data,
                    std::span<std::uint8_t> matrix, int& size) {
  const SegmentChoice segment = ChooseSegmentEncoder(info.codingType);
  if (segment.encoder == nullptr) return segment.refusal;
  // The level indexes every table below; refuse it before anything reads one.
  if (info.ecLevel < 0 || info.ecLevel > 3) return QR_ERR_UNDEFINED;

  // A segment encoder that fails leaves the record as it was. Its stream and
  // the padding stay within the chosen version's data capacity.
  std::array<std::uint8_t, kLargestDataCapacity> codewords{};
  std::size_t byteCount = 0;
  const QrResult rc = segment.encoder(info, data, codewords, byteCount);
  if (rc != QR_OK) return rc;
  return QrFinishSymbol(info, codewords, byteCount, matrix, size);
}

QrResult QrFinishSymbol(QrSymbolInfo& info, std::span<std::uint8_t> codewords, std::size_t byteCount,
                        std::span<std::uint8_t> matrix, int& size) {
  const int n = QrSymbolSize(info.version);
  const std::size_t modules = static_cast<std::size_t>(n) * n;
  if (matrix.size() < modules) {
    QrReportError(QR_ERR_UNDEFINED, "QrEncoding >> matrix");
    return QR_ERR_UNDEFINED;
  }
  // Buffers of the symbol's size: the matrix is written only on success.
  Bytes pmodbuf;
  if (!Allocate(pmodbuf, modules)) {
    QrReportError(QR_ERR_MEMORY, "QrEncoding >> pmodbuf");
    return QR_ERR_MEMORY;
  }
  Bytes map;
  if (!Allocate(map, modules)) return QR_ERR_MEMORY;
  QrBuildDataMap(info, map);

  Bytes sequence;
  if (!Allocate(sequence, static_cast<std::size_t>(QrLevelLayouts[info.version][info.ecLevel].totalCodewords)))
    return QR_ERR_MEMORY;
  QrResult rc = QrInterleaveCodewords(info, codewords, byteCount, sequence);
  if (rc != QR_OK) return rc;

  rc = QrBuildSymbol(info, pmodbuf, map, sequence);
  if (rc != QR_OK) return rc;

  std::copy_n(pmodbuf.begin(), modules, matrix.begin());
  size = n;
  return QR_OK;
}

}  // namespace qr2d::engine
