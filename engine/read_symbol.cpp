// The reading ladder. First the first pass (QrDecodeImage), unchanged; where it fails,
// its located matrix read mirrored, then a grid laid straight over the
// picture from the finder patterns found there, for each of a few likely
// versions, read as it is and mirrored. Each attempt is cheap and the whole
// ladder is bounded: a few finder triples times a few versions.
#include "engine/read_symbol.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <span>

#include "engine/corrected_modules.h"
#include "engine/decoder.h"
#include "engine/locator/finder_candidates.h"
#include "engine/locator/grey_picture.h"
#include "engine/locator/sampling.h"
#include "engine/locator/symbol_grid.h"

namespace {

// Finder triples tried per picture; the most square ones come first.
constexpr std::size_t kTriplesTried = 4;
// Finders of one pixel a module, and the local threshold, are tried where
// they cost little: in a picture that is not mostly noise (more pixels per
// run along the rows than this), or in a small picture, whatever it holds.
constexpr double kQuietMeanRun = 3;
constexpr std::int64_t kSmallPicturePixels = 256 * 256;
// Attempts whose pictures a trace keeps (the figures of the rest are kept).
constexpr std::size_t kTracedPictures = 8;

struct Output {
  std::int32_t kind;
  std::uint8_t* out;
  std::int32_t capacity;
};

void Transpose(std::span<const std::uint8_t> matrix, int size, std::vector<std::uint8_t>& transposed) {
  transposed.resize(matrix.size());
  for (int r = 0; r < size; ++r)
    for (int c = 0; c < size; ++c) transposed[static_cast<std::size_t>(c) * size + r] = matrix[static_cast<std::size_t>(r) * size + c];
}

// Decodes the matrix as it is and, failing that, transposed (a mirrored
// symbol). transposed tells which one read.
QrResult DecodeEitherWay(QrDecodeWorkspace& ws, std::span<const std::uint8_t> matrix, int size, const Output& o,
                         QrSymbolInfo& info, std::int32_t& outLength, bool& transposed, bool plainTried = false) {
  transposed = false;
  QrResult rc = QR_ERR_UNDEFINED;
  if (!plainTried) {
    outLength = o.capacity;
    rc = QrDecodeMatrix(ws.decoder, info, matrix, size, o.kind, o.out, outLength);
    if (rc == QR_OK) return rc;
  }
  Transpose(matrix, size, ws.grid.transposed);
  outLength = o.capacity;
  const QrResult mirrored = QrDecodeMatrix(ws.decoder, info, ws.grid.transposed, size, o.kind, o.out, outLength);
  if (mirrored == QR_OK) transposed = true;
  return mirrored == QR_OK || plainTried ? mirrored : rc;
}

QrTracePoint ToStored(const QrPointF& p, std::int32_t height) {
  return {static_cast<float>(p.x), static_cast<float>(height - p.y)};
}

// The picture as its threshold divides it, in its stored row order
// (bottom-up, as the first pass stores its pictures too).
std::vector<std::uint8_t> StoredBinary(const QrGreyPicture& pic) {
  std::vector<std::uint8_t> binary(pic.grey.size());
  for (std::size_t i = 0; i < binary.size(); ++i) binary[i] = pic.grey[i] < pic.threshold ? 0 : 255;
  return binary;
}

void TraceBinary(const QrGreyPicture& pic, QrTrace& trace) {
  trace.width = pic.width, trace.height = pic.height, trace.threshold = pic.threshold;
  trace.binary = StoredBinary(pic);
}

void TraceCandidates(const QrGridWorkspace& g, QrTrace& trace) {
  trace.candidates.clear();
  for (const QrFinderCandidate& c : g.candidates)
    trace.candidates.push_back({ToStored(c.centre, g.picture.height), static_cast<float>(7 * c.module)});
}

void TraceChosen(const QrFinderTriple& t, std::int32_t height, QrTrace& trace) {
  trace.chosen = {ToStored(t.topLeft.centre, height), ToStored(t.topRight.centre, height),
                  ToStored(t.bottomLeft.centre, height)};
}

std::string ModuleFigure(const char* finder, double alongTop, double alongLeft) {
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
  if (sym.version == 1) {
    const std::int32_t half = (sym.module + 1) / 2;
    const auto offset = static_cast<std::int32_t>(3.5f * sym.pitch);
    for (int r = 0; r < n; ++r)
      for (int c = 0; c < n; ++c)
        a.grid.push_back({static_cast<float>(sym.f1.x + static_cast<std::int32_t>(static_cast<float>(c) * sym.pitch) -
                                             offset + half) + 0.5f,
                          static_cast<float>(sym.f1.y - half - static_cast<std::int32_t>(static_cast<float>(r) * sym.pitch) +
                                             offset) + 0.5f});
    return;
  }
  if (!locator.mapped) return;
  const auto& k = locator.map.c;
  for (int r = 0; r < n; ++r)
    for (int c = 0; c < n; ++c) {
      const float u = static_cast<float>(QrGridU(c)), v = static_cast<float>(QrGridV(canvasHeight, r) - 1);
      const float d = k[7] * v + k[6] * u + 1;
      a.grid.push_back({(k[1] * v + k[0] * u + k[2]) / d + 0.5f, (k[4] * v + k[3] * u + k[5]) / d + 0.5f});
    }
}

void TraceFirstPass(const QrDecodeWorkspace& ws, QrResult result, std::int32_t width, std::int32_t height,
                    QrTrace& trace) {
  QrTraceAttempt a;
  a.name = "first pass";
  a.result = result;
  a.width = width, a.height = height;
  const std::size_t pixels = static_cast<std::size_t>(width) * static_cast<std::size_t>(height);
  if (ws.locator.picture.size() >= pixels) a.picture.assign(ws.locator.picture.begin(), ws.locator.picture.begin() + pixels);
  a.figures.push_back("picture: the first pass's canvas where it got that far, else its binary picture");
  const QrCanvasSymbol& sym = ws.locator.symbol;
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
    a.size = static_cast<std::int32_t>(std::lround(std::sqrt(static_cast<double>(ws.matrix.size()))));
    a.versionTried = QrVersionFromSize(a.size);
    a.matrix = ws.matrix;
  }
  if (a.grid.size() != static_cast<std::size_t>(a.size) * static_cast<std::size_t>(a.size)) a.grid.clear();
  trace.attempts.push_back(std::move(a));
}

