// SPDX-License-Identifier: Apache-2.0
#include "engine/locator/workspace.h"

#include "engine/locator/finder_bits.h"

#include <new>
#include <stdexcept>

namespace qr2d::engine {

// Each buffer grows on its own, so when a later allocation throws, the earlier ones simply stay
// larger and the next call picks up from there.
QrResult QrPrepareWorkspace(QrLocatorWorkspace& ws, std::int32_t width, std::int32_t height) {
  // Widened before multiplying: 65536 x 65536 would overflow a 32-bit product before the limit
  // could refuse it.
  const std::int64_t pixels = std::int64_t{width} * height;
  if (width < 1 || height < 1 || pixels > kQrMaxPicturePixels) return QR_ERR_MEMORY;
  try {
    const auto n = static_cast<std::size_t>(pixels);
    if (ws.picture.size() < n) ws.picture.resize(n);
    const std::size_t words = QrFinderPlaneLayout(width, height).words;
    if (ws.darkRows.size() < words) ws.darkRows.resize(words);
    if (ws.darkColumns.size() < words) ws.darkColumns.resize(words);
    // One word per 64 rows plus one, so a partial last word has room: height 100 gives 2 words,
    // height 64 also 2.
    const std::size_t rowWords = static_cast<std::size_t>(height) / 64 + 1;
    if (ws.centreRows.size() < rowWords) ws.centreRows.resize(rowWords);
    // Reserves capacity only; the number of clusters held does not change.
    ws.clusters.reserve(kQrMaxFinderClusters);
  } catch (const std::bad_alloc&) {
    return QR_ERR_MEMORY;
  } catch (const std::length_error&) {
    return QR_ERR_MEMORY;
  }
  return QR_OK;
}

}  // namespace qr2d::engine
