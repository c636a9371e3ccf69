// SPDX-License-Identifier: Apache-2.0
// A camera-like picture described as a scene: sheets of paper with a symbol
// each, on a background, under a light, through a lens (blur) and a sensor
// (noise); and its rendering into the engine's picture format.
#pragma once

#include <array>
#include <cstdint>
#include <vector>

#include "locator/support/render.h"
#include "support/lighting.h"
#include "support/symbols.h"
#include "support/warp.h"

namespace corpus {

using Colour = std::array<double, 3>;  // B, G, R, 0..255 as reflected under full light

// A symbol printed on a sheet that reaches paper modules beyond it each side.
struct Sheet {
  Symbol symbol;
  Warp warp;
  double paper = 6;
};

struct Scene {
  int width = 640, height = 480;
  std::vector<Sheet> sheets;
  Colour paper{245, 245, 245};
  Colour ink{20, 20, 20};
  Colour background{90, 100, 110};
  Lighting light;
  double blur = 0;     // Gaussian sigma, pixels
  double noise = 0;    // sensor noise sigma, grey levels, the same on B, G and R
  int supersample = 3; // samples per pixel side
  std::uint32_t seed = 1;
};

// Unpadded bottom-up BGR rows, as the engine reads them.
render::Picture Render(const Scene& scene);

}  // namespace corpus
