// SPDX-License-Identifier: Apache-2.0
// A camera's frame of a desk, for the cost of a picture that holds much
// besides a symbol: light falling off across it, a wood-grain top and a
// wall, papers with lines of print, books, a dark device with sharp edges,
// a mug, a woven cloth, a window's glare, lens softness and sensor noise;
// optionally a printed label with a symbol lying on the desk.
#pragma once

#include <cstdint>
#include <optional>
#include <span>

#include "tests/locator/support/render.h"

struct SceneLabel {
  std::span<const std::uint8_t> modules;  // size * size, row 0 on top, 1 dark
  int size = 0;
  double modulePx = 4;
  double rotation = 0;     // degrees, as render::Options
  double perspective = 0;  // as render::Options
  double x = 0.5, y = 0.5; // the symbol's centre, a share of the width and height
};

// The same seed gives the same scene at every size: everything in it is
// placed and sized by the frame. Grey levels, equal on B, G and R.
render::Picture CameraScene(int width, int height, std::uint32_t seed,
                            const std::optional<SceneLabel>& label = std::nullopt);
