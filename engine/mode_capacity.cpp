#include "engine/mode_capacity.h"

#include <array>
#include <span>

#include "engine/encoder.h"
#include "engine/segments.h"

namespace {

// More characters than any symbol holds in any mode (7089 digits at L).
constexpr std::size_t kBeyondAnyCapacity = 7090;

struct ModeSample {
  QrSegmentEncoder encoder;
  std::array<std::uint8_t, 2> character;  // one character of the mode
  std::size_t width;                      // its bytes
};

bool SampleFor(std::int32_t codingType, ModeSample& sample) {
  switch (codingType) {
    case 1: sample = {QrEncodeNumericSegment, {'0', 0}, 1}; return true;
    case 2: sample = {QrEncodeAlphanumericSegment, {'A', 0}, 1}; return true;
    case 4: sample = {QrEncodeByteSegment, {'a', 0}, 1}; return true;
    case 13: sample = {QrEncodeChineseSegment, {0xB0, 0xA1}, 2}; return true;
    default: return false;
  }
}

}  // namespace

std::size_t QrModeCapacity(std::int32_t codingType, std::int32_t levelIndex) {
  ModeSample sample{};
  if (levelIndex < 0 || levelIndex > 3 || !SampleFor(codingType, sample)) return 0;
  // The segment encoders themselves decide, so this agrees with them exactly.
  std::array<std::uint8_t, 2 * kBeyondAnyCapacity> text{};
  for (std::size_t i = 0; i < text.size(); i += sample.width)
    for (std::size_t k = 0; k < sample.width; ++k) text[i + k] = sample.character[k];
  std::array<std::uint8_t, kQrDataBufferSize> stream{};
  const auto fits = [&](std::size_t count) {
    QrSymbolInfo info{};
    info.ecLevel = levelIndex;
    stream.fill(0);
    std::size_t byteCount = 0;
    return sample.encoder(info, std::span(text).first(count * sample.width), stream, byteCount) == QR_OK;
  };
  std::size_t fitting = 0, failing = kBeyondAnyCapacity;  // fits(fitting), !fits(failing)
  while (failing - fitting > 1) {
    const std::size_t middle = fitting + (failing - fitting) / 2;
    (fits(middle) ? fitting : failing) = middle;
  }
  return fitting;
}
