// SPDX-License-Identifier: Apache-2.0
#include "engine/segmentation.h"

#include <algorithm>
#include <array>
#include <limits>

#include "engine/kanji.h"
#include "engine/segments.h"
#include "engine/tables.h"

namespace qr2d::engine {

namespace {

constexpr std::size_t kNever = std::numeric_limits<std::size_t>::max();

// The states of the programme: the mode of the open segment and, for numeric
// and alphanumeric, its character count modulo the group size, since a digit
// costs 4, 3, 3 bits in turn and an alphanumeric character 6, 5.
enum State : int { kNum0, kNum1, kNum2, kAlnum0, kAlnum1, kByte, kKanji, kHanzi, kStates };

constexpr std::array<int, 5> kModes = {kQrModeNumeric, kQrModeAlnum, kQrModeByte, kQrModeKanji, kQrModeHanzi};
constexpr std::array<int, kStates> kStateMode = {kQrModeNumeric, kQrModeNumeric, kQrModeNumeric, kQrModeAlnum,
                                                  kQrModeAlnum,   kQrModeByte,    kQrModeKanji,   kQrModeHanzi};

// Mode indicator, the Chinese subset indicator, and the count field.
std::size_t HeaderBits(int mode, const QrStreamFormat& format) {
  return static_cast<std::size_t>(format.modeBits + (mode == kQrModeHanzi ? 4 : 0) + format.CountBits(mode));
}

// The state after one more character, from a segment of that mode in state
// s (or from a fresh segment when s is of another mode), and its bits.
struct Step {
  State next;
  std::size_t bits;
};

Step Advance(State s, int mode, std::size_t byteLength) {
  switch (mode) {
    case kQrModeNumeric:
      if (s == kNum0) return {kNum1, 4};
      if (s == kNum1) return {kNum2, 3};
      if (s == kNum2) return {kNum0, 3};
      return {kNum1, 4};
    case kQrModeAlnum:
      if (s == kAlnum0) return {kAlnum1, 6};
      if (s == kAlnum1) return {kAlnum0, 5};
      return {kAlnum1, 6};
    case kQrModeByte: return {kByte, 8 * byteLength};
    case kQrModeKanji: return {kKanji, 13};
    default: return {kHanzi, 13};
  }
}

bool UnitFits(int mode, const QrInputUnit& unit, std::span<const std::uint8_t> bytes) {
  switch (mode) {
    case kQrModeNumeric: return unit.length == 1 && bytes[0] >= '0' && bytes[0] <= '9';
    case kQrModeAlnum: return unit.length == 1 && QrAlphanumericValue(bytes[0]) >= 0;
    case kQrModeByte: return unit.byteMode;
    case kQrModeKanji: return unit.kanji >= 0;
    case kQrModeHanzi: return unit.hanzi >= 0;
    default: return false;
  }
}

}  // namespace

int QrStreamFormat::CountBits(int mode) const {
  switch (mode) {
    case kQrModeNumeric: return numericCount;
    case kQrModeAlnum: return alnumCount;
    case kQrModeByte: return byteCount;
    case kQrModeKanji: return kanjiCount;
    case kQrModeHanzi: return hanziCount;
    default: return 0;
  }
}

QrStreamFormat QrStreamFormatOf(int version) {
  return {4,
          QrCountBits(kQrModeNumeric, version),
          QrCountBits(kQrModeAlnum, version),
          QrCountBits(kQrModeByte, version),
          QrCountBits(kQrModeKanji, version),
          QrCountBits(kQrModeHanzi, version)};
}

std::vector<QrInputUnit> QrUnitsOf(const QrTextInput& input) {
  if (!input.units.empty()) return {input.units.begin(), input.units.end()};
  return std::vector<QrInputUnit>(input.bytes.size());
}

std::vector<std::vector<std::uint8_t>> QrPlanBytes(const QrTextInput& input, std::span<const QrInputUnit> units,
                                                   std::span<const QrPlannedSegment> plan) {
  std::vector<std::size_t> offsets(units.size() + 1, 0);
  for (std::size_t i = 0; i < units.size(); ++i) offsets[i + 1] = offsets[i] + units[i].length;
  std::vector<std::vector<std::uint8_t>> out;
  out.reserve(plan.size());
  for (const QrPlannedSegment& s : plan) {
    std::vector<std::uint8_t>& bytes = out.emplace_back();
    const std::size_t end = s.firstUnit + s.unitCount;
    if (s.mode != kQrModeKanji && s.mode != kQrModeHanzi) {
      bytes.assign(input.bytes.begin() + static_cast<std::ptrdiff_t>(offsets[s.firstUnit]),
                   input.bytes.begin() + static_cast<std::ptrdiff_t>(offsets[end]));
      continue;
    }
    for (std::size_t u = s.firstUnit; u < end; ++u) {
      std::uint8_t first = 0;
      std::uint8_t second = 0;
      const QrResult rc = s.mode == kQrModeKanji
                              ? QrKanjiBytes(static_cast<std::uint32_t>(units[u].kanji), first, second)
                              : QrHanziBytes(static_cast<std::uint32_t>(units[u].hanzi), first, second);
      if (rc != QR_OK) continue;  // a plan only holds units with the mode's value
      bytes.push_back(first);
      bytes.push_back(second);
    }
  }
  return out;
}

std::size_t QrSegmentBits(int mode, std::size_t count, std::size_t byteLength, int version) {
  return QrSegmentBits(mode, count, byteLength, QrStreamFormatOf(version));
}

std::size_t QrSegmentBits(int mode, std::size_t count, std::size_t byteLength, const QrStreamFormat& format) {
  std::size_t data = 0;
  switch (mode) {
    case kQrModeNumeric: data = 10 * (count / 3) + std::array<std::size_t, 3>{0, 4, 7}[count % 3]; break;
    case kQrModeAlnum: data = 11 * (count / 2) + 6 * (count % 2); break;
    case kQrModeByte: data = 8 * byteLength; break;
    default: data = 13 * count; break;
  }
  return HeaderBits(mode, format) + data;
}

std::size_t QrPlanSegments(std::span<const std::uint8_t> bytes, std::span<const QrInputUnit> units,
                           std::uint32_t modes, int version, std::vector<QrPlannedSegment>& plan) {
  return QrPlanSegments(bytes, units, modes, QrStreamFormatOf(version), plan);
}

std::size_t QrPlanSegments(std::span<const std::uint8_t> bytes, std::span<const QrInputUnit> units,
                           std::uint32_t modes, const QrStreamFormat& format, std::vector<QrPlannedSegment>& plan) {
  plan.clear();
  const std::size_t n = units.size();
  // The units must cover the bytes exactly, a byte or more each.
  std::size_t covered = 0;
  for (const QrInputUnit& u : units) {
    if (u.length == 0) return kNever;
    covered += u.length;
  }
  if (covered != bytes.size()) return kNever;
  // cost[i][s]: fewest bits for the first i units with the last segment in
  // state s; from[i][s]: the state before unit i-1 (kStates: none).
  std::vector<std::array<std::size_t, kStates>> cost(n + 1);
  std::vector<std::array<std::uint8_t, kStates>> from(n + 1);
  std::vector<std::array<bool, kStates>> fresh(n + 1);  // unit i-1 began a new segment
  for (auto& c : cost) c.fill(kNever);
  std::size_t at = 0;  // byte offset of unit i
  for (std::size_t i = 0; i < n; ++i) {
    const std::span<const std::uint8_t> unitBytes = bytes.subspan(at, units[i].length);
    // The cheapest way to have encoded the first i units, for a new segment.
    std::size_t best = i == 0 ? 0 : kNever;
    int bestState = kStates;
    for (int s = 0; i > 0 && s < kStates; ++s)
      if (cost[i][s] < best) best = cost[i][s], bestState = s;
    if (best == kNever) break;
    for (const int mode : kModes) {
      if ((modes & QrModeBit(mode)) == 0 || format.CountBits(mode) == 0 || !UnitFits(mode, units[i], unitBytes))
        continue;
      // A new segment of this mode after the cheapest ending so far.
      const Step open = Advance(kStates, mode, units[i].length);
      const std::size_t openCost = best + HeaderBits(mode, format) + open.bits;
      if (openCost < cost[i + 1][open.next]) {
        cost[i + 1][open.next] = openCost;
        from[i + 1][open.next] = static_cast<std::uint8_t>(bestState);
        fresh[i + 1][open.next] = true;
      }
      // The open segment of this mode, in any of its states, goes on.
      for (int t = 0; t < kStates; ++t) {
        if (kStateMode[t] != mode || cost[i][t] == kNever) continue;
        const Step step = Advance(static_cast<State>(t), mode, units[i].length);
        if (cost[i][t] + step.bits < cost[i + 1][step.next]) {
          cost[i + 1][step.next] = cost[i][t] + step.bits;
          from[i + 1][step.next] = static_cast<std::uint8_t>(t);
          fresh[i + 1][step.next] = false;
        }
      }
    }
    at += units[i].length;
  }
  if (n == 0) return 0;
  int state = kStates;
  std::size_t total = kNever;
  for (int s = 0; s < kStates; ++s)
    if (cost[n][s] < total) total = cost[n][s], state = s;
  if (total == kNever) return kNever;
  // Back from the end: each fresh step closes a segment.
  std::size_t end = n;
  for (std::size_t i = n; i > 0; --i) {
    const int before = from[i][state];
    if (fresh[i][state]) {
      plan.push_back({kStateMode[state], i - 1, end - (i - 1)});
      end = i - 1;
    }
    state = before;
  }
  std::reverse(plan.begin(), plan.end());
  return total;
}

}  // namespace qr2d::engine
