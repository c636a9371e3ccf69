// SPDX-License-Identifier: Apache-2.0
// The pictures and payloads the side-by-side benchmarks share.
#pragma once

#include <cstdint>
#include <vector>

#include "tests/locator/support/render.h"

inline constexpr int kFrameWidth = 640, kFrameHeight = 480;

// Byte payload that fills the version at level M (the 4 bytes spare hold
// the mode, count and terminator).
std::vector<std::uint8_t> PayloadFor(int version);

// A camera-like 640 x 480 frame of our own byte-mode symbol of the version
// at level M: mild rotation and perspective, slight blur, noise, dim light.
render::Picture CameraFrame(int version);

// A 640 x 480 frame of grey noise with no symbol.
render::Picture EmptyFrame();

// Clean rendered pictures of our own byte-mode symbols, one per version 1..40
// (fixed seed): printable ASCII payloads sized for the version at a level
// that cycles L, M, Q, H, modules of 2 to 6 pixels, quiet zones of 4 to 10
// modules, no blur, noise, turn or warp.
struct CleanSymbol {
  int version = 0;
  render::Picture picture;
  std::vector<std::uint8_t> payload;
};
std::vector<CleanSymbol> CleanSymbols();
