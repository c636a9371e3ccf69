// The reading ladder. First the first pass (QrDecodeImage), unchanged; where
// it fails, its located matrix read mirrored; then a grid laid straight over
// the picture, from the first pass's finders where it measured a symbol and
// from the finder patterns found there, for each of a few likely versions,
// read as it is and mirrored: on the grey picture with its global threshold,
// with finders of one pixel a module where that costs little, and again by a
// local threshold. Each attempt is cheap and the whole ladder is bounded: a
// few finder triples times a few versions times a few pictures.
#include "engine/read_symbol.h"

#include <algorithm>
#include <cmath>
#include <span>

#include "engine/corrected_modules.h"
#include "engine/decoder.h"
#include "engine/locator/finder_candidates.h"
#include "engine/locator/first_pass_finders.h"
#include "engine/locator/grey_picture.h"
#include "engine/locator/local_threshold.h"
#include "engine/locator/symbol_grid.h"
#include "engine/read_trace.h"
#include "engine/transpose.h"

namespace {

// Finder triples tried per picture, the most square first: for the first
// symbol, and where every symbol is wanted.
constexpr std::size_t kTriplesForOne = 4;
constexpr std::size_t kTriplesForAll = 12;
// Finders of one pixel a module, and the local threshold, are tried where
// they cost little: in a picture that is not mostly noise (more pixels per
// run along the rows than this), or in a small picture, whatever it holds.
constexpr double kQuietMeanRun = 3;
constexpr std::int64_t kSmallPicturePixels = 256 * 256;
// A picture whose rows change colour about every other pixel is noise at its
// threshold (a dark frame's sensor noise, say): no grid is laid over it.
constexpr double kNoiseMeanRun = 2.1;
// From about two megapixels on, the grid is laid over the picture at half
// its size first.
constexpr std::int64_t kLargePicturePixels = 1920 * 1080;

struct Output {
  std::int32_t kind;
  std::uint8_t* out;
  std::int32_t capacity;
};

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
  QrTransposeModules(matrix, size, ws.grid.transposed);
  outLength = o.capacity;
  const QrResult mirrored = QrDecodeMatrix(ws.decoder, info, ws.grid.transposed, size, o.kind, o.out, outLength);
  if (mirrored == QR_OK) transposed = true;
  return mirrored == QR_OK || plainTried ? mirrored : rc;
}

// What the ladder does with each read: keep the first and stop, or keep
// every symbol once and go on.
struct Reads {
  const Output& output;
  std::vector<QrSymbolRead>* all = nullptr;  // every symbol, or only the first
  QrSymbolInfo info{};                       // the first read
  std::int32_t length = 0;
  bool found = false;
  double scale = 1;  // whole-picture pixels per pixel of the picture the grid is laid over
  bool farCornerSearched = false;  // once a picture: the search costs up to 48 decodes

  std::size_t Triples() const { return all != nullptr ? kTriplesForAll : kTriplesForOne; }

  // A triple with a finder inside a symbol already read belongs to it.
  bool Covered(const QrFinderTriple& t) const {
    if (all == nullptr) return false;
    for (const QrSymbolRead& s : *all)
      for (const QrFinderCandidate* f : {&t.topLeft, &t.topRight, &t.bottomLeft})
        if (QrInsideCorners(s.corners, {f->centre.x * scale, f->centre.y * scale})) return true;
    return false;
  }

  // Takes a read; true when the ladder should stop.
  bool Add(const QrSymbolInfo& readInfo, std::int32_t readLength, const QrSymbolCorners& corners, bool mirrored) {
    if (!found) info = readInfo, length = readLength;
    found = true;
    if (all == nullptr) return true;
    QrSymbolRead s;
    s.info = readInfo;
    s.length = readLength;
    s.corners = corners;
    for (QrPointF& p : s.corners) p = {p.x * scale, p.y * scale};
    s.mirrored = mirrored;
    const std::size_t bytes = output.kind == kQrOutputText
                                  ? static_cast<std::size_t>(readLength) + 1
                                  : static_cast<std::size_t>(QrDataCodewords(readInfo.version, QrEcIndicatorMap[readInfo.ecLevel]));
    s.output.assign(output.out, output.out + bytes);
    all->push_back(std::move(s));
    return all->size() >= kQrMaxSymbols;
  }
};