// The first pass's matrix read again mirrored: the same picture and matrix.
void TraceFirstPassMirrored(const QrDecodeWorkspace& ws, QrResult result, int size, QrTrace& trace) {
  QrTraceAttempt a = trace.attempts.back();
  a.name = "first pass, mirrored";
  a.result = result;
  a.transposed = true;
  a.figures.clear();
  Transpose(ws.matrix, size, a.matrix);
  if (result == QR_OK) QrCorrectedModules(a.matrix, size, a.changed);
  trace.attempts.push_back(std::move(a));
}

void TraceGridAttempt(const char* name, const QrGreyPicture& pic, const QrGridGuess& guess, int version,
                      const QrHomography& map, int alignmentFound, QrResult result, bool transposed, QrTrace& trace) {
  QrTraceAttempt a;
  a.name = name;
  a.result = result;
  a.versionEstimate = guess.estimate;
  a.versionTried = version;
  a.size = QrSymbolSize(version);
  const QrPointF tl = guess.finders.topLeft.centre, tr = guess.finders.topRight.centre;
  a.pitch = static_cast<float>(std::hypot(tr.x - tl.x, tr.y - tl.y) / (a.size - 7));
  a.transposed = transposed;
  a.figures.push_back("version from timing: " + std::to_string(guess.fromTiming));
  a.figures.push_back("version from version information: " + std::to_string(guess.fromVersionInfo));
  a.figures.push_back("alignment patterns found: " + std::to_string(alignmentFound));
  static const char* const kFinders[] = {"top-left", "top-right", "bottom-left"};
  for (int i = 0; i < 3; ++i)
    a.figures.push_back(ModuleFigure(kFinders[i], guess.moduleU[i], guess.moduleV[i]));
  if (trace.attempts.size() < kTracedPictures) {
    a.width = pic.width, a.height = pic.height;
    a.picture = StoredBinary(pic);
    std::vector<QrPointF> centres;
    std::vector<std::uint8_t> matrix(static_cast<std::size_t>(a.size) * a.size);
    QrSampleGrid(pic, map, a.size, matrix, &centres);
    for (const QrPointF& p : centres) a.grid.push_back(ToStored(p, pic.height));
    if (transposed) Transpose(std::vector<std::uint8_t>(matrix), a.size, matrix);
    a.matrix = std::move(matrix);
    if (result == QR_OK) QrCorrectedModules(a.matrix, a.size, a.changed);
  }
  trace.attempts.push_back(std::move(a));
}

