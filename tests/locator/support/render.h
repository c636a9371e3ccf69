// SPDX-License-Identifier: Apache-2.0
// A small renderer of module matrices into 24-bit pictures for the locator's
// tests and benchmark: module size, rotation, affine and mild perspective
// warp, blur, noise, brightness and margin. Header-only so that the benchmark
// program can use it too.
#pragma once

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <random>
#include <span>
#include <vector>

namespace render {

// Unpadded bottom-up BGR rows, as the locator reads them.
struct Picture {
  std::int32_t width = 0;
  std::int32_t height = 0;
  std::vector<std::uint8_t> pixels;
};

struct Options {
  double moduleSize = 4;    // pixels per module
  double rotation = 0;      // degrees, counter-clockwise as displayed
  double shear = 0;         // x += shear * y before the rotation
  double stretch = 1;       // y *= stretch before the rotation
  double perspective = 0;   // the right half shrinks by about this fraction
  double quietZone = 4;     // light modules around the symbol
  std::int32_t border = 0;  // extra pixels around the fitted picture
  std::int32_t width = 0;   // fixed picture size when both are set
  std::int32_t height = 0;
  double offsetX = 0;       // symbol centre relative to the picture centre,
  double offsetY = 0;       // in pixels, y down as displayed
  int blur = 0;             // box blur radius in pixels
  double noise = 0;         // Gaussian noise, grey levels
  int dark = 0;             // grey levels of the two module colours
  int light = 255;
  int supersample = 2;      // samples per pixel side
  unsigned seed = 1;
};

using Mat3 = std::array<double, 9>;

inline Mat3 Multiply(const Mat3& a, const Mat3& b) {
  Mat3 r{};
  for (int i = 0; i < 3; ++i)
    for (int j = 0; j < 3; ++j)
      for (int k = 0; k < 3; ++k) r[i * 3 + j] += a[i * 3 + k] * b[k * 3 + j];
  return r;
}

inline Mat3 Inverse(const Mat3& m) {
  const double a = m[0], b = m[1], c = m[2], d = m[3], e = m[4], f = m[5], g = m[6], h = m[7], i = m[8];
  const double A = e * i - f * h, B = -(d * i - f * g), C = d * h - e * g;
  const double det = a * A + b * B + c * C;
  return {A / det, -(b * i - c * h) / det, (b * f - c * e) / det,
          B / det, (a * i - c * g) / det,  -(a * f - c * d) / det,
          C / det, -(a * h - b * g) / det, (a * e - b * d) / det};
}

inline std::array<double, 2> Apply(const Mat3& m, double x, double y) {
  const double w = m[6] * x + m[7] * y + m[8];
  return {(m[0] * x + m[1] * y + m[2]) / w, (m[3] * x + m[4] * y + m[5]) / w};
}

// Symbol plane (modules, y down, origin at the top-left module's corner) to
// the picture as displayed (pixels, y down), before the final translation.
inline Mat3 SymbolToPicture(int size, const Options& o) {
  const double half = size / 2.0, s = o.moduleSize;
  const double t = o.rotation * std::acos(-1.0) / 180.0, cs = std::cos(t), sn = std::sin(t);
  const Mat3 centre = {s, 0, -half * s, 0, s, -half * s, 0, 0, 1};
  const Mat3 affine = {1, o.shear, 0, 0, o.stretch, 0, 0, 0, 1};
  const Mat3 rotate = {cs, sn, 0, -sn, cs, 0, 0, 0, 1};
  const double extent = (size / 2.0 + o.quietZone) * s;
  const Mat3 perspective = {1, 0, 0, 0, 1, 0, o.perspective / extent, 0, 1};
  return Multiply(perspective, Multiply(rotate, Multiply(affine, centre)));
}

inline void BoxBlur(std::vector<double>& grey, int w, int h, int r) {
  std::vector<double> tmp(grey.size());
  auto pass = [&](const std::vector<double>& in, std::vector<double>& out, bool horizontal) {
    for (int y = 0; y < h; ++y)
      for (int x = 0; x < w; ++x) {
        double sum = 0;
        for (int k = -r; k <= r; ++k) {
          const int xx = horizontal ? std::clamp(x + k, 0, w - 1) : x;
          const int yy = horizontal ? y : std::clamp(y + k, 0, h - 1);
          sum += in[yy * w + xx];
        }
        out[y * w + x] = sum / (2 * r + 1);
      }
  };
  pass(grey, tmp, true);
  pass(tmp, grey, false);
}

// Renders the size x size matrix (row 0 on top, 1 dark).
inline Picture RenderSymbol(std::span<const std::uint8_t> matrix, int size, const Options& o) {
  Mat3 forward = SymbolToPicture(size, o);
  // The picture: the fitted box of the symbol with its quiet zone, or fixed.
  const double q = o.quietZone;
  double minX = 1e300, maxX = -1e300, minY = 1e300, maxY = -1e300;
  for (auto [cx, cy] : std::array<std::array<double, 2>, 4>{{{-q, -q}, {size + q, -q}, {-q, size + q}, {size + q, size + q}}}) {
    const auto p = Apply(forward, cx, cy);
    minX = std::min(minX, p[0]), maxX = std::max(maxX, p[0]);
    minY = std::min(minY, p[1]), maxY = std::max(maxY, p[1]);
  }
  Picture pic;
  if (!(maxX - minX < 20000 && maxY - minY < 20000)) return pic;  // a warp beyond reason: no picture
  pic.width = o.width > 0 ? o.width : static_cast<int>(std::ceil(maxX - minX - 1e-6)) + 2 * o.border;
  pic.height = o.height > 0 ? o.height : static_cast<int>(std::ceil(maxY - minY - 1e-6)) + 2 * o.border;
  const double tx = pic.width / 2.0 - (o.width > 0 ? 0 : (minX + maxX) / 2) + o.offsetX;
  const double ty = pic.height / 2.0 - (o.height > 0 ? 0 : (minY + maxY) / 2) + o.offsetY;
  forward = Multiply(Mat3{1, 0, tx, 0, 1, ty, 0, 0, 1}, forward);
  const Mat3 backward = Inverse(forward);

  const int w = pic.width, h = pic.height, ss = std::max(1, o.supersample);
  std::vector<double> grey(static_cast<std::size_t>(w) * h);
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) {
      int dark = 0;
      for (int i = 0; i < ss; ++i)
        for (int j = 0; j < ss; ++j) {
          const auto m = Apply(backward, x + (j + 0.5) / ss, y + (i + 0.5) / ss);
          const double mx = std::floor(m[0]), my = std::floor(m[1]);
          if (mx >= 0 && my >= 0 && mx < size && my < size &&
              matrix[static_cast<int>(my) * size + static_cast<int>(mx)] != 0)
            ++dark;
        }
      const double f = static_cast<double>(dark) / (ss * ss);
      grey[static_cast<std::size_t>(y) * w + x] = o.light + f * (o.dark - o.light);
    }
  if (o.blur > 0) BoxBlur(grey, w, h, o.blur);
  std::mt19937 rng(o.seed);
  std::normal_distribution<double> noise(0.0, o.noise > 0 ? o.noise : 1.0);
  pic.pixels.resize(static_cast<std::size_t>(w) * h * 3);
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) {
      double g = grey[static_cast<std::size_t>(y) * w + x];
      if (o.noise > 0) g += noise(rng);
      const auto v = static_cast<std::uint8_t>(std::clamp(std::lround(g), 0L, 255L));
      std::uint8_t* p = &pic.pixels[(static_cast<std::size_t>(h - 1 - y) * w + x) * 3];
      p[0] = p[1] = p[2] = v;
    }
  return pic;
}

// A picture of one colour.
inline Picture Uniform(std::int32_t w, std::int32_t h, std::uint8_t b, std::uint8_t g, std::uint8_t r) {
  Picture pic{w, h, {}};
  pic.pixels.resize(static_cast<std::size_t>(w) * h * 3);
  for (std::size_t i = 0; i < pic.pixels.size(); i += 3) pic.pixels[i] = b, pic.pixels[i + 1] = g, pic.pixels[i + 2] = r;
  return pic;
}

}  // namespace render