// The finder candidates of the grey picture at least minWidth wide and
// their likeliest triples.
void FindFinderTriples(QrGridWorkspace& g, const QrGreyPicture& pic, int minWidth, std::size_t triples,
                       QrTrace* trace) {
  QrScanFinderCandidates(pic, minWidth, g.scan, g.candidates);
  QrChooseFinderTriples(g.candidates, triples, g.triples);
  // The trace keeps the first scan's: the grey picture's, the one most
  // pictures are read from.
  if (trace != nullptr && trace->candidates.empty()) QrTraceCandidates(g, pic.height, *trace);
}

// A read before the grid attempts still shows the trace's reader what the
// picture holds.
void TracePicture(QrDecodeWorkspace& ws, const std::uint8_t* pixels, std::int32_t width, std::int32_t height,
                  QrTrace& trace) {
  QrGridWorkspace& g = ws.grid;
  if (QrMakeGreyPicture(pixels, width, height, g.picture) != QR_OK) return;
  QrTraceBinary(g.picture, trace);
  FindFinderTriples(g, g.picture, kQrCommonFinderWidth, kTriplesForOne, &trace);
  if (!g.triples.empty()) QrTraceChosen(g.triples.front(), height, trace);
}

// Where the finders alone set the perspective (a version with at most one
// alignment pattern, which a steep view may move out of its window), the far
// corner they imply can be a module or more off, and the grid drifts off the
// modules around it.
constexpr int kFarCornerLastVersion = 6;
constexpr int kFarCornerReach = 3;  // half modules either way
constexpr std::size_t kFarCornerSteps = (2 * kFarCornerReach + 1) * (2 * kFarCornerReach + 1) - 1;

// The corner's offsets in half modules, nearest first (then in row order,
// so that the order is fixed).
constexpr std::array<std::array<int, 2>, kFarCornerSteps> MakeFarCornerOffsets() {
  std::array<std::array<int, 2>, kFarCornerSteps> offsets{};
  std::size_t n = 0;
  for (int du = -kFarCornerReach; du <= kFarCornerReach; ++du)
    for (int dv = -kFarCornerReach; dv <= kFarCornerReach; ++dv)
      if (du != 0 || dv != 0) offsets[n++] = {du, dv};
  const auto distance = [](const std::array<int, 2>& d) { return (d[0] < 0 ? -d[0] : d[0]) + (d[1] < 0 ? -d[1] : d[1]); };
  std::sort(offsets.begin(), offsets.end(), [&](const auto& a, const auto& b) {
    return distance(a) != distance(b) ? distance(a) < distance(b) : a < b;
  });
  return offsets;
}
inline constexpr auto kFarCornerOffsets = MakeFarCornerOffsets();

// The far corner moved about where map puts it, nearest first, until a grid
// decodes; map becomes that grid's.
QrResult ReadWithFarCornerMoved(QrDecodeWorkspace& ws, const QrGreyPicture& pic, int size, const Output& o,
                                QrHomography& map, QrSymbolInfo& info, std::int32_t& length, bool& transposed) {
  std::vector<std::uint8_t>& matrix = ws.grid.matrix;
  for (const std::array<int, 2>& d : kFarCornerOffsets) {
    QrHomography moved;
    if (!QrMoveFarCorner(map, size, {0.5 * d[0], 0.5 * d[1]}, moved) || !QrGridFormatReadable(pic, moved, size))
      continue;
    QrSampleGrid(pic, moved, size, matrix);
    if (DecodeEitherWay(ws, matrix, size, o, info, length, transposed) == QR_OK) {
      map = moved;
      return QR_OK;
    }
  }
  return QR_ERR_TOO_MANY_ERRORS;
}

// How far the grid attempts go with each triple.
struct GridEffort {
  std::size_t versions = 8;  // candidate versions tried, the likeliest first
  // The grey levels that judge a shifted block (the picture's own, where the
  // grid's picture is one made from it by a threshold); none: only the fitted
  // map, its modules sampled at their centres (no shifted blocks, far-corner
  // search or cells).
  const QrGreyPicture* contrast = nullptr;
};

