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

// A colour picture made grey by its caller, straight into the workspace,
// once for each weighting the reading needs: the first pass's levels
// (QrGreyLevel's weights on blue, green, red) and luma's for the grid
// attempts, each width * height bytes, bottom-up.
struct QrGreyPlanes {
  std::span<std::uint8_t> firstPass;
  std::span<std::uint8_t> grid;
};
// Grows the workspace for the picture and gives its planes; QR_ERR_MEMORY
// when they cannot be had.
QrResult QrGreyPlanesOf(QrDecodeWorkspace& ws, std::int32_t width, std::int32_t height, QrGreyPlanes& planes);
// The first pass over the planes QrGreyPlanesOf gave.
QrResult QrDecodeGreyPlanes(QrDecodeWorkspace& ws, QrSymbolInfo& info, std::int32_t width, std::int32_t height,
                            std::int32_t outputKind, std::uint8_t* out, std::int32_t& outLength);
