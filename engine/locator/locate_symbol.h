// SPDX-License-Identifier: Apache-2.0
// The locator entry: a 24-bit picture of one symbol to its ModuleMatrix.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "engine/locator/workspace.h"
#include "engine/result.h"

namespace qr2d::engine {

// Version estimate from the sum E of the three finder widths and the finder
// distance D on the canvas: trunc(trunc(D / (E / 21) - 9) / 4), in single
// precision. Values outside 1..40 are returned as they are (capped at 41).
std::int32_t QrEstimateVersion(std::int32_t widthSum, std::int32_t distance);

// pixels: width * height unpadded bottom-up BGR pixels, never written. Returns
// N (21..177) with matrix holding the N x N ModuleMatrix (row 0 on top, 1
// dark), or QR_ERR_FINDER, QR_ERR_ALIGNMENT or QR_ERR_MEMORY with matrix
// empty. Each failure is reported through QrReportError.
QrResult QrLocateSymbol(QrLocatorWorkspace& ws, const std::uint8_t* pixels, std::int32_t width,
                        std::int32_t height, std::vector<std::uint8_t>& matrix);

// The same for width * height grey levels in the same row order: a grey
// picture's result without widening it to BGR first.
QrResult QrLocateGreySymbol(QrLocatorWorkspace& ws, const std::uint8_t* grey, std::int32_t width,
                            std::int32_t height, std::vector<std::uint8_t>& matrix);
// The same for grey rows of any order and stride: topRow the top row as
// displayed, rowStep the bytes to the next one down.
QrResult QrLocateGreyRows(QrLocatorWorkspace& ws, const std::uint8_t* topRow, std::ptrdiff_t rowStep,
                          std::int32_t width, std::int32_t height, std::vector<std::uint8_t>& matrix);
// The same where the caller has written the grey levels into ws.picture
// (width * height, bottom-up), a workspace QrPrepareWorkspace grew for the
// size: they are binarised where they are.
QrResult QrLocateGreyInPlace(QrLocatorWorkspace& ws, std::int32_t width, std::int32_t height,
                             std::vector<std::uint8_t>& matrix);

}  // namespace qr2d::engine
