// SPDX-License-Identifier: Apache-2.0
#include <new>

#include "engine/locator/sampling.h"

namespace qr2d::engine {

// Matches grid positions with the coordinates held in symbol and centres: the three finders first,
// then the alignment centres in stored order.
QrResult QrBuildPointPairs(std::int32_t size, std::int32_t height, const QrCanvasSymbol& symbol,
                           const QrAlignmentCentres& centres, std::vector<PointPair>& pairs) {
  try {
    pairs.clear();
    // Room for every pair is taken here, so a failed allocation leaves pairs empty.
    pairs.reserve(3 + centres.x.size());
    // Finder centres lie three modules in from the edge modules: 3 and 17 for size 21.
    const std::int32_t far = QrGridU(size - 4);  // 9 N - 7
    pairs.push_back({QrGridU(3), QrGridV(height, 3), symbol.f1.x, symbol.f1.y});
    pairs.push_back({far, QrGridV(height, 3), symbol.f2.x, symbol.f2.y});
    pairs.push_back({QrGridU(3), QrGridV(height, size - 4), symbol.f3.x, symbol.f3.y});
    for (std::size_t k = 0; k < centres.x.size(); ++k)
      pairs.push_back({QrGridU(centres.column[k]), QrGridV(height, centres.row[k]), centres.x[k], centres.y[k]});
  } catch (const std::bad_alloc&) {
    return QR_ERR_MEMORY;
  }
  return QR_OK;
}

}  // namespace qr2d::engine
