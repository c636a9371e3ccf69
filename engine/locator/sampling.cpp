#include <algorithm>

#include "engine/locator/sampling.h"

namespace {

std::uint8_t ModuleOf(const QrCanvasView& canvas, std::int64_t x, std::int64_t y) {
  return canvas.pixels[static_cast<std::size_t>(y * canvas.width + x)] <= 200 ? 1 : 0;
}

// A mapped coordinate truncated toward zero lies in [0, limit) exactly when
// the value lies in (-1, limit); NaN lies nowhere.
bool Inside(float value, std::int32_t limit) { return value > -1.0f && value < static_cast<float>(limit); }

}  // namespace

QrResult QrSampleModules(const QrCanvasView& canvas, std::int32_t size, std::span<std::uint8_t> matrix,
                         QrPoint f1, std::int32_t s, float p) {
  const std::int32_t half = (s + 1) / 2;
  const auto offset = static_cast<std::int32_t>(3.5f * p);
  for (std::int32_t r = 0; r < size; ++r) {
    const std::int64_t y = std::int64_t{f1.y} - half - static_cast<std::int32_t>(static_cast<float>(r) * p) + offset;
    for (std::int32_t c = 0; c < size; ++c) {
      const std::int64_t x = std::int64_t{f1.x} + static_cast<std::int32_t>(static_cast<float>(c) * p) - offset + half;
      if (x < 0 || x >= canvas.width || y < 0 || y >= canvas.height) return QR_ERR_FINDER;
      matrix[r * size + c] = ModuleOf(canvas, x, y);
    }
  }
  return QR_OK;
}

void QrSampleModules(const QrCanvasView& canvas, std::int32_t size, std::span<std::uint8_t> matrix,
                     const ProjectiveMap& map) {
  const auto& k = map.c;
  std::fill_n(matrix.begin(), static_cast<std::size_t>(size) * size, std::uint8_t{0});
  for (std::int32_t r = 0; r < size; ++r) {
    const auto v = static_cast<float>(QrGridV(canvas.height, r) - 1);
    for (std::int32_t c = 0; c < size; ++c) {
      const auto u = static_cast<float>(QrGridU(c));
      const float d = k[7] * v + k[6] * u + 1.0f;
      if (d == 0.0f) break;
      const float x = (k[1] * v + k[0] * u + k[2]) / d;
      const float y = (k[4] * v + k[3] * u + k[5]) / d;
      if (!Inside(x, canvas.width) || !Inside(y, canvas.height)) break;
      matrix[r * size + c] = ModuleOf(canvas, static_cast<std::int32_t>(x), static_cast<std::int32_t>(y));
    }
  }
}
