// SPDX-License-Identifier: Apache-2.0
// Where a read symbol lies in the picture: its four outer corners, for an
// outline and for callers that crop or track it.
#pragma once

#include <array>

#include "engine/locator/geometry.h"
#include "engine/locator/homography.h"
#include "engine/locator/workspace.h"

namespace qr2d::engine {

// Top-left, top-right, bottom-right, bottom-left of the symbol as read, in
// picture pixels with y down as displayed.
using QrSymbolCorners = std::array<QrPointF, 4>;

// Of the symbol the first pass located last in ws (a picture of height
// rows); mirrored when its matrix was read transposed.
QrSymbolCorners QrFirstPassCorners(const QrLocatorWorkspace& ws, std::int32_t height, bool mirrored);

// Of a size x size grid laid over the picture by map.
QrSymbolCorners QrGridCorners(const QrHomography& map, int size, bool mirrored);

// Whether p lies inside the quadrilateral of the corners.
bool QrInsideCorners(const QrSymbolCorners& corners, QrPointF p);

}  // namespace qr2d::engine
