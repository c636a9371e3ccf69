// The pictures and payloads the side-by-side benchmarks share.
#pragma once

#include <cstdint>
#include <string>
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

struct CorpusPicture {
  std::string name;
  render::Picture picture;
};
// Every PNG or JPEG picture under the folder, as 24-bit bottom-up rows.
std::vector<CorpusPicture> LoadCorpus(const std::string& folder);