// The grid attempts over the likely triples and versions; true when the
// ladder should stop.
bool ReadTriples(QrDecodeWorkspace& ws, const char* name, const QrGreyPicture& pic, const GridEffort& effort,
                 Reads& reads, QrTrace* trace) {
  QrGridWorkspace& g = ws.grid;
  for (const QrFinderTriple& triple : g.triples) {
    if (reads.Covered(triple)) continue;
    QrGridGuess guess;
    if (!QrGuessGrid(pic, triple, guess)) continue;
    if (trace != nullptr && trace->chosen.empty()) QrTraceChosen(triple, pic.height, *trace);
    std::array<int, 8> versions{};
    const std::size_t count = std::min(QrCandidateVersions(guess, versions), effort.versions);
    for (std::size_t i = 0; i < count; ++i) {
      const int size = QrSymbolSize(versions[i]);
      int alignmentFound = 0;
      QrHomography map = QrFitSymbolGrid(pic, guess, versions[i], g.pairs, alignmentFound);
      if (!QrGridFormatReadable(pic, map, size)) {
        if (trace != nullptr)
          QrTraceGridAttempt(name, pic, guess, versions[i], map, alignmentFound, QR_ERR_TOO_MANY_ERRORS, false, nullptr,
                             *trace);
        continue;
      }
      g.matrix.resize(static_cast<std::size_t>(size) * size);
      QrSampleGrid(pic, map, size, g.matrix);
      QrSymbolInfo info{};
      std::int32_t length = 0;
      bool transposed = false;
      QrResult rc = DecodeEitherWay(ws, g.matrix, size, reads.output, info, length, transposed);
      const bool confirmed = versions[i] == guess.fromTiming || versions[i] == guess.fromVersionInfo;
      const bool shifted = rc != QR_OK && confirmed && effort.contrast != nullptr;
      if (shifted) {
        // A grid that a bent symbol pulls off its modules here and there;
        // worth its cost only where the symbol itself told its version.
        QrSampleGridShifted(pic, *effort.contrast, map, size, g.matrix);
        rc = DecodeEitherWay(ws, g.matrix, size, reads.output, info, length, transposed);
      }
      bool farCornerMoved = false;
      if (rc != QR_OK && effort.contrast != nullptr && confirmed && versions[i] <= kFarCornerLastVersion &&
          !reads.farCornerSearched) {
        reads.farCornerSearched = true;
        rc = ReadWithFarCornerMoved(ws, pic, size, reads.output, map, info, length, transposed);
        farCornerMoved = rc == QR_OK;
      }
      if (rc != QR_OK && effort.contrast != nullptr && alignmentFound >= 2 && versions[i] >= 7) {
        QrSampleGridByCells(pic, map, versions[i], g.pairs, g.matrix);
        rc = DecodeEitherWay(ws, g.matrix, size, reads.output, info, length, transposed);
      }
      if (trace != nullptr) {
        if (rc == QR_OK) QrTraceChosen(triple, pic.height, *trace);
        QrTraceGridAttempt(name, pic, guess, versions[i], map, alignmentFound, rc, transposed,
                           shifted && !farCornerMoved ? effort.contrast : nullptr, *trace);
        if (farCornerMoved) trace->attempts.back().figures.push_back("far corner moved until the grid decoded");
      }
      if (rc != QR_OK) continue;
      if (reads.Add(info, length, QrGridCorners(map, size, transposed), transposed)) return true;
      break;  // this triple is read; on to the next
    }
  }
  return false;
}

// The pictures the grid is laid over, in order.
enum class GridPicture { kGrey, kLocal, kShadowEdges, kInverted };

const char* NameOf(GridPicture p) {
  switch (p) {
    case GridPicture::kGrey:
      return "picture grid";
    case GridPicture::kLocal:
      return "picture grid, local threshold";
    case GridPicture::kShadowEdges:
      return "picture grid, local threshold by own blocks";
    case GridPicture::kInverted:
      return "picture grid, inverted";
  }
  return "picture grid";
}

// The grid attempts keep their grey and local-threshold pictures in the
// first pass's picture buffers, which it needs no more: a large picture is
// then not held in memory several more times. Given back on the way out, so
// the workspace keeps every buffer it has grown.
class BorrowedPictureBuffers {
 public:
  explicit BorrowedPictureBuffers(QrDecodeWorkspace& ws) : m_ws(ws) { Swap(); }
  ~BorrowedPictureBuffers() { Swap(); }
  BorrowedPictureBuffers(const BorrowedPictureBuffers&) = delete;
  BorrowedPictureBuffers& operator=(const BorrowedPictureBuffers&) = delete;

 private:
  void Swap() {
    m_ws.grid.picture.grey.swap(m_ws.locator.copy);
    m_ws.grid.local.grey.swap(m_ws.locator.picture);
  }
  QrDecodeWorkspace& m_ws;
};

