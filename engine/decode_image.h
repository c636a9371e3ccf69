// SPDX-License-Identifier: Apache-2.0
// Picture decoding: the locator in front of the matrix decoder.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

#include "engine/decoder.h"
#include "engine/locator/grid_workspace.h"
#include "engine/locator/workspace.h"
#include "engine/result.h"
#include "engine/tables.h"

namespace qr2d::engine {

// Caller-owned work buffers; they grow to the picture and are reused between
// calls, so two threads with two workspaces can decode at once.
struct QrDecodeWorkspace {
  QrLocatorWorkspace locator;
  std::vector<std::uint8_t> matrix;  // the located ModuleMatrix
  QrMatrixWorkspace decoder;
  QrGridWorkspace grid;  // the further attempts of QrReadSymbol
};

// pixels: unpadded bottom-up BGR rows (as DibImage::Pixels()). outLength is the
// capacity of out on entry; see QrDecodeMatrix for what it holds on return.
// A picture the locator cannot read leaves info untouched and returns
// QR_ERR_FINDER or QR_ERR_ALIGNMENT.
QrResult QrDecodeImage(QrSymbolInfo& info, const std::uint8_t* pixels, std::int32_t width,
                       std::int32_t height, std::int32_t outputKind, std::uint8_t* out,
                       std::int32_t& outLength);
QrResult QrDecodeImage(QrDecodeWorkspace& ws, QrSymbolInfo& info, const std::uint8_t* pixels,
                       std::int32_t width, std::int32_t height, std::int32_t outputKind,
                       std::uint8_t* out, std::int32_t& outLength);

// The same for unpadded bottom-up rows of grey levels, one byte a pixel:
// what the BGR form gives for the picture with three equal bytes a pixel.
QrResult QrDecodeGreyImage(QrDecodeWorkspace& ws, QrSymbolInfo& info, const std::uint8_t* grey, std::int32_t width,
                           std::int32_t height, std::int32_t outputKind, std::uint8_t* out, std::int32_t& outLength);
// The same for grey rows of any order and stride: topRow the top row as
// displayed, rowStep the bytes to the next one down.
QrResult QrDecodeGreyRows(QrDecodeWorkspace& ws, QrSymbolInfo& info, const std::uint8_t* topRow,
                          std::ptrdiff_t rowStep, std::int32_t width, std::int32_t height, std::int32_t outputKind,
                          std::uint8_t* out, std::int32_t& outLength);

// A colour picture made grey by its caller straight into the workspace, in
// the first pass's levels (QrGreyLevel's weights on blue, green, red),
// width * height bytes, bottom-up; luma's levels for the grid attempts come
// later, only where they run (QrPixels::gridLevels). Grows the workspace for
// the picture and gives the plane to fill; QR_ERR_MEMORY when it cannot be had.
QrResult QrFirstPassPlaneOf(QrDecodeWorkspace& ws, std::int32_t width, std::int32_t height,
                            std::span<std::uint8_t>& plane);
// The first pass over the plane QrFirstPassPlaneOf gave.
QrResult QrDecodeGreyPlanes(QrDecodeWorkspace& ws, QrSymbolInfo& info, std::int32_t width, std::int32_t height,
                            std::int32_t outputKind, std::uint8_t* out, std::int32_t& outLength);

}  // namespace qr2d::engine
