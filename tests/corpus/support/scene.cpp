// SPDX-License-Identifier: Apache-2.0
#include "support/scene.h"

#include <algorithm>
#include <cmath>

#include "support/draw.h"

namespace corpus {
namespace {

// What a sample point shows: the background (-1), or a sheet's paper
// (2 * sheet) or ink (2 * sheet + 1).
int Surface(const Scene& scene, double x, double y) {
  for (std::size_t i = 0; i < scene.sheets.size(); ++i) {
    const Sheet& s = scene.sheets[i];
    double u = 0, v = 0;
    if (!ToSymbol(s.warp, x, y, u, v)) continue;
    if (u < -s.paper || v < -s.paper || u >= s.symbol.size + s.paper || v >= s.symbol.size + s.paper) continue;
    const bool inside = u >= 0 && v >= 0 && u < s.symbol.size && v < s.symbol.size;
    return 2 * static_cast<int>(i) + (inside && s.symbol.Dark(static_cast<int>(u), static_cast<int>(v)) ? 1 : 0);
  }
  return -1;
}

const Colour& Reflected(const Scene& scene, int surface) {
  return surface < 0 ? scene.background : surface % 2 ? scene.ink : scene.paper;
}

// Separable Gaussian blur of one channel plane, edges repeated; rows are
// padded once and whole rows accumulated, so that the loops run straight.
void Blur(std::vector<double>& plane, int w, int h, double sigma) {
  const int r = static_cast<int>(std::ceil(3 * sigma));
  std::vector<double> kernel(2 * r + 1);
  double sum = 0;
  for (int k = -r; k <= r; ++k) sum += kernel[k + r] = std::exp(-k * k / (2 * sigma * sigma));
  for (double& k : kernel) k /= sum;
  std::vector<double> padded(static_cast<std::size_t>(w) + 2 * r), tmp(plane.size());
  for (int y = 0; y < h; ++y) {
    const double* row = &plane[static_cast<std::size_t>(y) * w];
    std::copy_n(row, w, &padded[r]);
    std::fill_n(padded.begin(), r, row[0]);
    std::fill_n(padded.begin() + r + w, r, row[w - 1]);
    double* out = &tmp[static_cast<std::size_t>(y) * w];
    for (int x = 0; x < w; ++x) {
      double acc = 0;
      for (int k = 0; k <= 2 * r; ++k) acc += kernel[k] * padded[x + k];
      out[x] = acc;
    }
  }
  std::fill(plane.begin(), plane.end(), 0.0);
  for (int y = 0; y < h; ++y) {
    double* out = &plane[static_cast<std::size_t>(y) * w];
    for (int k = -r; k <= r; ++k) {
      const double* in = &tmp[static_cast<std::size_t>(std::clamp(y + k, 0, h - 1)) * w];
      const double f = kernel[k + r];
      for (int x = 0; x < w; ++x) out[x] += f * in[x];
    }
  }
}

}  // namespace

render::Picture Render(const Scene& scene) {
  const int w = scene.width, h = scene.height, ss = std::max(1, scene.supersample);
  // Where sampling is needed: the sheets' boxes; elsewhere only background.
  std::vector<std::array<double, 4>> boxes;
  for (const Sheet& s : scene.sheets) boxes.push_back(Bounds(s.warp, s.paper + 1));
  std::array<std::vector<double>, 3> planes;
  for (auto& p : planes) p.resize(static_cast<std::size_t>(w) * h);
  // What each pixel corner shows, a row at a time: a pixel whose four corners
  // show the same surface is taken as all of it (modules and sheets are
  // wider than a pixel); the others are supersampled.
  auto cornerRow = [&](int y, std::vector<int>& row) {
    for (int x = 0; x <= w; ++x) {
      const bool near = std::any_of(boxes.begin(), boxes.end(), [&](const auto& b) {
        return x + 1 >= b[0] && y + 1 >= b[1] && x - 1 <= b[2] && y - 1 <= b[3];
      });
      row[x] = near ? Surface(scene, x, y) : -1;
    }
  };
  std::vector<int> above(w + 1), below(w + 1);
  cornerRow(0, above);
  for (int y = 0; y < h; ++y) {
    cornerRow(y + 1, below);
    for (int x = 0; x < w; ++x) {
      const int s = above[x];
      Colour c = Reflected(scene, s);
      if (above[x + 1] != s || below[x] != s || below[x + 1] != s) {
        c = {0, 0, 0};
        for (int i = 0; i < ss; ++i)
          for (int j = 0; j < ss; ++j) {
            const Colour& r = Reflected(scene, Surface(scene, x + (j + 0.5) / ss, y + (i + 0.5) / ss));
            for (int k = 0; k < 3; ++k) c[k] += r[k];
          }
        for (double& v : c) v /= ss * ss;
      }
      const double light = Illumination(scene.light, x + 0.5, y + 0.5, w, h);
      for (int k = 0; k < 3; ++k) planes[k][static_cast<std::size_t>(y) * w + x] = c[k] * light;
    }
    std::swap(above, below);
  }
  if (scene.blur > 0)
    for (auto& p : planes) Blur(p, w, h, scene.blur);
  // One noise value per pixel, on all three channels alike; Box-Muller's
  // pairs used whole.
  Draw draw(scene.seed);
  render::Picture pic{w, h, {}};
  pic.pixels.resize(static_cast<std::size_t>(w) * h * 3);
  std::array<double, 2> pair{};
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) {
      const std::size_t i = static_cast<std::size_t>(y) * w + x;
      if (i % 2 == 0 && scene.noise > 0) pair = draw.NormalPair();
      const double n = scene.noise * pair[i % 2];
      std::uint8_t* px = &pic.pixels[(static_cast<std::size_t>(h - 1 - y) * w + x) * 3];
      for (int k = 0; k < 3; ++k) px[k] = static_cast<std::uint8_t>(std::clamp(std::lround(planes[k][i] + n), 0L, 255L));
    }
  return pic;
}

}  // namespace corpus
