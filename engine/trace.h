// SPDX-License-Identifier: Apache-2.0
// What the reading ladder saw, stage by stage, for `qr2d decode --trace`.
// Filled only when a caller asks for it; nothing in the engine reads it back.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "engine/result.h"

namespace qr2d::engine {

// A position in the picture: x column, y stored row counted from the bottom
// (as the locator's pictures are stored), in pixels; centres of pixels at +0.5.
struct QrTracePoint {
  float x = 0;
  float y = 0;
};

// A finder-pattern candidate of the search: its centre and size in pixels.
struct QrTraceFinder {
  QrTracePoint centre;
  float size = 0;
};

// One attempt of the ladder (the first pass, or a further one).
struct QrTraceAttempt {
  std::string name;               // "first pass", "picture grid", ...
  QrResult result = QR_OK;        // its outcome
  std::int32_t versionEstimate = 0;
  std::int32_t versionTried = 0;  // 0 when the attempt stopped before sampling
  float pitch = 0;                // pixels per module (of the picture, or of the canvas)
  bool transposed = false;        // the matrix was read mirrored
  // The picture the grid was laid over: the first pass's canvas, or the binary picture.
  std::int32_t width = 0, height = 0;
  std::vector<std::uint8_t> picture;  // width * height, 0 dark / 255 light, bottom-up rows
  std::vector<QrTracePoint> grid;     // N * N sample positions, row by row (may be empty)
  std::int32_t size = 0;              // N
  std::vector<std::uint8_t> matrix;   // N * N sampled modules, 1 dark
  std::vector<std::uint8_t> changed;  // N * N, 1 where error correction changed a module (after a read)
  std::vector<std::string> figures;   // further "name: value" lines
};

struct QrTrace {
  std::int32_t width = 0, height = 0;
  std::vector<std::uint8_t> binary;  // the binary picture, width * height, bottom-up rows
  std::int32_t threshold = -1;       // global threshold, -1 when not known
  std::vector<QrTraceFinder> candidates;
  std::vector<QrTracePoint> chosen;  // the three finder centres used (top-left, top-right, bottom-left)
  std::vector<QrTraceAttempt> attempts;
};

}  // namespace qr2d::engine
