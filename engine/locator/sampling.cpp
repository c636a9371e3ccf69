// SPDX-License-Identifier: Apache-2.0
#include <algorithm>

#include "engine/locator/canvas_pixels.h"
#include "engine/locator/sampling.h"

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace qr2d::engine {

namespace {

// A module is 1 (dark) when its canvas pixel is 200 or below.
template <typename Canvas>
std::uint8_t ModuleOf(const Canvas& canvas, std::int64_t x, std::int64_t y) {
  // Does no bounds check of its own: both samplers test (x, y) against the canvas's width and
  // height before they come here.
  return canvas.At(x, y) <= 200 ? 1 : 0;
}

// A mapped coordinate truncated toward zero lies in [0, limit) exactly when
// the value lies in (-1, limit); NaN lies nowhere.
bool Inside(float value, std::int32_t limit) { return value > -1.0f && value < static_cast<float>(limit); }

// Steps from f1, which stands for the centre of module (3, 3): offset goes back 3.5 modules to the
// symbol's edge, and half moves from a module's edge into it. With f1 = (100, 200), p = 10 and s =
// 10, offset is 35 and half is 5, so module (0, 0) is read at (70, 230) and module (3, 3) at (100,
// 200). On QR_ERR_FINDER the matrix keeps the modules written so far.
template <typename Canvas>
QrResult SampleRegularGrid(const Canvas& canvas, std::int32_t size, std::span<std::uint8_t> matrix, QrPoint f1,
                           std::int32_t s, float p) {
  const std::int32_t half = (s + 1) / 2;
  const auto offset = static_cast<std::int32_t>(3.5f * p);
  for (std::int32_t r = 0; r < size; ++r) {
    // y falls as r grows, since the canvas's rows run upwards. Each product is truncated afresh
    // from r, so rounding does not add up along the grid.
    const std::int64_t y = std::int64_t{f1.y} - half - static_cast<std::int32_t>(static_cast<float>(r) * p) + offset;
    for (std::int32_t c = 0; c < size; ++c) {
      const std::int64_t x = std::int64_t{f1.x} + static_cast<std::int32_t>(static_cast<float>(c) * p) - offset + half;
      if (x < 0 || x >= canvas.width || y < 0 || y >= canvas.height) return QR_ERR_FINDER;
      matrix[r * size + c] = ModuleOf(canvas, x, y);
    }
  }
  return QR_OK;
}

template <typename Canvas>
void SampleThroughMap(const Canvas& canvas, std::int32_t size, std::span<std::uint8_t> matrix,
                      const ProjectiveMap& map) {
  const auto& k = map.c;
  // Must come before the sampling: a row that stops early writes nothing more, and these zeros are
  // what make its remaining modules light.
  std::fill_n(matrix.begin(), static_cast<std::size_t>(size) * size, std::uint8_t{0});
  for (std::int32_t r = 0; r < size; ++r) {
    const auto v = static_cast<float>(QrGridV(canvas.height, r) - 1);
    std::int32_t c = 0;
#if defined(__SSE2__)
    // Four modules at a time, with the same operations in the same order
    // lane by lane; at the first group with a position the row loop below
    // would stop at, that loop takes over from the group's first module.
    const __m128 dv = _mm_set1_ps(k[7] * v), xv = _mm_set1_ps(k[1] * v), yv = _mm_set1_ps(k[4] * v);
    const __m128 width = _mm_set1_ps(static_cast<float>(canvas.width));
    const __m128 height = _mm_set1_ps(static_cast<float>(canvas.height));
    const __m128 minusOne = _mm_set1_ps(-1.0f), one = _mm_set1_ps(1.0f);
    for (; c + 4 <= size; c += 4) {
      // Covers whole groups only: at size 25 it takes 24 modules and leaves the last to the loop
      // below.
      const __m128 u = _mm_cvtepi32_ps(_mm_setr_epi32(QrGridU(c), QrGridU(c + 1), QrGridU(c + 2), QrGridU(c + 3)));
      const __m128 d = _mm_add_ps(_mm_add_ps(dv, _mm_mul_ps(_mm_set1_ps(k[6]), u)), one);
      const __m128 x = _mm_div_ps(_mm_add_ps(_mm_add_ps(xv, _mm_mul_ps(_mm_set1_ps(k[0]), u)), _mm_set1_ps(k[2])), d);
      const __m128 y = _mm_div_ps(_mm_add_ps(_mm_add_ps(yv, _mm_mul_ps(_mm_set1_ps(k[3]), u)), _mm_set1_ps(k[5])), d);
      const __m128 inside = _mm_and_ps(_mm_and_ps(_mm_cmpgt_ps(x, minusOne), _mm_cmplt_ps(x, width)),
                                       _mm_and_ps(_mm_cmpgt_ps(y, minusOne), _mm_cmplt_ps(y, height)));
      // NaN fails the ordered comparisons, so it ends the group too. As c has not moved on, a stop
      // at module 6 lets the loop below still write 4 and 5 of the group 4 to 7.
      if (_mm_movemask_ps(_mm_and_ps(inside, _mm_cmpneq_ps(d, _mm_setzero_ps()))) != 0xF) break;
      // _mm_store_si128 needs 16-byte aligned addresses.
      alignas(16) std::int32_t xs[4], ys[4];
      // Truncates toward zero like the cast in the loop below, so -0.5 reads pixel 0 in both.
      _mm_store_si128(reinterpret_cast<__m128i*>(xs), _mm_cvttps_epi32(x));
      _mm_store_si128(reinterpret_cast<__m128i*>(ys), _mm_cvttps_epi32(y));
      for (int i = 0; i < 4; ++i) matrix[r * size + c + i] = ModuleOf(canvas, xs[i], ys[i]);
    }
#endif
    for (; c < size; ++c) {
      const auto u = static_cast<float>(QrGridU(c));
      const float d = k[7] * v + k[6] * u + 1.0f;
      if (d == 0.0f) break;
      const float x = (k[1] * v + k[0] * u + k[2]) / d;
      const float y = (k[4] * v + k[3] * u + k[5]) / d;
      // Ends the row instead of skipping the module, so later positions are not tried even if they
      // would fall inside again.
      if (!Inside(x, canvas.width) || !Inside(y, canvas.height)) break;
      matrix[r * size + c] = ModuleOf(canvas, static_cast<std::int32_t>(x), static_cast<std::int32_t>(y));
    }
  }
}

}  // namespace

QrResult QrSampleModules(const QrCanvasView& canvas, std::int32_t size, std::span<std::uint8_t> matrix,
                         QrPoint f1, std::int32_t s, float p) {
  return SampleRegularGrid(QrCanvasBytes{canvas}, size, matrix, f1, s, p);
}

// Returns nothing: a caller cannot tell a row cut short from one whose last modules are light.
void QrSampleModules(const QrCanvasView& canvas, std::int32_t size, std::span<std::uint8_t> matrix,
                     const ProjectiveMap& map) {
  SampleThroughMap(QrCanvasBytes{canvas}, size, matrix, map);
}

// The wrapper offers the same width, height and At as the byte canvas, so one template serves both
// and the bounds rules stay alike.
QrResult QrSampleModules(const QrMappedCanvas& canvas, std::int32_t size, std::span<std::uint8_t> matrix,
                         QrPoint f1, std::int32_t s, float p) {
  return SampleRegularGrid(QrCanvasThroughMap{canvas}, size, matrix, f1, s, p);
}

void QrSampleModules(const QrMappedCanvas& canvas, std::int32_t size, std::span<std::uint8_t> matrix,
                     const ProjectiveMap& map) {
  SampleThroughMap(QrCanvasThroughMap{canvas}, size, matrix, map);
}

}  // namespace qr2d::engine
