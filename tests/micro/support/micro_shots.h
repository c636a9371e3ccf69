// SPDX-License-Identifier: Apache-2.0
// Camera-like pictures of Micro QR symbols, drawn from a fixed seed per kind
// of trouble with the corpus's scenes (a sheet on a background under a
// light, through a lens and a sensor): each with the bytes of every symbol
// in it. The reading tests hold a floor per kind; the benchmark times them.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "support/scene.h"

namespace microtest {

enum class CameraKind {
  Tilt,          // turned 10-80 degrees in the picture plane
  Perspective,   // the sheet tilted 30-55 degrees towards a near camera
  Blur,          // Gaussian sigma 1-2 pixels at 3-5 pixels per module
  SmallModules,  // 1.8-2.6 pixels per module
  UnevenLight,   // a gradient or a vignette over the picture
  Mirrored,      // seen from behind: the symbol's mirror image
  Several,       // two or three Micro QR symbols and a QR symbol on one page
};

inline constexpr CameraKind kCameraKinds[] = {CameraKind::Tilt,         CameraKind::Perspective, CameraKind::Blur,
                                              CameraKind::SmallModules, CameraKind::UnevenLight, CameraKind::Mirrored,
                                              CameraKind::Several};

const char* CameraKindName(CameraKind kind);

struct MicroShot {
  corpus::Scene scene;
  std::vector<std::string> expected;  // the bytes of each symbol drawn
  std::string description;            // every parameter, one line
};

// count scenes of a kind from seed; the same seed gives the same scenes.
std::vector<MicroShot> MicroShots(CameraKind kind, int count, std::uint32_t seed);

}  // namespace microtest
