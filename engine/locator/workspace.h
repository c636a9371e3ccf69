// SPDX-License-Identifier: Apache-2.0
// The locator's work buffers, owned by the caller so that concurrent decodes
// need only one workspace each. Every call overwrites what it reads.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "engine/locator/alignment.h"
#include "engine/locator/geometry.h"
#include "engine/result.h"

namespace qr2d::engine {

// One group of crossing pixels found by the finder search.
struct FinderCluster {
  std::int32_t minX = 0;
  std::int32_t maxX = 0;
  std::int32_t minY = 0;
  std::int32_t maxY = 0;
  std::int64_t sumX = 0;  // 64-bit: a large pattern in a large picture overflows 32 bits
  std::int64_t sumY = 0;
  std::int32_t count = 0;
};

inline constexpr std::size_t kQrMaxFinderClusters = 1000;

// Largest picture the locator takes: the work buffers are then about 3 GiB.
inline constexpr std::int64_t kQrMaxPicturePixels = std::int64_t{1} << 30;

struct QrLocatorWorkspace {
  std::vector<std::uint8_t> picture;       // binary picture
  std::vector<std::uint8_t> copy;          // a second picture-sized buffer, grown by the reading attempts after this one where they run
  std::vector<std::int32_t> counts;        // summed-area table of one alignment window
  std::vector<std::uint8_t> window;        // the canvas of one alignment window
  std::vector<std::uint64_t> darkRows;     // the binary picture one bit per pixel (1 dark), row after row
  std::vector<std::uint64_t> darkColumns;  // the same column after column, then the vertical centre runs
  std::vector<std::uint64_t> centreRows;   // one bit per row: a vertical centre run crosses it
  std::vector<QrPoint> crossings;          // crossing pixels of the finder search, in picture order
  std::vector<FinderCluster> clusters;     // at most kQrMaxFinderClusters
  std::vector<PointPair> pairs;            // point pairs of the projective fit
  QrTimingPositions timing;                // timing-module centres on the canvas
  QrAlignmentCentres centres;              // alignment-pattern centres on the canvas
  // What the last call found, for whoever traces it or outlines the symbol:
  // the map of the canvas onto the picture, the symbol on the canvas (version
  // 0 when the call stopped before measuring it) and, where it got that far,
  // the map of the module grid onto the canvas.
  AffineMap affine;
  QrCanvasSymbol symbol;
  ProjectiveMap map;
  bool mapped = false;
};

// Grows the binary picture to width * height bytes and the bit
// planes to match (never shrinks).
// QR_ERR_MEMORY when they cannot be had or the picture is beyond
// kQrMaxPicturePixels; the workspace stays usable either way.
QrResult QrPrepareWorkspace(QrLocatorWorkspace& ws, std::int32_t width, std::int32_t height);

}  // namespace qr2d::engine