// The grid over one picture: finders of the common sizes first, then,
// where it costs little, the smallest ones too; then all of it again on the
// picture by the local threshold, for shadows, glare and gradients, by the
// blocks' own levels, for the edges of shadows, and on its negative, for
// light ink on a dark ground. True when the ladder should stop.
bool ReadOverPicture(QrDecodeWorkspace& ws, Reads& reads, QrTrace* trace) {
  QrGridWorkspace& g = ws.grid;
  if (trace != nullptr) {
    QrTraceBinary(g.picture, *trace);
    trace->candidates.clear(), trace->chosen.clear();
  }
  const bool small = std::int64_t{g.picture.width} * g.picture.height <= kSmallPicturePixels;
  if (!small && QrSampledMeanRunLength(g.picture) < kNoiseMeanRun) return false;
  bool worthMore = true;  // decided by the first scan: not for a picture of noise
  const GridEffort everything{8, &g.picture};
  for (const GridPicture kind :
       {GridPicture::kGrey, GridPicture::kLocal, GridPicture::kShadowEdges, GridPicture::kInverted}) {
    const bool local = kind == GridPicture::kLocal || kind == GridPicture::kShadowEdges;
    const QrThresholdReach reach =
        kind == GridPicture::kLocal ? QrThresholdReach::kNeighbourhood : QrThresholdReach::kOwnBlockFirst;
    if (local && QrLocalThreshold(g.picture, reach, g.localStorage, g.local) != QR_OK) return false;
    if (kind == GridPicture::kInverted && QrInvertGreyPicture(g.picture, g.inverted) != QR_OK) return false;
    const QrGreyPicture& pic = kind == GridPicture::kGrey ? g.picture : local ? g.local : g.inverted;
    FindFinderTriples(g, pic, kQrCommonFinderWidth, reads.Triples(), trace);
    if (ReadTriples(ws, NameOf(kind), pic, everything, reads, trace)) return true;
    if (kind == GridPicture::kGrey) worthMore = small || QrMeanRunLength(g.scan) >= kQuietMeanRun;
    if (!worthMore) return false;
    FindFinderTriples(g, pic, kQrSmallestFinderWidth, reads.Triples(), trace);
    if (ReadTriples(ws, NameOf(kind), pic, everything, reads, trace)) return true;
  }
  return false;
}

// The grid over the first pass's own binary picture from its three finders,
// where it measured a symbol: a pass that found the finders but lost the
// symbol on its canvas mostly found the right ones, and this needs neither a
// grey picture nor a scan for finders. Only the two likeliest versions,
// sampled at the module centres: where they fail, the grey picture's
// attempts try the rest and the finer samplings, with grey levels to judge
// them by. The binary picture is in the buffer g.local holds while the grid
// borrows the first pass's. True when the ladder should stop.
bool ReadFromFirstPassFinders(QrDecodeWorkspace& ws, std::int32_t width, std::int32_t height, Reads& reads,
                              QrTrace* trace) {
  QrGridWorkspace& g = ws.grid;
  QrFinderTriple finders;
  if (!QrFirstPassFinders(ws.locator, height, 1, finders)) return false;
  QrGreyPicture& binary = g.local;
  binary.width = width, binary.height = height;
  binary.grey.resize(static_cast<std::size_t>(width) * static_cast<std::size_t>(height));
  binary.threshold = 128;  // between kQrDark and kQrLight
  if (trace != nullptr) QrTraceBinary(binary, *trace);
  g.triples.assign(1, finders);
  reads.scale = 1;
  return ReadTriples(ws, "picture grid, from the first pass", binary, GridEffort{2, nullptr}, reads, trace) ||
         (reads.found && reads.all == nullptr);
}

// The grid over the picture: from the first pass's finders, then over the
// grey picture; a large one first at half its size, where its symbols'
// modules still span pixels enough and every attempt costs a quarter, then
// whole for what that missed.
void ReadThroughGrid(QrDecodeWorkspace& ws, const std::uint8_t* pixels, std::int32_t width, std::int32_t height,
                     Reads& reads, QrTrace* trace) {
  QrGridWorkspace& g = ws.grid;
  const BorrowedPictureBuffers borrowed(ws);
  if (ReadFromFirstPassFinders(ws, width, height, reads, trace)) return;
  if (std::int64_t{width} * height >= kLargePicturePixels &&
      QrMakeHalfGreyPicture(pixels, width, height, g.rows, g.picture) == QR_OK) {
    reads.scale = 2;
    if (ReadOverPicture(ws, reads, trace) || (reads.found && reads.all == nullptr)) return;
  }
  reads.scale = 1;
  if (QrMakeGreyPicture(pixels, width, height, g.picture) != QR_OK) return;
  ReadOverPicture(ws, reads, trace);
}

