// SPDX-License-Identifier: Apache-2.0
// Pictures of a reading trace (engine/trace.h) for whoever debugs a miss: the
// binary picture with the finder candidates, each attempt's picture with its
// sampling grid, each sampled matrix with the modules error correction changed,
// and a short text of the stage figures; written as RGB PNG files.
#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <span>
#include <string>
#include <vector>

#include "engine/trace.h"

namespace qr2d::engine {

// Top-down rows of red, green, blue bytes, unpadded.
struct RgbPicture {
  std::int32_t width = 0, height = 0;
  std::vector<std::uint8_t> rgb;

  bool Empty() const { return width <= 0 || height <= 0; }
};

struct RgbColour {
  std::uint8_t r = 0, g = 0, b = 0;
  bool operator==(const RgbColour&) const = default;
};

// The colours of the pictures.
inline constexpr RgbColour kTraceDark{70, 70, 70};       // dark pixels of binary pictures
inline constexpr RgbColour kTraceLight{215, 215, 215};   // light pixels of binary pictures
inline constexpr RgbColour kTraceCandidate{255, 170, 0}; // finder candidates: ring and cross
// The chosen three: top-left red, top-right green, bottom-left blue.
inline constexpr RgbColour kTraceChosen[3] = {{230, 0, 0}, {0, 170, 0}, {0, 90, 255}};
inline constexpr RgbColour kTraceSampledDark{255, 0, 200};   // grid positions sampled dark
inline constexpr RgbColour kTraceSampledLight{0, 200, 230};  // grid positions sampled light
inline constexpr RgbColour kTraceChanged{230, 0, 0};         // modules error correction changed

// Pictures are magnified by a whole factor until the long side is at least
// kTraceMinLongSide (and, with a pitch, a module kTraceMinModulePixels wide),
// never beyond kTraceMaxLongSide; a picture already longer stays at factor 1.
inline constexpr int kTraceMinLongSide = 800;
inline constexpr int kTraceMinModulePixels = 6;
inline constexpr int kTraceMaxLongSide = 4096;
int TraceMagnification(std::int32_t width, std::int32_t height, float pitch = 0);

// Pixels per module, and the white margin in modules, of the matrix pictures.
inline constexpr int kTraceModulePixels = 8;
inline constexpr int kTraceMatrixMargin = 2;

// The binary picture in grey, upright and magnified, every finder candidate a
// ring of its size with a cross at its centre, the chosen three a thick ring
// and a filled disc in their colours. Empty when the trace holds no picture.
RgbPicture DrawTraceBinary(const QrTrace& trace);

// The attempt's picture in grey, upright and magnified, with a dot at every
// grid sample position: kTraceSampledDark where the matrix holds a dark module,
// kTraceSampledLight where a light one (or, without a matrix, as the picture
// is under the dot). Empty when the attempt holds no picture.
RgbPicture DrawTraceAttemptPicture(const QrTraceAttempt& attempt);

// The sampled matrix, row 0 on top, kTraceModulePixels per module inside the
// margin, black on white; a changed module keeps its sampled value in its
// middle inside a ring of kTraceChanged two pixels wide. Empty without a matrix.
RgbPicture DrawTraceMatrix(const QrTraceAttempt& attempt);

// Words for a result code ("" when there are none); the picture layer has no
// texts of its own for the engine's codes.
using TraceResultWords = std::function<std::string(QrResult)>;

// The figures as lines of "name: value": picture size, threshold, the finder
// candidates and the chosen three (in upright pixels, y down from the top),
// then per attempt its name, result (hex and words), version estimate and
// version tried, pitch, transposed, grid size, changed count, its own figures.
std::string TraceFiguresText(const QrTrace& trace, const TraceResultWords& words = {});

// An 8-bit RGB PNG of the picture. False when it is empty or memory runs out.
bool BuildRgbPng(const RgbPicture& picture, std::vector<std::uint8_t>& file);

// The files of one picture's trace in dir, named after stem:
//   stem.binary.png, stem.attemptK-NAME.png (the picture with the grid; NAME is
//   the attempt's name in lower-case letters, digits and '-'),
//   stem.attemptK-matrix.png, stem.txt (the figures, the list of pictures
//   written and the key to their colours).
// Pictures the trace has nothing for are left out. Every file is tried; the
// result lists what was written and what could not be.
struct TraceFilesResult {
  std::vector<std::filesystem::path> written;
  std::vector<std::filesystem::path> failed;

  bool Ok() const { return failed.empty(); }
};
TraceFilesResult WriteTraceFiles(const QrTrace& trace, const std::filesystem::path& dir, const std::string& stem,
                                 const TraceResultWords& words = {});

}  // namespace qr2d::engine
