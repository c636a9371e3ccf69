// SPDX-License-Identifier: Apache-2.0
#include "engine/decoder.h"

#include <algorithm>
#include <new>
#include <vector>

#include "engine/bch.h"
#include "engine/gf_rs.h"
#include "engine/layout.h"
#include "engine/parser.h"

namespace qr2d::engine {

namespace {

using Bytes = std::vector<std::uint8_t>;

bool ValidSize(int size) {
  return size >= QrSymbolSize(kQrMinVersion) && size <= QrSymbolSize(kQrMaxVersion) && (size - 17) % 4 == 0;
}

// Allocates a zeroed buffer; false when the heap refuses.
bool Allocate(Bytes& buffer, std::size_t size) {
  try {
    buffer.assign(size, 0);
    return true;
  } catch (const std::bad_alloc&) {
    return false;
  }
}

QrResult Fail(QrResult code, const char* text) {
  QrReportError(code, text);
  return code;
}

// Flips the masked data modules back; function modules stay as they are.
void UnmaskDataModules(std::span<std::uint8_t> matrix, std::span<const std::uint8_t> map, int size, int mask) {
  // The mask's tile walked along each row: no division per module.
  const QrMaskTile& tile = QrMaskTiles[static_cast<std::size_t>(mask)];
  for (int r = 0; r < size; ++r) {
    const auto& flips = tile[static_cast<std::size_t>(r % kQrMaskPeriod)];
    const std::size_t row = static_cast<std::size_t>(r) * size;
    for (int c = 0, j = 0; c < size; ++c, j = j + 1 == kQrMaskPeriod ? 0 : j + 1)
      matrix[row + c] ^= static_cast<std::uint8_t>(flips[static_cast<std::size_t>(j)] & (map[row + c] == 1 ? 1 : 0));
  }
}

// Gathers block b from the interleaved codewords: its k data codewords, then
// its error correction codewords.
void GatherBlock(const QrLevelLayout& layout, std::span<const std::uint8_t> paw, int block, RsBlockSize blockSize,
                 std::span<std::uint8_t> prssrc) {
  for (int j = 0; j < blockSize.k; ++j) prssrc[j] = paw[QrDataCodewordPosition(layout, block, j)];
  for (int j = 0; j < blockSize.n - blockSize.k; ++j) prssrc[blockSize.k + j] = paw[QrEcCodewordPosition(layout, block, j)];
}

// The block decoder checks only 2t syndromes; where the standard keeps
// further codewords for misdecode protection they would go unchecked. A
// corrected block must be a codeword in full, or its data would be wrong.
bool IsCodeword(std::span<const std::uint8_t> block, RsBlockSize blockSize, std::span<std::uint8_t> scratch) {
  // Where 2t is every error correction codeword, the block decoder's zero
  // syndromes already say so: the generator's roots are those 2t powers.
  if (2 * blockSize.t == blockSize.n - blockSize.k) return true;
  if (RsEncodeBlock(block.first(blockSize.k), scratch, blockSize) < 0) return false;
  return std::equal(block.begin() + blockSize.k, block.begin() + blockSize.n, scratch.begin() + blockSize.k);
}

// Corrects the blocks of one group (first = number of the group's first
// block) and stores their data codewords at dataOut[offset...]. Adds the
// corrections to sum.
QrResult CorrectGroup(QrMatrixWorkspace& ws, const QrLevelLayout& layout, std::span<const std::uint8_t> paw,
                      int first, int count, RsBlockSize blockSize, std::span<std::uint8_t> dataOut, int offset,
                      int& sum) {
  Bytes& prssrc = ws.prssrc;
  Bytes& prsdst = ws.prsdst;
  if (!Allocate(prssrc, blockSize.n) || !Allocate(prsdst, blockSize.n))
    return Fail(QR_ERR_MEMORY, "QrDecCore >> prssrc or prsdst");
  for (int g = 0; g < count; ++g) {
    GatherBlock(layout, paw, first + g, blockSize, prssrc);
    const QrResult v = RsDecodeBlock(prssrc, prsdst, blockSize);
    if (v < 0 || !IsCodeword(prsdst, blockSize, prssrc)) return Fail(QR_ERR_CODED_DATA, "QrDecCore >> RS(*,*,*)");
    std::copy_n(prsdst.begin(), blockSize.k, dataOut.begin() + offset + g * blockSize.k);
    sum += v;
  }
  return QR_OK;
}

}  // namespace

QrResult QrDecCore(QrSymbolInfo& info, std::span<std::uint8_t> matrix, std::span<std::uint8_t> dataOut) {
  QrMatrixWorkspace ws;
  return QrDecCore(ws, info, matrix, dataOut);
}

QrResult QrDecCore(QrMatrixWorkspace& ws, QrSymbolInfo& info, std::span<std::uint8_t> matrix,
                   std::span<std::uint8_t> dataOut) {
  if (info.version < kQrMinVersion || info.version > kQrMaxVersion)
    return Fail(QR_ERR_UNDEFINED, "QrDecCore >> version");
  const int size = QrSymbolSize(info.version);
  if (matrix.size() < static_cast<std::size_t>(size * size)) return Fail(QR_ERR_UNDEFINED, "QrDecCore >> matrix");

  QrResult rc = GetFormatInformation(info, matrix);
  if (rc != 0) return Fail(rc, "QrDecCore >> format information decoding");
  const QrLevelLayout& layout = QrLevelLayouts[info.version][QrEcIndicatorMap[info.ecLevel]];
  const int dataCodewords = layout.totalCodewords - layout.ecCodewords;
  if (dataOut.size() < static_cast<std::size_t>(dataCodewords)) return Fail(QR_ERR_MEMORY, "QrDecCore >> dataOut");

  if (info.version > 6) {  // versions 1..6 carry no version information
    rc = QrCheckVersionInfo(info, matrix);
    if (rc != 0) return Fail(rc, "QrDecCore >> version information decoding");
  }

  Bytes& pencarea = ws.pencarea;
  if (!Allocate(pencarea, static_cast<std::size_t>(size) * size)) return Fail(QR_ERR_MEMORY, "QrDecCore >> pencarea");
  QrBuildDataMap(info, pencarea);

  if (info.mask < 0 || info.mask > 7) return Fail(QR_ERR_UNDEFINED, "QrDecCore >> masking type");
  UnmaskDataModules(matrix, pencarea, size, info.mask);

  Bytes& paw = ws.paw;
  if (!Allocate(paw, layout.totalCodewords)) return Fail(QR_ERR_MEMORY, "QrDecCore >> paw");
  QrReadCodewords(info, matrix, pencarea, paw);

  int sum = 0;
  const RsBlockSize block1 = QrBlockSizes[layout.block1];
  rc = CorrectGroup(ws, layout, paw, 0, layout.count1, block1, dataOut, 0, sum);
  if (rc < 0) return rc;
  if (layout.block2 != -1) {
    rc = CorrectGroup(ws, layout, paw, layout.count1, layout.count2, QrBlockSizes[layout.block2], dataOut,
                      layout.count1 * block1.k, sum);
    if (rc < 0) return rc;
  }
  info.correctedCount = sum;
  return QR_OK;
}

QrResult QrDecodeMatrix(QrSymbolInfo& info, std::span<const std::uint8_t> matrix, int size,
                        std::int32_t outputKind, std::uint8_t* out, std::int32_t& outLength) {
  QrMatrixWorkspace ws;
  return QrDecodeMatrix(ws, info, matrix, size, outputKind, out, outLength);
}

QrResult QrDecodeMatrix(QrMatrixWorkspace& ws, QrSymbolInfo& info, std::span<const std::uint8_t> matrix, int size,
                        std::int32_t outputKind, std::uint8_t* out, std::int32_t& outLength) {
  if (!ValidSize(size) || matrix.size() < static_cast<std::size_t>(size) * size) return QR_ERR_UNDEFINED;
  const int version = QrVersionFromSize(size);
  const std::int32_t capacity = out == nullptr ? 0 : std::max<std::int32_t>(outLength, 0);
  if (capacity < QrRequiredOutputLength(version, outputKind)) return QR_ERR_MEMORY;

  Bytes& working = ws.working;
  Bytes& data = ws.data;
  if (!Allocate(working, static_cast<std::size_t>(size) * size)) return QR_ERR_MEMORY;
  info.version = version;
  if (!Allocate(data, QrLevelLayouts[version][0].totalCodewords)) return QR_ERR_MEMORY;
  std::copy_n(matrix.begin(), working.size(), working.begin());

  const QrResult rc = QrDecCore(ws, info, working, data);
  if (rc < 0) return rc;

  const std::span<std::uint8_t> output(out, static_cast<std::size_t>(capacity));
  if (outputKind == kQrOutputText) {
    const QrResult p = QrParseData(info, data, output);
    outLength = p;
    if (p == 0) return QR_ERR_NO_DATA;
    return p < 0 ? p : QR_OK;
  }
  const int dataCodewords = QrDataCodewords(version, QrEcIndicatorMap[info.ecLevel]);
  std::copy_n(data.begin(), dataCodewords, output.begin());
  return QR_OK;
}

}  // namespace qr2d::engine