// The first pass and its located matrix read mirrored: QR_OK when either
// reads (into reads), else the first pass's code.
QrResult ReadFirstPass(QrDecodeWorkspace& ws, const std::uint8_t* pixels, std::int32_t width, std::int32_t height,
                       Reads& reads, QrSymbolInfo& info, std::int32_t& outLength, QrTrace* trace) {
  const Output& o = reads.output;
  outLength = o.capacity;
  const QrResult first = QrDecodeImage(ws, info, pixels, width, height, o.kind, o.out, outLength);
  if (trace != nullptr) QrTraceFirstPass(ws, first, width, height, *trace);
  if (first == QR_OK) {
    if (trace != nullptr) QrCorrectedModules(ws.matrix, trace->attempts.back().size, trace->attempts.back().changed);
    reads.Add(info, outLength, QrFirstPassCorners(ws.locator, height, false), false);
    return first;
  }
  if (ws.matrix.empty()) return first;
  const int size = static_cast<int>(std::lround(std::sqrt(static_cast<double>(ws.matrix.size()))));
  QrSymbolInfo mirroredInfo = info;
  std::int32_t length = 0;
  bool transposed = false;
  const QrResult mirrored = DecodeEitherWay(ws, ws.matrix, size, o, mirroredInfo, length, transposed, true);
  if (trace != nullptr) QrTraceFirstPassMirrored(ws, mirrored, size, *trace);
  if (mirrored != QR_OK) return first;
  reads.Add(mirroredInfo, length, QrFirstPassCorners(ws.locator, height, true), true);
  return QR_OK;
}

// A buffer too small or a picture the engine cannot take fails every
// attempt alike.
bool WorthFurtherAttempts(QrResult first, const std::uint8_t* pixels, std::int32_t width, std::int32_t height) {
  return first != QR_ERR_MEMORY && pixels != nullptr && width >= 1 && height >= 1;
}

}  // namespace

QrResult QrReadSymbol(QrDecodeWorkspace& ws, QrSymbolInfo& info, const std::uint8_t* pixels, std::int32_t width,
                      std::int32_t height, std::int32_t outputKind, std::uint8_t* out, std::int32_t& outLength,
                      QrTrace* trace) {
  if (trace != nullptr) *trace = QrTrace{};
  const Output o{outputKind, out, outLength};
  Reads reads{o};
  const QrResult first = ReadFirstPass(ws, pixels, width, height, reads, info, outLength, trace);
  if (reads.found) {
    info = reads.info, outLength = reads.length;
    if (trace != nullptr) TracePicture(ws, pixels, width, height, *trace);
    return QR_OK;
  }
  if (!WorthFurtherAttempts(first, pixels, width, height)) return first;
  const QrSymbolInfo firstInfo = info;
  const std::int32_t firstLength = outLength;
  ReadThroughGrid(ws, pixels, width, height, reads, trace);
  if (reads.found) {
    info = reads.info, outLength = reads.length;
    return QR_OK;
  }
  info = firstInfo;
  outLength = firstLength;
  return first;
}

QrResult QrReadSymbols(QrDecodeWorkspace& ws, const std::uint8_t* pixels, std::int32_t width, std::int32_t height,
                       std::int32_t outputKind, std::vector<QrSymbolRead>& symbols, QrTrace* trace) {
  symbols.clear();
  if (trace != nullptr) *trace = QrTrace{};
  std::vector<std::uint8_t>& buffer = ws.grid.output;
  buffer.resize(static_cast<std::size_t>(QrRequiredOutputLength(kQrMaxVersion, outputKind)));
  const Output o{outputKind, buffer.data(), static_cast<std::int32_t>(buffer.size())};
  Reads reads{o, &symbols};
  QrSymbolInfo info{};
  std::int32_t length = 0;
  const QrResult first = ReadFirstPass(ws, pixels, width, height, reads, info, length, trace);
  if (WorthFurtherAttempts(first, pixels, width, height)) ReadThroughGrid(ws, pixels, width, height, reads, trace);
  return symbols.empty() ? first : QR_OK;
}
