// SPDX-License-Identifier: Apache-2.0
#include "engine/micro_decoder.h"

#include <algorithm>
#include <array>

#include "engine/gf_rs.h"
#include "engine/micro_layout.h"
#include "engine/micro_parser.h"

namespace qr2d::engine {

namespace {

using Modules = std::array<std::uint8_t, kMicroMaxModules>;
using Codewords = std::array<std::uint8_t, 24>;  // M4's 24 codewords are the most

// Reports the text and hands the code back, so that a failing step can report and return in one
// statement.
QrResult Fail(QrResult code, const char* text) {
  QrReportError(code, text);
  return code;
}

// Whether the block is a codeword: its check codewords are the data's. The
// block decoder looks at as many syndromes as it corrects errors; the
// codewords kept against misdecodes (and all of M1's) are checked here.
bool IsCodeword(const MicroSymbolEntry& entry, std::span<const std::uint8_t> block) {
  Codewords expected{};
  if (RsEncodeBlockAnyDegree(block.first(static_cast<std::size_t>(entry.dataCodewords)), expected,
                             MicroBlockOf(entry)) != QR_OK)
    return false;
  // The data codewords match themselves, so it is the recomputed check codewords that decide the
  // result.
  return std::equal(block.begin(), block.begin() + entry.totalCodewords, expected.begin());
}

// Corrects the block in place; returns the codewords corrected or
// QR_ERR_CODED_DATA. A 4-bit codeword corrected to a byte with a low half
// was no codeword of this symbol.
QrResult CorrectBlock(const MicroSymbolEntry& entry, std::span<std::uint8_t> block) {
  int corrected = 0;
  // A symbol that corrects nothing skips the decoder and keeps a count of 0; the codeword check
  // below is then its only error detection.
  if (entry.correctable > 0) {
    // Decoded into a separate array, so a failed correction leaves the block as it was read.
    Codewords out{};
    const QrResult rc = RsDecodeBlock(block, out, MicroBlockOf(entry));
    if (rc < 0) return rc;
    std::copy_n(out.begin(), entry.totalCodewords, block.begin());
    corrected = rc;
  }
  // Must follow the copy above: it tests the corrected block, not the one read from the matrix.
  if (!IsCodeword(entry, block)) return QR_ERR_CODED_DATA;
  // A half codeword was read with its low four bits zero, so 0xA0 passes here while 0xA4 means the
  // correction changed bits the symbol does not carry.
  if (MicroHasHalfCodeword(entry) && (block[static_cast<std::size_t>(entry.dataCodewords - 1)] & 0x0F) != 0)
    return QR_ERR_CODED_DATA;
  return corrected;
}

}  // namespace

// The order of steps matters: the format information gives the mask and the symbol number, the
// mask has to be undone before codewords are read, and the symbol number says how many there are.
// Neither info nor dataOut is written until the block has been accepted.
QrResult MicroDecCore(MicroSymbolInfo& info, std::span<const std::uint8_t> matrix, int size,
                      std::span<std::uint8_t> dataOut) {
  const int version = MicroVersionFromSize(size);
  // The version is tested first, so a side that is negative or otherwise impossible never reaches
  // the size_t product.
  if (version == 0 || matrix.size() < static_cast<std::size_t>(size) * size)
    return Fail(QR_ERR_UNDEFINED, "MicroDecCore >> matrix size");
  int symbolNumber = 0;
  int mask = 0;
  QrResult rc = MicroReadFormatInfo(size, matrix, symbolNumber, mask);
  if (rc < 0) return Fail(rc, "MicroDecCore >> format information decoding");
  const MicroSymbolEntry& entry = kMicroSymbols[static_cast<std::size_t>(symbolNumber)];
  // The side and the format information each imply a version. Going on with a mismatch would read
  // the codewords with the layout of a different symbol size.
  if (entry.version != version) return Fail(QR_ERR_FORMAT_INFO, "MicroDecCore >> symbol number of another version");
  if (dataOut.size() < static_cast<std::size_t>(entry.dataCodewords)) return Fail(QR_ERR_MEMORY, "MicroDecCore >> dataOut");

  // Reduced to 0 and 1 because unmasking toggles the lowest bit: a dark module stored as 255 would
  // become 254 and still count as dark. The copy also keeps the caller's matrix unchanged.
  Modules modules{};
  std::transform(matrix.begin(), matrix.begin() + static_cast<std::ptrdiff_t>(size) * size, modules.begin(),
                 [](std::uint8_t m) { return static_cast<std::uint8_t>(m != 0 ? 1 : 0); });
  MicroApplyMask(size, mask, modules);
  Codewords block{};
  MicroReadCodewords(entry, modules, block);
  rc = CorrectBlock(entry, std::span(block).first(static_cast<std::size_t>(entry.totalCodewords)));
  if (rc < 0) return Fail(QR_ERR_CODED_DATA, "MicroDecCore >> RS(*,*,*)");

  std::copy_n(block.begin(), entry.dataCodewords, dataOut.begin());
  info.version = version;
  info.level = entry.level;
  info.mask = mask;
  // By now rc holds the count from CorrectBlock; the bit distance of the format information it
  // held earlier is not passed on.
  info.correctedCount = rc;
  return QR_OK;
}

QrResult MicroDecodeMatrix(MicroSymbolInfo& info, std::span<const std::uint8_t> matrix, int size,
                           std::int32_t outputKind, std::uint8_t* out, std::int32_t& outLength) {
  const int version = MicroVersionFromSize(size);
  if (version == 0 || matrix.size() < static_cast<std::size_t>(size) * size) return QR_ERR_UNDEFINED;
  // A null buffer or a negative length counts as no capacity at all.
  const std::int32_t capacity = out == nullptr ? 0 : std::max<std::int32_t>(outLength, 0);
  if (capacity < MicroRequiredOutputLength(version, outputKind)) return QR_ERR_MEMORY;

  std::array<std::uint8_t, 16> data{};
  // Decoded into a local, so a failed decode leaves the caller's info untouched.
  MicroSymbolInfo read;
  const QrResult rc = MicroDecCore(read, matrix, size, data);
  if (rc < 0) return rc;
  // Set before parsing, so the symbol's parameters are available even when its text is empty or
  // malformed.
  info = read;
  // MicroDecCore does not return the symbol number, so the table entry is found again from version
  // and level.
  const MicroSymbolEntry& entry = kMicroSymbols[static_cast<std::size_t>(MicroSymbolNumber(read.version, read.level))];
  const std::span<std::uint8_t> output(out, static_cast<std::size_t>(capacity));
  if (outputKind == kQrOutputText) {
    const QrResult p = MicroParseData(entry, data, output);
    // Stored before the tests below, so the caller sees the parser's zero or negative result as
    // well as a length.
    outLength = p;
    if (p == 0) return QR_ERR_NO_DATA;
    return p < 0 ? p : QR_OK;
  }
  // The capacity check above covered the largest level of this version, so the copy fits.
  std::copy_n(data.begin(), entry.dataCodewords, output.begin());
  outLength = entry.dataCodewords;
  return QR_OK;
}

}  // namespace qr2d::engine
