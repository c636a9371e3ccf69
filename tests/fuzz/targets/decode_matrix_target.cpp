// SPDX-License-Identifier: Apache-2.0
// QrDecCore and QrParseData on arbitrary module matrices of every size.
// Input: a byte choosing the version (modulo 40) and, in (byte / 40) & 1, raw
// output; then the modules, one bit each, row by row, most significant bit
// first (missing bits are light). QrDecodeMatrix must give the same answer.
#include <algorithm>
#include <vector>

#include "engine/decoder.h"
#include "engine/parser.h"
#include "targets/engine_checks.h"
#include "targets/fuzz_check.h"
#include "targets/fuzz_targets.h"

using namespace qr2d::engine;

namespace {

constexpr std::int32_t kSentinel = -7;

std::vector<std::uint8_t> MakeMatrix(FuzzInput bits, int size) {
  std::vector<std::uint8_t> matrix(static_cast<std::size_t>(size) * size, 0);
  for (std::size_t i = 0; i < matrix.size() && i / 8 < bits.size(); ++i)
    matrix[i] = (bits[i / 8] >> (7 - i % 8)) & 1;
  return matrix;
}

// The most codewords the blocks of a layout can correct.
int CorrectableCodewords(const QrLevelLayout& layout) {
  const RsBlockSize s1 = QrBlockSizes[layout.block1];
  int sum = layout.count1 * (s1.n - s1.k) / 2;
  if (layout.block2 != -1) {
    const RsBlockSize s2 = QrBlockSizes[layout.block2];
    sum += layout.count2 * (s2.n - s2.k) / 2;
  }
  return sum;
}

}  // namespace

bool FuzzDecodeMatrix(FuzzInput input) {
  const std::uint32_t lead = FuzzField(input, 0, 1);
  const int version = 1 + static_cast<int>(lead % 40);
  const bool raw = ((lead / 40) & 1) != 0;
  const int size = QrSymbolSize(version);
  const std::vector<std::uint8_t> matrix = MakeMatrix(input.size() > 1 ? input.subspan(1) : FuzzInput{}, size);

  // The core on its own copy, with the largest data capacity of the version.
  std::vector<std::uint8_t> unmasked = matrix;
  std::vector<std::uint8_t> data(static_cast<std::size_t>(QrDataCodewords(version, 0)));
  QrSymbolInfo info{version, kSentinel, kSentinel, kSentinel, {kSentinel}};
  const QrResult core = QrDecCore(info, unmasked, data);
  FuzzCheck(FuzzIsResultCode(core));

  // The decode entry on the untouched matrix, with exactly the capacity it asks for.
  const std::int32_t kind = raw ? kQrOutputRaw : kQrOutputText;
  std::vector<std::uint8_t> out(static_cast<std::size_t>(QrRequiredOutputLength(version, kind)));
  std::int32_t outLength = static_cast<std::int32_t>(out.size());
  QrSymbolInfo entryInfo{};
  const QrResult entry = QrDecodeMatrix(entryInfo, matrix, size, kind, out.data(), outLength);
  FuzzCheck(FuzzIsResultCode(entry));

  if (core != QR_OK) {
    FuzzCheck(entry == core);
    return false;
  }
  FuzzCheck(info.version == version && info.ecLevel >= 0 && info.ecLevel <= 3);
  FuzzCheck(info.mask >= 0 && info.mask <= 7);
  const QrLevelLayout& layout = QrLevelLayouts[version][QrEcIndicatorMap[info.ecLevel]];
  FuzzCheck(info.correctedCount >= 0 && info.correctedCount <= CorrectableCodewords(layout));
  FuzzCheck(entryInfo.version == version && entryInfo.ecLevel == info.ecLevel && entryInfo.mask == info.mask &&
            entryInfo.correctedCount == info.correctedCount);

  const std::size_t dataCodewords = static_cast<std::size_t>(layout.totalCodewords - layout.ecCodewords);
  if (raw) {
    FuzzCheck(entry == QR_OK);
    FuzzCheck(std::equal(data.begin(), data.begin() + dataCodewords, out.begin()));
    return true;
  }
  std::vector<std::uint8_t> stream(static_cast<std::size_t>(QrMaxStreamLength(static_cast<int>(dataCodewords))));
  const QrResult parsed = QrParseData(info, std::span(data).first(dataCodewords), stream);
  FuzzCheck(FuzzIsResultCode(parsed) || parsed >= 0);
  FuzzCheck(parsed != QR_ERR_MEMORY);  // the documented capacity always suffices
  FuzzCheck(outLength == parsed);
  if (parsed < 0) {
    FuzzCheck(entry == parsed);
    return false;
  }
  FuzzCheck(entry == (parsed == 0 ? QR_ERR_NO_DATA : QR_OK));
  FuzzCheck(FuzzStreamWellFormed(stream, static_cast<std::size_t>(parsed)));
  FuzzCheck(std::equal(stream.begin(), stream.begin() + parsed + 1, out.begin()));
  return parsed > 0;
}
