// SPDX-License-Identifier: Apache-2.0
// QrEncoding on arbitrary bytes, levels, masks and coding types; a symbol it
// makes must decode back to its input. Input: level byte, mask byte, coding
// type byte (mostly the four segment kinds, sometimes any other value), then
// the data.
#include <algorithm>
#include <array>
#include <vector>

#include "engine/decoder.h"
#include "engine/encoder.h"
#include "targets/engine_checks.h"
#include "targets/fuzz_check.h"
#include "targets/fuzz_targets.h"

using namespace qr2d::engine;

namespace {

constexpr std::size_t kHeader = 3;
constexpr std::array<std::int32_t, 4> kCodingTypes = {1, 2, 4, 13};

// 0..4 (4 is no level), or a negative value when the top bit is set.
std::int32_t LevelOf(std::uint32_t b) {
  return (b & 0x80) != 0 ? static_cast<std::int32_t>(b) - 256 : static_cast<std::int32_t>(b % 5);
}

// 0..9 (8 is automatic, 9 no mask), or a negative value when the top bit is set.
std::int32_t MaskOf(std::uint32_t b) {
  return (b & 0x80) != 0 ? static_cast<std::int32_t>(b) - 256 : static_cast<std::int32_t>(b % 10);
}

// One of the four segment kinds, or 0..31 and 129..160.
std::int32_t CodingTypeOf(std::uint32_t b) {
  if (b < 0xC0) return kCodingTypes[b % 4];
  const auto v = static_cast<std::int32_t>(b - 0xC0);
  return v < 32 ? v : v + 97;
}

// The decoded stream must be one segment of the coding type holding data.
void CheckDecodedSegment(std::span<const std::uint8_t> stream, std::int32_t length, std::int32_t codingType,
                         FuzzInput data) {
  const bool chinese = codingType == 13;
  const std::size_t head = chinese ? 4 : 3;
  FuzzCheck(static_cast<std::size_t>(length) == head + data.size());
  FuzzCheck(stream[0] == codingType);
  if (chinese) FuzzCheck(stream[1] == 1);
  const std::size_t count = static_cast<std::size_t>(stream[head - 2]) << 8 | stream[head - 1];
  FuzzCheck(count == (chinese ? data.size() / 2 : data.size()));
  FuzzCheck(std::equal(data.begin(), data.end(), stream.begin() + head));
}

}  // namespace

bool FuzzEncode(FuzzInput input) {
  QrSymbolInfo info{};
  info.ecLevel = LevelOf(FuzzField(input, 0, 1));
  const std::int32_t mask = MaskOf(FuzzField(input, 1, 1));
  info.mask = mask;
  info.codingType = CodingTypeOf(FuzzField(input, 2, 1));
  const std::int32_t codingType = info.codingType;
  const FuzzInput data = input.size() > kHeader ? input.subspan(kHeader) : FuzzInput{};

  std::vector<std::uint8_t> matrix(kQrMaxModules, 0);
  int size = -1;
  const QrResult rc = QrEncoding(info, data, matrix, size);
  FuzzCheck(FuzzIsResultCode(rc));
  if (rc != QR_OK) {
    // Nothing is handed out on failure.
    FuzzCheck(size == -1);
    FuzzCheck(std::all_of(matrix.begin(), matrix.end(), [](std::uint8_t m) { return m == 0; }));
    return false;
  }
  FuzzCheck(info.ecLevel >= 0 && info.ecLevel <= 3);
  FuzzCheck(std::find(kCodingTypes.begin(), kCodingTypes.end(), codingType) != kCodingTypes.end());
  FuzzCheck(mask >= 0 && mask <= 8);
  FuzzCheck(info.mask >= 0 && info.mask <= 7 && (mask == kQrMaskAuto || info.mask == mask));
  FuzzCheck(info.version >= kQrMinVersion && info.version <= kQrMaxVersion && size == QrSymbolSize(info.version));
  const std::size_t modules = static_cast<std::size_t>(size) * size;
  FuzzCheck(std::all_of(matrix.begin(), matrix.begin() + modules, [](std::uint8_t m) { return m <= 1; }));
  FuzzCheck(std::all_of(matrix.begin() + modules, matrix.end(), [](std::uint8_t m) { return m == 0; }));

  std::vector<std::uint8_t> out(static_cast<std::size_t>(QrRequiredOutputLength(info.version, kQrOutputText)));
  std::int32_t outLength = static_cast<std::int32_t>(out.size());
  QrSymbolInfo decoded{};
  const QrResult back = QrDecodeMatrix(decoded, std::span(matrix).first(modules), size, kQrOutputText, out.data(),
                                       outLength);
  FuzzCheck(back == QR_OK);
  FuzzCheck(decoded.version == info.version && decoded.mask == info.mask && decoded.correctedCount == 0);
  FuzzCheck(decoded.ecLevel == QrEcIndicatorMap[info.ecLevel]);
  CheckDecodedSegment(out, outLength, codingType, data);
  return true;
}
