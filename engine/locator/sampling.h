// SPDX-License-Identifier: Apache-2.0
// From the canvas to the ModuleMatrix: the point pairs of the projective fit
// and the sampling of the N x N modules.
#pragma once

#include <cstdint>
#include <span>
#include <vector>

#include "engine/locator/alignment.h"
#include "engine/locator/geometry.h"
#include "engine/result.h"

namespace qr2d::engine {

// Ideal grid position of module column c and row r (9 units per module, v
// growing upwards from the picture height h).
constexpr std::int32_t QrGridU(std::int32_t c) { return 9 * c + 29; }
constexpr std::int32_t QrGridV(std::int32_t h, std::int32_t r) { return h - 9 * r - 29; }

// The 3 + K pairs: the three finder centres, then every alignment centre.
QrResult QrBuildPointPairs(std::int32_t size, std::int32_t height, const QrCanvasSymbol& symbol,
                           const QrAlignmentCentres& centres, std::vector<PointPair>& pairs);

// Version 1: the regular grid from the top-left finder centre. QR_OK, or
// QR_ERR_FINDER when a grid position lies outside the picture. A module is 1
// (dark) when its canvas pixel is 200 or below.
QrResult QrSampleModules(const QrCanvasView& canvas, std::int32_t size, std::span<std::uint8_t> matrix,
                         QrPoint f1, std::int32_t s, float p);

// Versions 2 and up, through the projective map, one ninth of a module below
// each centre. A row is cut short at the first position outside the picture;
// its remaining modules are light.
void QrSampleModules(const QrCanvasView& canvas, std::int32_t size, std::span<std::uint8_t> matrix,
                     const ProjectiveMap& map);
// Both samplings on the canvas the rectification would make, without
// making it.
QrResult QrSampleModules(const QrMappedCanvas& canvas, std::int32_t size, std::span<std::uint8_t> matrix,
                         QrPoint f1, std::int32_t s, float p);
void QrSampleModules(const QrMappedCanvas& canvas, std::int32_t size, std::span<std::uint8_t> matrix,
                     const ProjectiveMap& map);

}  // namespace qr2d::engine
