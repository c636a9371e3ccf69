// SPDX-License-Identifier: Apache-2.0
// Least-squares fits of the locator's maps from point pairs (exact for the
// smallest number of pairs).
#pragma once

#include <span>

#include "engine/locator/geometry.h"
#include "engine/result.h"

namespace qr2d::engine {

// Canvas -> picture from at least three pairs. QR_OK; QR_ERR_FIT for fewer
// pairs or a singular system; QR_ERR_MEMORY. map is written only on success.
QrResult QrFitAffine(std::span<const PointPair> pairs, AffineMap& map);

// Ideal grid -> canvas from at least four pairs. QR_OK; QR_ERR_FIT for fewer
// pairs or a singular system (the failing matrix routine named through
// QrReportError); QR_ERR_MEMORY. map is written only on success.
QrResult QrFitProjective(std::span<const PointPair> pairs, ProjectiveMap& map);

}  // namespace qr2d::engine
