// SPDX-License-Identifier: Apache-2.0
// MicroDecCore, MicroDecodeMatrix and MicroParseData on arbitrary module
// matrices of the four Micro QR sizes. Input: a byte choosing the version
// (modulo 4) and, in (byte / 4) & 1, raw output; then the modules, one bit
// each, row by row, most significant bit first (missing bits are light).
// What decodes as text is encoded again from its segments, with the same
// version, level and mask, and must decode to the same stream.
#include <algorithm>
#include <vector>

#include "engine/micro_decoder.h"
#include "engine/micro_encoder.h"
#include "engine/micro_parser.h"
#include "targets/engine_checks.h"
#include "targets/fuzz_check.h"
#include "targets/fuzz_targets.h"

using namespace qr2d::engine;

namespace {

std::vector<std::uint8_t> MakeMatrix(FuzzInput bits, int size) {
  std::vector<std::uint8_t> matrix(static_cast<std::size_t>(size) * size, 0);
  for (std::size_t i = 0; i < matrix.size() && i / 8 < bits.size(); ++i)
    matrix[i] = (bits[i / 8] >> (7 - i % 8)) & 1;
  return matrix;
}

// The segments of a well-formed stream of Micro QR's four modes.
std::vector<MicroSegment> SegmentsOf(std::span<const std::uint8_t> stream, std::size_t length) {
  std::vector<MicroSegment> segments;
  for (std::size_t at = 0; at < length;) {
    const int mode = stream[at];
    const std::size_t count = static_cast<std::size_t>(stream[at + 1]) << 8 | stream[at + 2];
    const std::size_t bytes = mode == kQrModeKanji ? 2 * count : count;
    segments.push_back({mode, stream.subspan(at + 3, bytes)});
    at += 3 + bytes;
  }
  return segments;
}

// Our encoder, given what was read, writes a symbol that reads the same.
void CheckReencoded(const MicroSymbolInfo& read, std::span<const std::uint8_t> stream, std::size_t length) {
  const std::vector<MicroSegment> segments = SegmentsOf(stream, length);
  for (const MicroSegment& s : segments) FuzzCheck(MicroModeIndicator(s.mode) >= 0);
  MicroSymbolInfo info{read.version, read.level, read.mask, 0};
  std::vector<std::uint8_t> matrix(kMicroMaxModules);
  int size = 0;
  const QrResult rc = MicroEncodeSegments(info, segments, matrix, size);
  // A numeric group of 1000..1023 reads as ':' and more, which no encoder writes.
  if (rc == QR_ERR_UNDEFINED) return;
  FuzzCheck(rc == QR_OK);
  FuzzCheck(info.version == read.version && info.mask == read.mask);
  std::vector<std::uint8_t> again(static_cast<std::size_t>(MicroRequiredOutputLength(info.version, kQrOutputText)));
  std::int32_t againLength = static_cast<std::int32_t>(again.size());
  MicroSymbolInfo reread;
  FuzzCheck(MicroDecodeMatrix(reread, std::span(matrix).first(static_cast<std::size_t>(size) * size), size,
                              kQrOutputText, again.data(), againLength) == QR_OK);
  FuzzCheck(reread.level == read.level && reread.correctedCount == 0);
  FuzzCheck(static_cast<std::size_t>(againLength) == length);
  FuzzCheck(std::equal(stream.begin(), stream.begin() + static_cast<std::ptrdiff_t>(length) + 1, again.begin()));
}

}  // namespace

bool FuzzMicroDecodeMatrix(FuzzInput input) {
  const std::uint32_t lead = FuzzField(input, 0, 1);
  const int version = kMicroMinVersion + static_cast<int>(lead % 4);
  const bool raw = ((lead / 4) & 1) != 0;
  const int size = MicroSymbolSize(version);
  const std::vector<std::uint8_t> matrix = MakeMatrix(input.size() > 1 ? input.subspan(1) : FuzzInput{}, size);

  std::vector<std::uint8_t> data(16, 0);
  MicroSymbolInfo info;
  const QrResult core = MicroDecCore(info, matrix, size, data);
  FuzzCheck(FuzzIsResultCode(core));

  const std::int32_t kind = raw ? kQrOutputRaw : kQrOutputText;
  std::vector<std::uint8_t> out(static_cast<std::size_t>(MicroRequiredOutputLength(version, kind)));
  std::int32_t outLength = static_cast<std::int32_t>(out.size());
  MicroSymbolInfo entryInfo;
  const QrResult entry = MicroDecodeMatrix(entryInfo, matrix, size, kind, out.data(), outLength);
  FuzzCheck(FuzzIsResultCode(entry));
  if (core != QR_OK) {
    FuzzCheck(entry == core);
    return false;
  }
  const int number = MicroSymbolNumber(info.version, info.level);
  FuzzCheck(info.version == version && number >= 0);
  FuzzCheck(info.mask >= 0 && info.mask < kMicroMaskCount);
  const MicroSymbolEntry& symbolEntry = kMicroSymbols[static_cast<std::size_t>(number)];
  FuzzCheck(info.correctedCount >= 0 && info.correctedCount <= symbolEntry.correctable);
  FuzzCheck(entryInfo.version == info.version && entryInfo.level == info.level && entryInfo.mask == info.mask &&
            entryInfo.correctedCount == info.correctedCount);
  // A 4-bit last codeword leaves the low half of its byte zero.
  if (MicroHasHalfCodeword(symbolEntry)) FuzzCheck((data[static_cast<std::size_t>(symbolEntry.dataCodewords - 1)] & 0x0F) == 0);

  if (raw) {
    FuzzCheck(entry == QR_OK && outLength == symbolEntry.dataCodewords);
    FuzzCheck(std::equal(data.begin(), data.begin() + symbolEntry.dataCodewords, out.begin()));
    return true;
  }
  std::vector<std::uint8_t> stream(static_cast<std::size_t>(MicroMaxStreamLength(symbolEntry)));
  const QrResult parsed = MicroParseData(symbolEntry, data, stream);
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
  CheckReencoded(info, stream, static_cast<std::size_t>(parsed));
  return parsed > 0;
}
