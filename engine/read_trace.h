// SPDX-License-Identifier: Apache-2.0
// How the reading ladder fills a QrTrace: each stage's pictures and figures,
// converted to the trace's bottom-up picture coordinates.
#pragma once

#include <cstdint>

#include "engine/decode_image.h"
#include "engine/locator/grid_workspace.h"
#include "engine/locator/symbol_grid.h"
#include "engine/trace.h"

namespace qr2d::engine {

// The grey picture as its threshold divides it, and its finder candidates.
void QrTraceBinary(const QrGreyPicture& picture, QrTrace& trace);
void QrTraceCandidates(const QrGridWorkspace& grid, std::int32_t height, QrTrace& trace);
void QrTraceChosen(const QrFinderTriple& triple, std::int32_t height, QrTrace& trace);

// The first pass as the workspace holds it after QrDecodeImage, and its
// matrix read again mirrored.
void QrTraceFirstPass(const QrDecodeWorkspace& ws, QrResult result, std::int32_t width, std::int32_t height,
                      QrTrace& trace);
void QrTraceFirstPassMirrored(const QrDecodeWorkspace& ws, QrResult result, int size, QrTrace& trace);

// One grid attempt: its figures always, its pictures for the first few.
// shiftedBy: the contrast picture where the matrix was sampled with shifted
// blocks, else nullptr.
void QrTraceGridAttempt(const char* name, const QrGreyPicture& picture, const QrGridGuess& guess, int version,
                        const QrHomography& map, int alignmentFound, QrResult result, bool transposed,
                        const QrGreyPicture* shiftedBy, QrTrace& trace);

}  // namespace qr2d::engine
