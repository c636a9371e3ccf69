// SPDX-License-Identifier: Apache-2.0
#include "engine/read_trace.h"

#include <cmath>
#include <cstdio>
#include <string>

#include "engine/corrected_modules.h"
#include "engine/locator/rectify.h"
#include "engine/locator/sampling.h"
#include "engine/transpose.h"

namespace qr2d::engine {

namespace {

// Attempts whose pictures a trace keeps (the figures of the rest are kept).
constexpr std::size_t kTracedPictures = 8;

// Turns a point measured from the top into the trace's bottom-up coordinates. These are
// continuous, so no -1 is needed: with height 100, y 0.5 in the top row becomes 99.5, the centre
// of stored row 99.
QrTracePoint ToStored(const QrPointF& p, std::int32_t height) {
  return {static_cast<float>(p.x), static_cast<float>(height - p.y)};
}

// The picture as its threshold divides it, in its stored row order
// (bottom-up, as the first pass stores its pictures too).
std::vector<std::uint8_t> StoredBinary(const QrGreyPicture& pic) {
  const std::size_t w = static_cast<std::size_t>(pic.width);
  std::vector<std::uint8_t> binary(w * static_cast<std::size_t>(pic.height));
  for (std::int32_t r = 0; r < pic.height; ++r) {
    const std::uint8_t* row = pic.StoredRow(r);
    // A pixel equal to the threshold counts as light (255); only darker ones become 0.
    for (std::size_t x = 0; x < w; ++x) binary[static_cast<std::size_t>(r) * w + x] = row[x] < pic.threshold ? 0 : 255;
  }
  return binary;
}

std::string ModuleFigure(const char* finder, double alongTop, double alongLeft) {
  // snprintf cuts the text to the buffer, so an extreme figure shortens the line instead of
  // overrunning it.
  char text[128];
  std::snprintf(text, sizeof text, "%s finder, pixels per module along the top and the left edge: %.3f, %.3f", finder,
                alongTop, alongLeft);
  return text;
}

// The first pass's sample positions on its canvas, as its sampling takes
// them (pixel centres at +0.5).
void TraceFirstPassGrid(const QrLocatorWorkspace& locator, std::int32_t canvasHeight, QrTraceAttempt& a) {
  const QrCanvasSymbol& sym = locator.symbol;
  const int n = QrSymbolSize(sym.version);
  // Version 1 is placed from one finder centre and the pitch alone; larger versions go through the
  // fitted map below.
  if (sym.version == 1) {
    const std::int32_t half = (sym.module + 1) / 2;
    // A finder centre lies 3.5 modules inside the symbol's edges, and half a module leads back to
    // the first module's centre. With pitch 4 and module 4, offset is 14 and half is 2, so column
    // 0 falls at f1.x - 12, three modules left of the finder centre, and column 3 on it. Each term
    // is cut to whole pixels on its own; summing first would give other positions.
    const auto offset = static_cast<std::int32_t>(3.5f * sym.pitch);
    // Row by row from the symbol's top; y falls as r grows because the canvas is stored bottom-up.
    for (int r = 0; r < n; ++r)
      for (int c = 0; c < n; ++c)
        a.grid.push_back({static_cast<float>(sym.f1.x + static_cast<std::int32_t>(static_cast<float>(c) * sym.pitch) -
                                             offset + half) + 0.5f,
                          static_cast<float>(sym.f1.y - half - static_cast<std::int32_t>(static_cast<float>(r) * sym.pitch) +
                                             offset) + 0.5f});
    return;
  }
  // Without a map there are no positions to show, and the grid stays empty.
  if (!locator.mapped) return;
  const auto& k = locator.map.c;
  for (int r = 0; r < n; ++r)
    for (int c = 0; c < n; ++c) {
      const float u = static_cast<float>(QrGridU(c)), v = static_cast<float>(QrGridV(canvasHeight, r) - 1);
      // The projective divisor is shared by both coordinates; the map's ninth coefficient is taken
      // as 1.
      const float d = k[7] * v + k[6] * u + 1;
      a.grid.push_back({(k[1] * v + k[0] * u + k[2]) / d + 0.5f, (k[4] * v + k[3] * u + k[5]) / d + 0.5f});
    }
}

}  // namespace

void QrTraceBinary(const QrGreyPicture& pic, QrTrace& trace) {
  trace.width = pic.width, trace.height = pic.height, trace.threshold = pic.threshold;
  trace.binary = StoredBinary(pic);
}

void QrTraceCandidates(const QrGridWorkspace& g, std::int32_t height, QrTrace& trace) {
  // Replaces the candidates of any earlier call, so the trace shows those of the latest one.
  trace.candidates.clear();
  for (const QrFinderCandidate& c : g.candidates)
    trace.candidates.push_back({ToStored(c.centre, height), static_cast<float>(7 * c.module)});
}

void QrTraceChosen(const QrFinderTriple& t, std::int32_t height, QrTrace& trace) {
  trace.chosen = {ToStored(t.topLeft.centre, height), ToStored(t.topRight.centre, height),
                  ToStored(t.bottomLeft.centre, height)};
}

// Takes from the workspace whatever the pass left there. Each part is guarded by its own test,
// since a pass that failed early may have no picture, symbol or matrix to show.
void QrTraceFirstPass(const QrDecodeWorkspace& ws, QrResult result, std::int32_t width, std::int32_t height,
                    QrTrace& trace) {
  QrTraceAttempt a;
  a.name = "first pass";
  a.result = result;
  a.width = width, a.height = height;
  const std::size_t pixels = static_cast<std::size_t>(width) * static_cast<std::size_t>(height);
  const QrCanvasSymbol& sym = ws.locator.symbol;
  // The buffer may be larger than this picture, so only the leading width x height bytes are
  // copied; a smaller one leaves the attempt without a picture.
  if (ws.locator.picture.size() >= pixels) {
    a.picture.assign(ws.locator.picture.begin(), ws.locator.picture.begin() + pixels);
    // The pass reads its canvas through the map; made whole here to be seen.
    if (sym.version > 0) {
      // The map is applied to the attempt's copy, so the workspace keeps its canvas as the pass
      // left it.
      std::vector<std::uint8_t> work(pixels);
      QrRectifyPicture(a.picture, work, width, height, ws.locator.affine);
    }
  }
  a.figures.push_back("picture: the first pass's canvas where it got that far, else its binary picture");
  if (sym.version > 0) {
    a.versionEstimate = sym.version;
    a.pitch = sym.pitch;
    a.figures.push_back("module size on the canvas: " + std::to_string(sym.module));
    a.figures.push_back("finder centres on the canvas (from the bottom): (" + std::to_string(sym.f1.x) + ", " +
                        std::to_string(sym.f1.y) + "), (" + std::to_string(sym.f2.x) + ", " + std::to_string(sym.f2.y) +
                        "), (" + std::to_string(sym.f3.x) + ", " + std::to_string(sym.f3.y) + ")");
    TraceFirstPassGrid(ws.locator, height, a);
  }
  if (!ws.matrix.empty()) {
    // The side is the root of the module count, rounded so that a floating-point error cannot lose
    // a module: 441 gives 21.
    a.size = static_cast<std::int32_t>(std::lround(std::sqrt(static_cast<double>(ws.matrix.size()))));
    a.versionTried = QrVersionFromSize(a.size);
    a.matrix = ws.matrix;
  }
  // Positions are kept only when there is one for each matrix module. If the estimate was 25
  // modules (625 positions) but the matrix has 21 (441), the two would not match.
  if (a.grid.size() != static_cast<std::size_t>(a.size) * static_cast<std::size_t>(a.size)) a.grid.clear();
  trace.attempts.push_back(std::move(a));
}

// The first pass's matrix read again mirrored: the same picture and matrix.
void QrTraceFirstPassMirrored(const QrDecodeWorkspace& ws, QrResult result, int size, QrTrace& trace) {
  // Must follow QrTraceFirstPass directly: it copies the last attempt, and back() needs one to
  // exist. Picture, grid and pitch carry over.
  QrTraceAttempt a = trace.attempts.back();
  a.name = "first pass, mirrored";
  a.result = result;
  a.transposed = true;
  a.figures.clear();
  // Reads from the workspace's matrix, not the copy, so source and destination are separate
  // buffers.
  QrTransposeModules(ws.matrix, size, a.matrix);
  // Only a successful read has a corrected symbol to compare the matrix with.
  if (result == QR_OK) QrCorrectedModules(a.matrix, size, a.changed);
  trace.attempts.push_back(std::move(a));
}

void QrTraceGridAttempt(const char* name, const QrGreyPicture& pic, const QrGridGuess& guess, int version,
                        const QrHomography& map, int alignmentFound, QrResult result, bool transposed,
                        const QrGreyPicture* shiftedBy, QrTrace& trace) {
  QrTraceAttempt a;
  a.name = name;
  a.result = result;
  a.versionEstimate = guess.estimate;
  a.versionTried = version;
  a.size = QrSymbolSize(version);
  const QrPointF tl = guess.finders.topLeft.centre, tr = guess.finders.topRight.centre;
  // The two centres are size - 7 modules apart, 3.5 being lost at either edge: 56 pixels at
  // version 1 (21 modules) give 56 / 14 = 4.
  a.pitch = static_cast<float>(std::hypot(tr.x - tl.x, tr.y - tl.y) / (a.size - 7));
  a.transposed = transposed;
  a.figures.push_back("version from timing: " + std::to_string(guess.fromTiming));
  a.figures.push_back("version from version information: " + std::to_string(guess.fromVersionInfo));
  a.figures.push_back("alignment patterns found: " + std::to_string(alignmentFound));
  if (shiftedBy != nullptr) a.figures.push_back("sampled again with blocks of modules shifted onto their centres");
  static const char* const kFinders[] = {"top-left", "top-right", "bottom-left"};
  for (int i = 0; i < 3; ++i)
    a.figures.push_back(ModuleFigure(kFinders[i], guess.moduleU[i], guess.moduleV[i]));
  // Counts all attempts already in the trace, the first pass's included; once there are eight,
  // later ones get figures only.
  if (trace.attempts.size() < kTracedPictures) {
    a.width = pic.width, a.height = pic.height;
    a.picture = StoredBinary(pic);
    std::vector<QrPointF> centres;
    std::vector<std::uint8_t> matrix(static_cast<std::size_t>(a.size) * a.size);
    // Samples anew to obtain the module centres along with the matrix.
    QrSampleGrid(pic, map, a.size, matrix, &centres);
    // Overwrites the matrix but not the centres, so the grid shows the positions before shifting.
    if (shiftedBy != nullptr) QrSampleGridShifted(pic, *shiftedBy, map, a.size, matrix);
    for (const QrPointF& p : centres) a.grid.push_back(ToStored(p, pic.height));
    // Transposes from a temporary copy, because the destination is the matrix itself. The grid is
    // not transposed and keeps the sampling order.
    if (transposed) QrTransposeModules(std::vector<std::uint8_t>(matrix), a.size, matrix);
    a.matrix = std::move(matrix);
    if (result == QR_OK) QrCorrectedModules(a.matrix, a.size, a.changed);
  }
  trace.attempts.push_back(std::move(a));
}

}  // namespace qr2d::engine
