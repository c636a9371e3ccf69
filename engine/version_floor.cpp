// SPDX-License-Identifier: Apache-2.0
#include "engine/version_floor.h"

#include <algorithm>
#include <array>
#include <new>
#include <vector>

#include "engine/encoder.h"
#include "engine/layout.h"
#include "engine/placement.h"
#include "engine/segments.h"

namespace qr2d::engine {

namespace {

// Builds a symbol whose version is at least a given minimum. The segment encoder first runs on a
// copy of the caller's info, and the version it leaves there decides the path: one that reaches
// the minimum goes to QrEncoding as usual. Otherwise the finished bit stream is copied with a
// count field of the larger version's width, then interleaved and placed in the matrix here.
constexpr int kModeBits = 4;

// The one segment of a coding type: its encoder, mode indicator, the header
// bits between mode and count (the Chinese subset) and bytes per character.
struct SegmentKind {
  QrSegmentEncoder encoder = nullptr;
  int mode = 0;
  int headerBits = 0;
  std::size_t bytesPerCharacter = 1;
};

// A null encoder in the result marks a coding type that has no entry here; callers must test it
// before using the other fields.
SegmentKind KindOf(std::int32_t codingType) {
  switch (codingType) {
    case 1: return {QrEncodeNumericSegment, kQrModeNumeric, 0, 1};
    case 2: return {QrEncodeAlphanumericSegment, kQrModeAlnum, 0, 1};
    case 4: return {QrEncodeByteSegment, kQrModeByte, 0, 1};
    case 13: return {QrEncodeChineseSegment, kQrModeHanzi, 4, 2};
    default: return {};
  }
}

// Bits of the characters themselves (ISO/IEC 18004, 7.4.3 to 7.4.6).
std::size_t DataBits(int mode, std::size_t count) {
  switch (mode) {
    // Three digits take 10 bits, and a remainder of one or two takes 4 or 7: 8 digits give 10 * 2
    // + 7 = 27 bits.
    case kQrModeNumeric: return 10 * (count / 3) + std::array<std::size_t, 3>{0, 4, 7}[count % 3];
    case kQrModeAlnum: return 11 * (count / 2) + 6 * (count % 2);
    case kQrModeByte: return 8 * count;
    default: return 13 * count;
  }
}

// Reads n bits from bit offset at, highest bit of each byte first: at = 4, n = 8 joins the low
// half of byte 0 to the high half of byte 1. Nothing checks the range, so at + n must stay within
// the stream, and n within 32.
std::uint32_t GetBits(std::span<const std::uint8_t> stream, std::size_t at, int n) {
  std::uint32_t v = 0;
  for (int i = 0; i < n; ++i, ++at) v = v << 1 | ((stream[at / 8] >> (7 - at % 8)) & 1u);
  return v;
}

// The stream written for `from` rewritten for the larger version `to` at
// level: only the count field's width can differ.
std::size_t WidenStream(const SegmentKind& kind, std::size_t count, int from, int to, int level,
                        std::span<const std::uint8_t> stream, std::span<std::uint8_t> out) {
  BitCursor cursor{out};
  std::size_t at = 0;
  QrPutBits(cursor, GetBits(stream, at, kModeBits + kind.headerBits), kModeBits + kind.headerBits);
  // The read position skips the old count field by its old width, while the cursor writes the new
  // width, so from here on the two offsets may differ.
  at += kModeBits + kind.headerBits + QrCountBits(kind.mode, from);
  QrPutBits(cursor, static_cast<std::uint32_t>(count), QrCountBits(kind.mode, to));
  // Copied in pieces of at most 16 bits; 27 bits go as 16 and then 11.
  for (std::size_t left = DataBits(kind.mode, count); left > 0;) {
    const int n = static_cast<int>(std::min<std::size_t>(left, 16));
    QrPutBits(cursor, GetBits(stream, at, n), n);
    at += n;
    left -= n;
  }
  return QrFinishStream(cursor, 8 * static_cast<std::size_t>(QrDataCodewords(to, level)));
}

}  // namespace

QrResult QrEncodingFromVersion(QrSymbolInfo& info, int minVersion, std::span<const std::uint8_t> data,
                               std::span<std::uint8_t> matrix, int& size) {
  if (minVersion < kQrMinVersion || minVersion > kQrMaxVersion) return QR_ERR_UNDEFINED;
  const SegmentKind kind = KindOf(info.codingType);
  // The level is also an index into QrLevelLayouts further down, so it has to be within 0..3
  // before that point.
  if (kind.encoder == nullptr || info.ecLevel < 0 || info.ecLevel > 3) return QrEncoding(info, data, matrix, size);

  std::array<std::uint8_t, kQrDataBufferSize> natural{};
  std::size_t byteCount = 0;
  QrSymbolInfo sized = info;
  if (const QrResult rc = kind.encoder(sized, data, natural, byteCount); rc != QR_OK) return rc;
  if (sized.version >= minVersion) return QrEncoding(info, data, matrix, size);

  std::array<std::uint8_t, kQrDataBufferSize> codewords{};
  const std::size_t count = data.size() / kind.bytesPerCharacter;
  byteCount = WidenStream(kind, count, sized.version, minVersion, info.ecLevel, natural, codewords);
  // From here the work is done on copies and local buffers; info, matrix and size are written only
  // after the last step that can fail.
  QrSymbolInfo record = info;
  record.version = minVersion;
  const int n = QrSymbolSize(minVersion);
  const std::size_t modules = static_cast<std::size_t>(n) * n;
  if (matrix.size() < modules) return QR_ERR_UNDEFINED;
  std::vector<std::uint8_t> symbol, map, sequence;
  try {
    symbol.assign(modules, 0);
    map.assign(modules, 0);
    sequence.assign(static_cast<std::size_t>(QrLevelLayouts[minVersion][info.ecLevel].totalCodewords), 0);
  } catch (const std::bad_alloc&) {
    return QR_ERR_MEMORY;
  }
  QrBuildDataMap(record, map);
  // QrBuildSymbol takes both the map and the sequence, so both must be filled before it runs.
  if (const QrResult rc = QrInterleaveCodewords(record, codewords, byteCount, sequence); rc != QR_OK) return rc;
  if (const QrResult rc = QrBuildSymbol(record, symbol, map, sequence); rc != QR_OK) return rc;
  std::copy(symbol.begin(), symbol.end(), matrix.begin());
  info = record;
  size = n;
  return QR_OK;
}

}  // namespace qr2d::engine
