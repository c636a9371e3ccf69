// SPDX-License-Identifier: Apache-2.0
#include "engine/mode_capacity.h"

#include <array>
#include <span>
#include <vector>

#include "engine/encoder.h"
#include "engine/kanji.h"
#include "engine/mixed_encoder.h"

namespace qr2d::engine {

namespace {

// More characters than any symbol holds in any mode (7089 digits at L).
constexpr std::size_t kBeyondAnyCapacity = 7090;

// One character of a mode, its bytes, and the units that tell the mixed
// encoder what it is.
struct ModeSample {
  int mode = 0;
  std::array<std::uint8_t, 2> character{};
  std::size_t width = 1;
  QrInputUnit unit{};
};

bool SampleFor(std::int32_t codingType, ModeSample& sample) {
  switch (codingType) {
    case 1: sample = {kQrModeNumeric, {'0', 0}, 1, {}}; return true;
    case 2: sample = {kQrModeAlnum, {'A', 0}, 1, {}}; return true;
    case 4: sample = {kQrModeByte, {'a', 0}, 1, {}}; return true;
    // Shift JIS 889F, the first kanji of level 1.
    case 8:
      sample = {kQrModeKanji, {0x88, 0x9F}, 2, {2, static_cast<std::int16_t>(QrKanjiValue(0x88, 0x9F)), -1, true}};
      return true;
    // GB 2312 B0A1, the first hanzi: its 13-bit value (0xB0 - 0xA1) * 0x60.
    case 13: sample = {kQrModeHanzi, {0xB0, 0xA1}, 2, {2, -1, 15 * 0x60, true}}; return true;
    default: return false;
  }
}

}  // namespace

std::size_t QrModeCapacity(std::int32_t codingType, std::int32_t levelIndex) {
  ModeSample sample{};
  if (levelIndex < 0 || levelIndex > 3 || !SampleFor(codingType, sample)) return 0;
  // The encoder qr2d uses decides, so this agrees with it exactly.
  std::vector<std::uint8_t> text(2 * kBeyondAnyCapacity);
  for (std::size_t i = 0; i < text.size(); i += sample.width)
    for (std::size_t k = 0; k < sample.width; ++k) text[i + k] = sample.character[k];
  const std::vector<QrInputUnit> units(sample.width > 1 ? kBeyondAnyCapacity : 0, sample.unit);
  std::vector<std::uint8_t> matrix(kQrMaxModules);
  QrMixedOptions options;
  options.modes = QrModeBit(sample.mode);
  const auto fits = [&](std::size_t count) {
    QrSymbolInfo info{};
    info.ecLevel = levelIndex;
    info.mask = 0;  // the mask changes nothing of the capacity
    const QrTextInput input{std::span(text).first(count * sample.width),
                            std::span(units).first(units.empty() ? 0 : count)};
    int size = 0;
    return QrEncodeMixed(info, input, options, matrix, size) == QR_OK;
  };
  std::size_t fitting = 0, failing = kBeyondAnyCapacity;  // fits(fitting), !fits(failing)
  while (failing - fitting > 1) {
    const std::size_t middle = fitting + (failing - fitting) / 2;
    (fits(middle) ? fitting : failing) = middle;
  }
  return fitting;
}

}  // namespace qr2d::engine
