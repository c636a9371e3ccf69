// SPDX-License-Identifier: Apache-2.0
#include "engine/micro_encoder.h"

#include <algorithm>
#include <array>
#include <new>
#include <vector>

#include "engine/gf_rs.h"
#include "engine/micro_layout.h"
#include "engine/micro_stream.h"

namespace qr2d::engine {

namespace {

using Modules = std::array<std::uint8_t, kMicroMaxModules>;

bool ValidRequest(const MicroSymbolInfo& info) {
  const auto level = static_cast<std::int32_t>(info.level);
  if (level < 0 || level > static_cast<std::int32_t>(MicroLevel::Q)) return false;
  if (info.mask < 0 || info.mask > kMicroMaskAuto) return false;
  if (info.version == 0) return true;
  return info.version >= kMicroMinVersion && info.version <= kMicroMaxVersion &&
         MicroSymbolNumber(info.version, info.level) >= 0;
}

// The versions to try: the one asked for, or all from M1.
std::pair<int, int> VersionRange(const MicroSymbolInfo& info) {
  if (info.version != 0) return {info.version, info.version};
  return {kMicroMinVersion, kMicroMaxVersion};
}

// The data codewords followed by the block's check codewords. A 4-bit last
// data codeword enters the division as its byte, low half zero.
QrResult AddErrorCorrection(const MicroSymbolEntry& entry, std::span<const std::uint8_t> data,
                            std::span<std::uint8_t> sequence) {
  return RsEncodeBlockAnyDegree(data.first(static_cast<std::size_t>(entry.dataCodewords)), sequence,
                                MicroBlockOf(entry));
}

// The mask to use: the one asked for, or the highest-scoring (the lowest
// number among equals).
int ChooseMask(const MicroSymbolInfo& info, int size, const Modules& unmasked) {
  if (info.mask != kMicroMaskAuto) return info.mask;
  int best = 0;
  int bestScore = -1;
  // The score reads only the right column and the bottom row, so only they
  // are masked for each trial.
  const auto masked = [&](int mask, int row, int col) {
    const int module = unmasked[static_cast<std::size_t>(row) * size + col] != 0 ? 1 : 0;
    return !MicroIsFunctionModule(row, col) && MicroMaskFlips(mask, row, col) ? module ^ 1 : module;
  };
  for (int mask = 0; mask < kMicroMaskCount; ++mask) {
    int right = 0, bottom = 0;
    for (int i = 1; i < size; ++i) {
      right += masked(mask, i, size - 1);
      bottom += masked(mask, size - 1, i);
    }
    const int score = MicroEdgeScore(right, bottom);
    if (score > bestScore) best = mask, bestScore = score;
  }
  return best;
}

// Error correction, placement, mask and format information for a stream
// already written into data.
QrResult FinishSymbol(MicroSymbolInfo& info, int symbolNumber, std::span<const std::uint8_t> data,
                      std::span<std::uint8_t> matrix, int& size) {
  const MicroSymbolEntry& entry = kMicroSymbols[symbolNumber];
  std::array<std::uint8_t, 24> sequence{};  // M4's 24 codewords are the most
  const QrResult rc = AddErrorCorrection(entry, data, sequence);
  if (rc != QR_OK) return rc;

  const int side = MicroSymbolSize(entry.version);
  Modules modules{};
  MicroPlaceFunctionPatterns(side, modules);
  MicroPlaceCodewords(entry, modules, sequence);
  const int mask = ChooseMask(info, side, modules);
  MicroApplyMask(side, mask, modules);
  MicroPlaceFormatInfo(side, symbolNumber, mask, modules);

  std::copy_n(modules.begin(), static_cast<std::size_t>(side) * side, matrix.begin());
  size = side;
  info.version = entry.version;
  info.mask = mask;
  return QR_OK;
}

// A plan as segments over its bytes.
struct PlannedText {
  std::vector<std::vector<std::uint8_t>> storage;
  std::vector<MicroSegment> segments;
};

PlannedText SegmentsOfPlan(const QrTextInput& input, std::span<const QrInputUnit> units,
                           std::span<const QrPlannedSegment> plan) {
  PlannedText text{QrPlanBytes(input, units, plan), {}};
  for (std::size_t i = 0; i < plan.size(); ++i) text.segments.push_back({plan[i].mode, text.storage[i]});
  return text;
}

}  // namespace

QrStreamFormat MicroStreamFormat(int version) {
  return {MicroModeIndicatorBits(version),
          MicroCountBits(kQrModeNumeric, version),
          MicroCountBits(kQrModeAlnum, version),
          MicroCountBits(kQrModeByte, version),
          MicroCountBits(kQrModeKanji, version),
          0};
}

QrResult MicroEncodeSegments(MicroSymbolInfo& info, std::span<const MicroSegment> segments,
                             std::span<std::uint8_t> matrix, int& size) {
  if (!ValidRequest(info) || matrix.size() < kMicroMaxModules) return QR_ERR_UNDEFINED;
  for (const MicroSegment& s : segments)
    if (MicroSegmentCharacters(s) < 0) return QR_ERR_UNDEFINED;
  const auto [first, last] = VersionRange(info);
  for (int version = first; version <= last; ++version) {
    const int symbolNumber = MicroSymbolNumber(version, info.level);
    if (symbolNumber < 0) continue;
    std::array<std::uint8_t, 16> data{};
    const QrResult rc = MicroWriteStream(kMicroSymbols[symbolNumber], segments, data);
    if (rc == QR_ERR_CAPACITY) continue;
    if (rc != QR_OK) return rc;
    return FinishSymbol(info, symbolNumber, data, matrix, size);
  }
  return QR_ERR_CAPACITY;
}

QrResult MicroEncodeText(MicroSymbolInfo& info, const QrTextInput& input, std::uint32_t modes,
                         std::span<std::uint8_t> matrix, int& size) {
  if (!ValidRequest(info) || matrix.size() < kMicroMaxModules) return QR_ERR_UNDEFINED;
  try {
    const std::vector<QrInputUnit> units = QrUnitsOf(input);
    const std::uint32_t allowed = modes & kMicroEveryMode;
    std::vector<QrPlannedSegment> plan;
    // M4 has every mode: what it cannot hold, no version can.
    if (QrPlanSegments(input.bytes, units, allowed, MicroStreamFormat(kMicroMaxVersion), plan) == SIZE_MAX)
      return QR_ERR_UNDEFINED;
    const auto [first, last] = VersionRange(info);
    for (int version = first; version <= last; ++version) {
      const int symbolNumber = MicroSymbolNumber(version, info.level);
      if (symbolNumber < 0) continue;
      const std::size_t bits = QrPlanSegments(input.bytes, units, allowed, MicroStreamFormat(version), plan);
      // SIZE_MAX: a character none of this version's modes holds.
      if (bits == SIZE_MAX || bits > static_cast<std::size_t>(kMicroSymbols[symbolNumber].dataBits)) continue;
      const PlannedText text = SegmentsOfPlan(input, units, plan);
      MicroSymbolInfo chosen = info;
      chosen.version = version;
      const QrResult rc = MicroEncodeSegments(chosen, text.segments, matrix, size);
      if (rc == QR_OK) info = chosen;
      return rc;
    }
    return QR_ERR_CAPACITY;
  } catch (const std::bad_alloc&) {
    return QR_ERR_MEMORY;
  }
}

}  // namespace qr2d::engine
