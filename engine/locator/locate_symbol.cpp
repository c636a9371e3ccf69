// SPDX-License-Identifier: Apache-2.0
// Stage order of the locator and the checks between the stages.
#include "engine/locator/locate_symbol.h"

#include <algorithm>
#include <array>
#include <new>
#include <span>

#include "engine/locator/alignment.h"
#include "engine/locator/binarize.h"
#include "engine/locator/finder.h"
#include "engine/locator/finder_bits.h"
#include "engine/locator/fit.h"
#include "engine/locator/rectify.h"
#include "engine/locator/sampling.h"
#include "engine/tables.h"

namespace qr2d::engine {

namespace {

constexpr const char* kNoFinders = "Can't find 3 finder pattern point";
constexpr const char* kWrongFinders = "find wrong 3 finder pattern point";
constexpr const char* kNoAlignment = "can't find align pattern point";

QrResult Fail(QrResult code, const char* text, std::vector<std::uint8_t>& matrix) {
  matrix.clear();
  QrReportError(code, text);
  return code;
}

// The three finders measured again on the canvas at their fixed places,
// then module size and version. False when a finder cannot be
// measured or the version is outside 1..40.
bool MeasureSymbol(const QrMappedCanvas& canvas, std::int32_t margin, QrCanvasSymbol& sym) {
  const auto m = static_cast<std::int32_t>(canvas.side);
  std::array<QrPoint, 3> points = {{{margin, m - margin}, {m - margin, m - margin}, {margin, margin}}};
  std::int32_t widthSum = 0;
  for (QrPoint& point : points) {
    const std::int32_t width = QrMeasureFinderThroughMap(canvas, point.x, point.y);
    if (width < 0) return false;  // kQrFinderNotMeasured
    widthSum += width;
  }
  sym.f1 = points[0], sym.f2 = points[1], sym.f3 = points[2];
  sym.module = widthSum / 21;
  const std::int32_t distance = sym.f2.x - sym.f1.x;
  sym.version = QrEstimateVersion(widthSum, distance);
  if (sym.version < kQrMinVersion || sym.version > kQrMaxVersion) return false;
  sym.pitch = static_cast<float>(distance) / static_cast<float>(QrSymbolSize(sym.version) - 7);
  return true;
}

// Versions 2 to 40: alignment patterns, projective fit and sampling.
QrResult SampleThroughAlignment(QrLocatorWorkspace& ws, const QrMappedCanvas& canvas,
                                const QrCanvasSymbol& sym, std::vector<std::uint8_t>& matrix) {
  const std::int32_t n = QrSymbolSize(sym.version);
  const QrResult located = QrLocateAlignmentPatterns(canvas, sym, ws.counts, ws.window, ws.timing, ws.centres);
  if (located == QR_ERR_MEMORY) return Fail(QR_ERR_MEMORY, "QrLocateSymbol >> alignment buffers", matrix);
  if (located != QR_OK) return Fail(QR_ERR_ALIGNMENT, kNoAlignment, matrix);
  if (QrBuildPointPairs(n, static_cast<std::int32_t>(canvas.h), sym, ws.centres, ws.pairs) != QR_OK)
    return Fail(QR_ERR_MEMORY, "QrLocateSymbol >> point pairs", matrix);
  ProjectiveMap map;
  if (QrFitProjective(ws.pairs, map) != QR_OK) return Fail(QR_ERR_ALIGNMENT, kNoAlignment, matrix);
  ws.map = map, ws.mapped = true;
  QrSampleModules(canvas, n, matrix, map);
  return n;
}

// The picture's pixels: unpadded bottom-up rows of three bytes each, or
// grey levels in rows from the top one at a step.
struct PictureRows {
  const std::uint8_t* data;
  bool grey;
  std::ptrdiff_t rowStep;  // grey levels only
};

QrResult Locate(QrLocatorWorkspace& ws, const PictureRows& pixels, std::int32_t width, std::int32_t height,
                std::vector<std::uint8_t>& matrix);

}  // namespace

std::int32_t QrEstimateVersion(std::int32_t widthSum, std::int32_t distance) {
  constexpr float k = 1.0f / 21.0f;  // 0.0476190485
  const float beyond = static_cast<float>(distance) / (static_cast<float>(widthSum) * k) - 9.0f;
  if (!(beyond < 4.0f * (kQrMaxVersion + 1))) return kQrMaxVersion + 1;  // also a zero width sum
  if (!(beyond > -1e9f)) return 0;
  return static_cast<std::int32_t>(beyond) / 4;
}

QrResult QrLocateSymbol(QrLocatorWorkspace& ws, const std::uint8_t* pixels, std::int32_t width,
                        std::int32_t height, std::vector<std::uint8_t>& matrix) {
  return Locate(ws, {pixels, false, 0}, width, height, matrix);
}

QrResult QrLocateGreySymbol(QrLocatorWorkspace& ws, const std::uint8_t* grey, std::int32_t width,
                            std::int32_t height, std::vector<std::uint8_t>& matrix) {
  const std::uint8_t* top = grey == nullptr ? nullptr : grey + static_cast<std::ptrdiff_t>(height - 1) * width;
  return Locate(ws, {top, true, -std::ptrdiff_t{width}}, width, height, matrix);
}

QrResult QrLocateGreyRows(QrLocatorWorkspace& ws, const std::uint8_t* topRow, std::ptrdiff_t rowStep,
                          std::int32_t width, std::int32_t height, std::vector<std::uint8_t>& matrix) {
  return Locate(ws, {topRow, true, rowStep}, width, height, matrix);
}

QrResult QrLocateGreyInPlace(QrLocatorWorkspace& ws, std::int32_t width, std::int32_t height,
                             std::vector<std::uint8_t>& matrix) {
  const std::size_t n = static_cast<std::size_t>(std::max(width, 0)) * static_cast<std::size_t>(std::max(height, 0));
  if (width < 1 || height < 1 || ws.picture.size() < n) return Locate(ws, {nullptr, true, 0}, width, height, matrix);
  const std::uint8_t* top = ws.picture.data() + static_cast<std::ptrdiff_t>(height - 1) * width;
  return Locate(ws, {top, true, -std::ptrdiff_t{width}}, width, height, matrix);
}

namespace {

QrResult Locate(QrLocatorWorkspace& ws, const PictureRows& pixels, std::int32_t width, std::int32_t height,
                std::vector<std::uint8_t>& matrix) {
  matrix.clear();
  ws.symbol = QrCanvasSymbol{}, ws.mapped = false;
  if (width < 1 || height < 1 || pixels.data == nullptr) return Fail(QR_ERR_FINDER, kNoFinders, matrix);
  if (QrPrepareWorkspace(ws, width, height) != QR_OK)
    return Fail(QR_ERR_MEMORY, "QrLocateSymbol >> work buffers", matrix);
  const std::size_t count = static_cast<std::size_t>(width) * static_cast<std::size_t>(height);

  // The binary picture and the three finder patterns.
  // The binarisation also leaves the finder search its plane of dark pixels.
  const QrBitPlaneLayout plane = QrFinderPlaneLayout(width, height);
  const std::span<std::uint64_t> dark = std::span<std::uint64_t>(ws.darkRows).first(plane.words);
  if (pixels.grey)
    QrBinarizeGreyRows(pixels.data, pixels.rowStep, width, height, ws.picture, plane.rowStride, dark);
  else
    QrBinarizePicture({pixels.data, 3 * count}, width, height, ws.picture, plane.rowStride, dark);
  QrFinderResult finders;
  const QrResult found = QrFindFinderPatternsInDarkRows(ws, width, height, finders);
  if (found == QR_ERR_MEMORY) return Fail(QR_ERR_MEMORY, "QrLocateSymbol >> crossing pixels", matrix);
  if (found != QR_OK) return Fail(QR_ERR_FINDER, kNoFinders, matrix);

  // The margin of the canvas around the finder centres.
  const std::int32_t m = std::min(width, height);
  const std::int64_t margin = (3 * finders.size) / 2;
  if (margin > m) return Fail(QR_ERR_FINDER, kWrongFinders, matrix);
  const auto a = static_cast<std::int32_t>(std::max<std::int64_t>(margin, -m));  // below -m is as bad as -m

  // The canvas, with the finder centres at fixed places.
  const std::array<PointPair, 3> corners = {{{a, m - a, finders.q1.x, finders.q1.y},
                                             {m - a, m - a, finders.q2.x, finders.q2.y},
                                             {a, a, finders.q3.x, finders.q3.y}}};
  AffineMap affine;
  const QrResult fitted = QrFitAffine(corners, affine);
  if (fitted == QR_ERR_MEMORY) return Fail(QR_ERR_MEMORY, "QrLocateSymbol >> affine fit", matrix);
  if (fitted != QR_OK) return Fail(QR_ERR_FINDER, kWrongFinders, matrix);
  ws.affine = affine;

  // The canvas, read through the map where the stages below look: they
  // read a small part of it.
  const QrMappedCanvas canvas = QrMapCanvas(std::span<const std::uint8_t>(ws.picture).first(count), width, height,
                                            affine);

  // Finders again on the canvas, module size and version.
  QrCanvasSymbol sym;
  if (!MeasureSymbol(canvas, a, sym)) return Fail(QR_ERR_FINDER, kWrongFinders, matrix);
  ws.symbol = sym;

  // The matrix; unsampled modules stay light.
  const std::int32_t n = QrSymbolSize(sym.version);
  try {
    matrix.assign(static_cast<std::size_t>(n) * n, 0);
  } catch (const std::bad_alloc&) {
    return Fail(QR_ERR_MEMORY, "QrLocateSymbol >> matrix", matrix);
  }

  // Version 1 on the regular grid; the others through the alignment patterns.
  if (sym.version == 1) {
    if (QrSampleModules(canvas, n, matrix, sym.f1, sym.module, sym.pitch) != QR_OK)
      return Fail(QR_ERR_FINDER, kWrongFinders, matrix);
    return n;
  }
  return SampleThroughAlignment(ws, canvas, sym, matrix);
}

}  // namespace

}  // namespace qr2d::engine
