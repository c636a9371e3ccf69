// SPDX-License-Identifier: Apache-2.0
// The corpus: per kind of trouble a camera brings, a list of scenes drawn
// from a fixed seed, each with the bytes of every symbol in it.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "support/scene.h"

namespace corpus {

enum class Kind {
  Tilt,          // turned 10-80 degrees in the picture plane
  Perspective,   // the sheet tilted 30-55 degrees towards a near camera: keystone
  Blur,          // Gaussian sigma 1-2 pixels at 3-5 pixels per module
  Noise,         // sensor noise sigma 10-40
  UnevenLight,   // a gradient, a shadow band, a spotlight or a vignette
  LowContrast,   // ink 90-120 on paper 150-180
  ColouredInk,   // blue, red, green, cyan or magenta on white or tinted paper
  SmallModules,  // 1.5-2.5 pixels per module
  LargeModules,  // 15-40 pixels per module, pictures up to 2000 pixels
  Curved,        // wrapped round a cylinder, modules narrowing to the sides
  Several,       // two or three symbols side by side on one page
};

inline constexpr Kind kKinds[] = {Kind::Tilt,        Kind::Perspective,  Kind::Blur,         Kind::Noise,
                                  Kind::UnevenLight, Kind::LowContrast,  Kind::ColouredInk,  Kind::SmallModules,
                                  Kind::LargeModules, Kind::Curved,      Kind::Several};

const char* KindName(Kind k);

struct Shot {
  Scene scene;
  std::vector<std::string> expected;  // the bytes of each symbol drawn
  std::string description;            // every parameter, one line
};

// count scenes of a kind from seed; the same seed gives the same scenes.
std::vector<Shot> GenerateKind(Kind kind, int count, std::uint32_t seed);

}  // namespace corpus