// The finder candidates of the grey picture at least minWidth wide and
// their likeliest triples.
void FindFinderTriples(QrGridWorkspace& g, const QrGreyPicture& pic, int minWidth, QrTrace* trace) {
  QrScanFinderCandidates(pic, minWidth, g.scan, g.candidates);
  QrChooseFinderTriples(g.candidates, kTriplesTried, g.triples);
  if (trace != nullptr) TraceCandidates(g, *trace);
}

// A read before the grid attempts still shows the trace's reader what the
// picture holds.
void TracePicture(QrDecodeWorkspace& ws, const std::uint8_t* pixels, std::int32_t width, std::int32_t height,
                  QrTrace& trace) {
  QrGridWorkspace& g = ws.grid;
  if (QrMakeGreyPicture(pixels, width, height, g.picture) != QR_OK) return;
  TraceBinary(g.picture, trace);
  FindFinderTriples(g, g.picture, kQrCommonFinderWidth, &trace);
  if (!g.triples.empty()) TraceChosen(g.triples.front(), height, trace);
}

// The grid attempts over the likely triples and versions; QR_OK at the
// first that reads.
QrResult ReadTriples(QrDecodeWorkspace& ws, const char* name, const QrGreyPicture& pic, const Output& o,
                     QrSymbolInfo& info, std::int32_t& outLength, QrTrace* trace) {
  QrGridWorkspace& g = ws.grid;
  const std::int32_t height = pic.height;
  for (const QrFinderTriple& triple : g.triples) {
    QrGridGuess guess;
    if (!QrGuessGrid(pic, triple, guess)) continue;
    if (trace != nullptr && trace->chosen.empty()) TraceChosen(triple, height, *trace);
    std::array<int, 8> versions{};
    const std::size_t count = QrCandidateVersions(guess, versions);
    for (std::size_t i = 0; i < count; ++i) {
      const int size = QrSymbolSize(versions[i]);
      int alignmentFound = 0;
      const QrHomography map = QrFitSymbolGrid(pic, guess, versions[i], g.pairs, alignmentFound);
      if (!QrGridFormatReadable(pic, map, size)) {
        if (trace != nullptr)
          TraceGridAttempt(name, pic, guess, versions[i], map, alignmentFound, QR_ERR_TOO_MANY_ERRORS, false, *trace);
        continue;
      }
      g.matrix.resize(static_cast<std::size_t>(size) * size);
      QrSampleGrid(pic, map, size, g.matrix);
      bool transposed = false;
      const QrResult rc = DecodeEitherWay(ws, g.matrix, size, o, info, outLength, transposed);
      if (trace != nullptr) {
        if (rc == QR_OK) TraceChosen(triple, height, *trace);
        TraceGridAttempt(name, pic, guess, versions[i], map, alignmentFound, rc, transposed, *trace);
      }
      if (rc == QR_OK) return rc;
    }
  }
  return QR_ERR_FINDER;
}

