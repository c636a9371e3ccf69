// SPDX-License-Identifier: Apache-2.0
// The finder patterns: their search in the binary picture and their
// re-measurement on the canvas.
#pragma once

#include <cstdint>
#include <span>
#include <vector>

#include "engine/locator/geometry.h"
#include "engine/locator/rectify.h"
#include "engine/locator/workspace.h"
#include "engine/result.h"

namespace qr2d::engine {

// Pixel classes of the run scans and the finder measurements.
constexpr bool QrIsDarkRun(std::uint8_t p) { return p < 6; }
constexpr bool QrIsLightRun(std::uint8_t p) { return p >= 249; }

// The three patterns in picture coordinates: q1 the corner (top-left as
// displayed), q2 top-right, q3 bottom-left, and the pattern size.
struct QrFinderResult {
  QrPoint q1, q2, q3;
  std::int64_t size = 0;
};

// Searches ws.picture (width x height, 0/255 pixels; left as it is) in a
// workspace prepared for that size, through the bit planes ws.darkRows,
// ws.darkColumns and ws.centreRows; leaves the crossing pixels in
// ws.crossings and their clusters in ws.clusters. QR_OK, QR_ERR_FINDER when fewer than three
// patterns are found, or QR_ERR_MEMORY.
QrResult QrFindFinderPatterns(QrLocatorWorkspace& ws, std::int32_t width, std::int32_t height,
                              QrFinderResult& result);
// The same where ws.darkRows already holds ws.picture's dark pixels in the
// layout of QrFinderPlaneLayout: the binarisation writes it on the way.
QrResult QrFindFinderPatternsInDarkRows(QrLocatorWorkspace& ws, std::int32_t width, std::int32_t height,
                                        QrFinderResult& result);
// The same with the portable scans only, whatever the processor.
QrResult QrFindFinderPatternsPortable(QrLocatorWorkspace& ws, std::int32_t width, std::int32_t height,
                                      QrFinderResult& result);

// Clustering of crossing pixels in picture order (stored row, then column):
// each joins the first cluster made whose box, widened by s0 + 1 (s0 >= 0),
// holds it, or starts a new one. The table ends at kQrMaxFinderClusters;
// clustering then stops.
void QrClusterCrossings(std::span<const QrPoint> crossings, std::int64_t s0, std::vector<FinderCluster>& clusters);

// What QrMeasureFinderOnCanvas gives for a pattern it cannot measure.
inline constexpr std::int32_t kQrFinderNotMeasured = -1;

// Re-centres the pattern near (u, v) on the canvas (row length width, height
// rows) and returns its outer width, or kQrFinderNotMeasured (point
// unchanged) when it cannot be measured.
std::int32_t QrMeasureFinderOnCanvas(std::span<const std::uint8_t> canvas, std::int32_t width,
                                     std::int32_t height, std::int32_t& u, std::int32_t& v);
// The same on the canvas the rectification would make, without making it.
std::int32_t QrMeasureFinderThroughMap(const QrMappedCanvas& canvas, std::int32_t& u, std::int32_t& v);

}  // namespace qr2d::engine