// The grid over the picture: finders of the common sizes first, then,
// where it costs little, the smallest ones too; then all of it again on the
// picture by the local threshold, for shadows, glare and gradients.
QrResult ReadThroughGrid(QrDecodeWorkspace& ws, const std::uint8_t* pixels, std::int32_t width, std::int32_t height,
                         const Output& o, QrSymbolInfo& info, std::int32_t& outLength, QrTrace* trace) {
  QrGridWorkspace& g = ws.grid;
  if (QrMakeGreyPicture(pixels, width, height, g.picture) != QR_OK) return QR_ERR_MEMORY;
  if (trace != nullptr) TraceBinary(g.picture, *trace);
  const bool small = std::int64_t{width} * height <= kSmallPicturePixels;
  bool worthMore = true;  // decided by the first scan: not for a picture of noise
  for (const bool local : {false, true}) {
    if (local && QrLocalThreshold(g.picture, g.localStorage, g.local) != QR_OK) return QR_ERR_MEMORY;
    const QrGreyPicture& pic = local ? g.local : g.picture;
    const char* name = local ? "picture grid, local threshold" : "picture grid";
    FindFinderTriples(g, pic, kQrCommonFinderWidth, trace);
    if (ReadTriples(ws, name, pic, o, info, outLength, trace) == QR_OK) return QR_OK;
    if (!local) worthMore = small || QrMeanRunLength(g.scan) >= kQuietMeanRun;
    if (!worthMore) return QR_ERR_FINDER;
    FindFinderTriples(g, pic, kQrSmallestFinderWidth, trace);
    if (ReadTriples(ws, name, pic, o, info, outLength, trace) == QR_OK) return QR_OK;
  }
  return QR_ERR_FINDER;
}

}  // namespace

QrResult QrReadSymbol(QrDecodeWorkspace& ws, QrSymbolInfo& info, const std::uint8_t* pixels, std::int32_t width,
                      std::int32_t height, std::int32_t outputKind, std::uint8_t* out, std::int32_t& outLength,
                      QrTrace* trace) {
  if (trace != nullptr) *trace = QrTrace{};
  const Output o{outputKind, out, outLength};
  const QrResult first = QrDecodeImage(ws, info, pixels, width, height, outputKind, out, outLength);
  if (trace != nullptr) TraceFirstPass(ws, first, width, height, *trace);
  if (first == QR_OK) {
    if (trace != nullptr) {
      QrCorrectedModules(ws.matrix, trace->attempts.back().size, trace->attempts.back().changed);
      TracePicture(ws, pixels, width, height, *trace);
    }
    return first;
  }
  // A buffer too small or a picture too large fails every attempt alike.
  if (first == QR_ERR_MEMORY || pixels == nullptr || width < 1 || height < 1) return first;
  const QrSymbolInfo firstInfo = info;
  const std::int32_t firstLength = outLength;

  QrSymbolInfo attempt = info;
  std::int32_t length = 0;
  bool transposed = false;
  if (!ws.matrix.empty()) {
    const int size = static_cast<int>(std::lround(std::sqrt(static_cast<double>(ws.matrix.size()))));
    const QrResult mirrored = DecodeEitherWay(ws, ws.matrix, size, o, attempt, length, transposed, true);
    if (trace != nullptr) TraceFirstPassMirrored(ws, mirrored, size, *trace);
    if (mirrored == QR_OK) {
      info = attempt, outLength = length;
      if (trace != nullptr) TracePicture(ws, pixels, width, height, *trace);
      return QR_OK;
    }
  }
  if (ReadThroughGrid(ws, pixels, width, height, o, attempt, length, trace) == QR_OK) {
    info = attempt, outLength = length;
    return QR_OK;
  }
  info = firstInfo;
  outLength = firstLength;
  return first;
}
