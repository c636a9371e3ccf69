// SPDX-License-Identifier: Apache-2.0
// The reading ladder. First the first pass (QrDecodeImage), unchanged; where
// it fails, its located matrix read mirrored; then a grid laid straight over
// the picture, from the first pass's finders where it measured a symbol and
// from the finder patterns found there, for each of a few likely versions,
// read as it is and mirrored: on the grey picture with its global threshold,
// with finders of one pixel a module where that costs little, and again by a
// local threshold. After the QR attempts over a scan's candidates, those no
// read holds are tried as the one finder of a smaller symbol (Micro QR).
// Each attempt is cheap and the whole ladder is bounded: a few finder
// triples times a few versions times a few pictures.
#include "engine/read_symbol.h"

#include <algorithm>
#include <cmath>
#include <span>

#include "engine/corrected_modules.h"
#include "engine/decoder.h"
#include "engine/family_matrix.h"
#include "engine/locator/finder_candidates.h"
#include "engine/locator/first_pass_finders.h"
#include "engine/locator/grey_picture.h"
#include "engine/locator/local_threshold.h"
#include "engine/locator/micro_locate.h"
#include "engine/locator/rmqr_locate.h"
#include "engine/locator/symbol_grid.h"
#include "engine/micro_tables.h"
#include "engine/read_trace.h"
#include "engine/rmqr_tables.h"
#include "engine/transpose.h"

namespace qr2d::engine {

namespace {

// Finder triples tried for the first symbol, the most square first (as many
// when every symbol is wanted: the ones beyond it are looked for among the
// candidates it leaves); and the failures allowed while those are tried.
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

// The data codewords of a read symbol: what raw output holds.
std::size_t DataCodewordsOf(QrFamily family, const QrSymbolInfo& info) {
  const int level = QrEcIndicatorMap[info.ecLevel & 3];  // 0 L, 1 M, 2 Q, 3 H
  switch (family) {
    case QrFamily::kQr: return static_cast<std::size_t>(QrDataCodewords(info.version, level));
    case QrFamily::kMicro: {
      const MicroLevel micro = info.version == 1 ? MicroLevel::DetectionOnly : static_cast<MicroLevel>(level + 1);
      const int number = MicroSymbolNumber(info.version, micro);
      return number < 0 ? 0 : static_cast<std::size_t>(kMicroSymbols[number].dataCodewords);
    }
    case QrFamily::kRmqr:
      return static_cast<std::size_t>(RmqrDataCodewords(info.version - 1, level == 3 ? kRmqrLevelH : kRmqrLevelM));
  }
  return 0;
}

// What the ladder does with each read: keep the first and stop, or keep
// every symbol once and go on.
struct Reads {
  const Output& output;
  std::vector<QrSymbolRead>* all = nullptr;  // every symbol, or only the first
  std::size_t limit = 1;                     // symbols wanted
  // Symbols of all read so far: the entries beyond them are those of an
  // earlier picture, whose buffers the next reads take over.
  std::size_t kept = 0;
  QrSymbolInfo info{};                       // the first read
  std::int32_t length = 0;
  bool found = false;
  double scale = 1;  // whole-picture pixels per pixel of the picture the grid is laid over
  bool farCornerSearched = false;  // once a picture: the search costs up to 48 decodes
  // What the scans left: whether any found something finder-like, and
  // whether the last one left candidates that no symbol read holds and that
  // could be a symbol's three finders.
  bool finderLike = false;
  bool pending = false;
  bool someClustersUnlisted = false;  // the first pass's search found more than it lists

  std::size_t Count() const { return all != nullptr ? kept : found ? 1 : 0; }
  bool Full() const { return Count() >= limit; }

  // Whether the symbol read as number i holds the point of the picture the
  // grid is laid over.
  bool Holds(std::size_t i, QrPointF p) const {
    return all != nullptr && QrInsideCorners((*all)[i].corners, {p.x * scale, p.y * scale});
  }

  // Takes a read; true when the ladder should stop.
  bool Add(const QrSymbolInfo& readInfo, std::int32_t readLength, const QrSymbolCorners& corners, bool mirrored,
           QrFamily family = QrFamily::kQr) {
    if (!found) info = readInfo, length = readLength;
    found = true;
    if (all == nullptr) return true;
    if (kept == all->size()) all->emplace_back();
    QrSymbolRead& s = (*all)[kept++];
    s.family = family;
    s.info = readInfo;
    s.length = readLength;
    s.corners = corners;
    for (QrPointF& p : s.corners) p = {p.x * scale, p.y * scale};
    s.mirrored = mirrored;
    const std::size_t bytes = output.kind == kQrOutputText ? static_cast<std::size_t>(readLength) + 1
                                                           : DataCodewordsOf(family, readInfo);
    s.output.assign(output.out, output.out + bytes);
    return Full();
  }
};

// Flags each candidate that a symbol read from number first on holds.
void MarkExplained(QrGridWorkspace& g, const Reads& reads, std::size_t first) {
  g.explained.resize(g.candidates.size(), 0);
  for (std::size_t i = 0; i < g.candidates.size(); ++i)
    for (std::size_t k = first; k < reads.Count() && g.explained[i] == 0; ++k)
      if (reads.Holds(k, g.candidates[i].centre)) g.explained[i] = 1;
}

// Confirmed candidates (of more than one row) that no symbol read holds.
std::size_t CountUnexplained(const QrGridWorkspace& g) {
  std::size_t n = 0;
  for (std::size_t i = 0; i < g.candidates.size(); ++i) n += g.candidates[i].hits >= 2 && g.explained[i] == 0;
  return n;
}

// A triple with a finder that a symbol read holds belongs to it.
bool Explained(const QrGridWorkspace& g, const Reads& reads, const QrFinderTriple& t) {
  if (t.source[0] >= 0) {
    for (const int i : t.source)
      if (g.explained[static_cast<std::size_t>(i)] != 0) return true;
    return false;
  }
  for (std::size_t k = 0; k < reads.Count(); ++k)
    for (const QrFinderCandidate* f : {&t.topLeft, &t.topRight, &t.bottomLeft})
      if (reads.Holds(k, f->centre)) return true;
  return false;
}

// The finder candidates of the grey picture at least minWidth wide.
void ScanFinderCandidates(QrGridWorkspace& g, const QrGreyPicture& pic, int minWidth, QrTrace* trace) {
  QrScanFinderCandidates(pic, minWidth, g.scan, g.candidates);
  g.explained.assign(g.candidates.size(), 0);
  // The trace keeps the first scan's: the grey picture's, the one most
  // pictures are read from.
  if (trace != nullptr && trace->candidates.empty()) QrTraceCandidates(g, pic.height, *trace);
}

// A read before the grid attempts still shows the trace's reader what the
// picture holds.
void TracePicture(QrDecodeWorkspace& ws, const QrPixels& pixels, QrTrace& trace) {
  QrGridWorkspace& g = ws.grid;
  if (QrMakeGreyPicture(pixels, g.picture) != QR_OK) return;
  QrTraceBinary(g.picture, trace);
  ScanFinderCandidates(g, g.picture, kQrCommonFinderWidth, &trace);
  QrChooseFinderTriples(g.candidates, kTriplesForOne, g.triples);
  if (!g.triples.empty()) QrTraceChosen(g.triples.front(), pixels.height, trace);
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

// Whether two guesses lay the same grid: every attempt is a function of the
// picture and the guess, so a triple that a later scan of the same picture
// (or another choice of triples) finds again fails again.
bool SameGrid(const QrGridGuess& a, const QrGridGuess& b) {
  const auto samePoint = [](QrPointF p, QrPointF q) { return p.x == q.x && p.y == q.y; };
  // The finders' own module sizes only led to the measurements below.
  if (!samePoint(a.finders.topLeft.centre, b.finders.topLeft.centre) ||
      !samePoint(a.finders.topRight.centre, b.finders.topRight.centre) ||
      !samePoint(a.finders.bottomLeft.centre, b.finders.bottomLeft.centre) || a.moduleU != b.moduleU ||
      a.moduleV != b.moduleV ||
      a.estimate != b.estimate || a.fromTiming != b.fromTiming || a.fromVersionInfo != b.fromVersionInfo)
    return false;
  for (std::size_t i = 0; i < a.edges.size(); ++i)
    for (std::size_t k = 0; k < a.edges[i].size(); ++k)
      if (!samePoint(a.edges[i][k], b.edges[i][k])) return false;
  return true;
}

// How far the grid attempts go with each triple.
struct GridEffort {
  std::size_t versions = 8;  // candidate versions tried, the likeliest first
  // The grey levels that judge a shifted block (the picture's own, where the
  // grid's picture is one made from it by a threshold); none: only the fitted
  // map, its modules sampled at their centres (no shifted blocks, far-corner
  // search or cells).
  const QrGreyPicture* contrast = nullptr;
  // The guesses that failed on this picture with this effort so far, kept
  // and skipped where given (the scans of one picture repeat triples).
  std::vector<QrGridGuess>* failedGrids = nullptr;
  // The smaller kinds' attempts after the QR ones, not on every picture made
  // for QR's harder cases, whose cost every QR picture hard to read would
  // pay: Micro QR on the grey picture, rMQR also by the local threshold.
  bool micro = true;
  bool rmqr = true;
};

// The grid attempts over the likely triples and versions, until as many
// triples as the budget allows have failed; true when the ladder should stop.
bool ReadTriples(QrDecodeWorkspace& ws, const char* name, const QrGreyPicture& pic, const GridEffort& effort,
                 Reads& reads, QrTrace* trace, std::size_t failures = SIZE_MAX) {
  QrGridWorkspace& g = ws.grid;
  std::size_t failed = 0;
  for (const QrFinderTriple& triple : g.triples) {
    if (failed >= failures) break;
    if (reads.found && Explained(g, reads, triple)) continue;
    QrGridGuess guess;
    if (!QrGuessGrid(pic, triple, guess)) continue;
    ++failed;  // until it reads
    if (effort.failedGrids != nullptr &&
        std::any_of(effort.failedGrids->begin(), effort.failedGrids->end(),
                    [&](const QrGridGuess& f) { return SameGrid(f, guess); }))
      continue;
    if (trace != nullptr && trace->chosen.empty()) QrTraceChosen(triple, pic.height, *trace);
    std::array<int, 8> versions{};
    const std::size_t count = std::min(QrCandidateVersions(guess, versions), effort.versions);
    bool read = false;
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
      --failed;
      MarkExplained(g, reads, reads.Count() - 1);
      read = true;
      break;  // this triple is read; on to the next
    }
    if (!read && effort.failedGrids != nullptr) effort.failedGrids->push_back(guess);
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

// The grid attempts keep their pictures in the first pass's picture
// buffers, which it needs no more: a large picture is then not held in
// memory several more times. The first pass's binary picture is then a grey
// picture's local threshold (its levels are read where they lie), and a
// colour picture's half-size picture and then its luma, so that a second
// buffer grows only where a local threshold is taken. Given back on the way
// out, so the workspace keeps every buffer it has grown.
class BorrowedPictureBuffers {
 public:
  BorrowedPictureBuffers(QrDecodeWorkspace& ws, bool colour)
      : m_ws(ws),
        m_firstPass(colour ? ws.grid.picture : ws.grid.local),
        m_second(colour ? ws.grid.local : ws.grid.picture) {
    Swap();
  }
  ~BorrowedPictureBuffers() { Swap(); }
  BorrowedPictureBuffers(const BorrowedPictureBuffers&) = delete;
  BorrowedPictureBuffers& operator=(const BorrowedPictureBuffers&) = delete;

  // The picture whose buffer holds the first pass's binary picture.
  QrGreyPicture& FirstPass() const { return m_firstPass; }

 private:
  void Swap() {
    m_firstPass.grey.swap(m_ws.locator.picture);
    m_second.grey.swap(m_ws.locator.copy);
  }
  QrDecodeWorkspace& m_ws;
  QrGreyPicture& m_firstPass;
  QrGreyPicture& m_second;
};

// When a scan's candidates look finder-like enough for the further scans: a
// finder of the common sizes confirmed four ways is seldom chance. Of the
// smallest, print and texture make some, each matched on a row or two; a
// finder's centre spans three modules, so every row scanned across it
// matches: two such (a symbol's third may lie in a shadow the global
// threshold darkens) will do. The first pass's clusters, confirmed along
// rows and columns only, never do.
struct FinderLike {
  std::size_t count = 1;
  bool everyRow = false;  // matched on most rows across its centre (a scan of every row)
};
constexpr FinderLike kCommonFinderLike{1, false}, kSmallestFinderLike{2, true}, kNeverFinderLike{SIZE_MAX, false};

std::size_t CountFinderLike(const QrGridWorkspace& g, const FinderLike& evidence) {
  std::size_t n = 0;
  for (std::size_t i = 0; i < g.candidates.size(); ++i) {
    const QrFinderCandidate& c = g.candidates[i];
    if (g.explained[i] != 0 || c.hits < 2) continue;
    n += !evidence.everyRow || c.hits >= 2 * c.module + 1;
  }
  return n;
}

// Confirmed candidates beyond which the first choice of triples, among the
// best-confirmed ones, sees only some of them.
constexpr std::size_t kCandidatesSeenAtFirst = 16;

// The grid over the triples that the candidates in g make: for the first
// symbol, the most square triples of the best-confirmed ones; then, where a
// symbol is read or more candidates wait than those saw, each candidate with
// its neighbours, while candidates remain that no symbol read holds. True
// when the ladder should stop.
bool ReadQrCandidates(QrDecodeWorkspace& ws, const char* name, const QrGreyPicture& pic, const GridEffort& effort,
                      const FinderLike& evidence, Reads& reads, QrTrace* trace) {
  QrGridWorkspace& g = ws.grid;
  MarkExplained(g, reads, 0);
  g.qrLike.assign(g.candidates.size(), 0);
  const std::size_t unexplained = CountUnexplained(g);
  reads.pending = false;
  if (CountFinderLike(g, evidence) >= evidence.count) reads.finderLike = true;
  if (unexplained < 3) return false;
  if (!reads.found) {
    QrChooseFinderTriples(g.candidates, kTriplesForOne, g.triples);
    if (ReadTriples(ws, name, pic, effort, reads, trace)) return true;
    if (!reads.found && unexplained <= kCandidatesSeenAtFirst) return false;
  }
  if (reads.found && CountUnexplained(g) < 3) return false;
  QrChooseNearbyTriples(g.candidates, g.explained, g.order, g.triples);
  // Failures allowed: a few for the first symbol, a few more with each read.
  const std::size_t failures = reads.found ? kTriplesForAll + reads.Count() : kTriplesForOne;
  if (ReadTriples(ws, name, pic, effort, reads, trace, failures)) return true;
  for (const QrFinderTriple& t : g.triples) {
    if (Explained(g, reads, t)) continue;
    reads.pending = true;
    for (const int k : t.source)
      if (k >= 0) g.qrLike[static_cast<std::size_t>(k)] = 1;
  }
  return false;
}

// The symbols of the smaller kinds, which have one finder pattern (Micro
// QR, rMQR), from the candidates that no symbol read holds once the QR
// attempts are done with them: Micro QR where micro (on the grey picture,
// whose scans find its finders as well as any other), rMQR on every picture
// but from the finders of QR triples still unread. True when the ladder
// should stop.
bool ReadSmallSymbols(QrDecodeWorkspace& ws, const QrGreyPicture& pic, bool micro, Reads& reads) {
  QrGridWorkspace& g = ws.grid;
  const bool readBefore = reads.found;
  MarkExplained(g, reads, 0);
  const Output& o = reads.output;
  for (std::size_t i = 0; i < g.candidates.size(); ++i) {
    // Confirmed candidates only (of a row or two, print and texture make
    // many), each place once a picture: the scans of one picture find the
    // same finders again.
    const QrFinderCandidate& c = g.candidates[i];
    if (g.explained[i] != 0 || c.hits < 2) continue;
    // A finder of a QR triple that further scans will try again is left
    // to them while they do.
    const bool qrLike = reads.pending && i < g.qrLike.size() && g.qrLike[i] != 0;
    if (!micro && qrLike) continue;
    const auto near = [&](const QrSmallSymbolTry& t) {
      return t.threshold == pic.threshold && std::abs(t.centre.x - c.centre.x) < c.module &&
             std::abs(t.centre.y - c.centre.y) < c.module;
    };
    if (std::any_of(g.smallTried.begin(), g.smallTried.end(), near)) continue;
    g.smallTried.push_back({c.centre, pic.threshold});
    QrMicroRead microRead;
    const QrResult asMicro = micro ? QrReadMicroSymbol(pic, c, o.kind, o.out, o.capacity, microRead) : QR_ERR_UNDEFINED;
    if (asMicro == QR_OK) {
      const MicroSymbolInfo& m = microRead.info;
      const QrSymbolInfo info = QrInfoOfMicro(m.version, static_cast<std::int32_t>(m.level), m.mask, m.correctedCount);
      if (reads.Add(info, microRead.length, microRead.corners, microRead.mirrored, QrFamily::kMicro)) return true;
      MarkExplained(g, reads, reads.Count() - 1);
      continue;
    }
    // Where Micro QR's attempt found no finder's outline, there is none for rMQR either.
    if (qrLike || asMicro == QR_ERR_FINDER) continue;
    QrRmqrLocated rmqr;
    if (QrReadRmqrFromFinder(pic, c, g.rmqr, rmqr) != QR_OK) continue;
    const std::vector<std::uint8_t>& bytes = o.kind == kQrOutputText ? rmqr.decoded.stream : rmqr.decoded.data;
    if (bytes.size() > static_cast<std::size_t>(o.capacity)) continue;
    std::copy(bytes.begin(), bytes.end(), o.out);
    const QrSymbolInfo info =
        QrInfoOfRmqr(rmqr.decoded.format.sizeIndex, rmqr.decoded.format.level, rmqr.decoded.correctedCount);
    const auto length = static_cast<std::int32_t>(o.kind == kQrOutputText ? bytes.size() - 1 : bytes.size());
    if (reads.Add(info, length, rmqr.corners, rmqr.mirrored, QrFamily::kRmqr)) return true;
    MarkExplained(g, reads, reads.Count() - 1);
  }
  // The first read being a smaller kind's, the QR attempts did not judge
  // what is left: candidates it does not hold may still be a QR symbol's.
  if (!readBefore && reads.found && CountUnexplained(g) >= 3) reads.pending = true;
  return false;
}

// The QR attempts over the candidates in g, then the smaller kinds'. True
// when the ladder should stop.
bool ReadCandidates(QrDecodeWorkspace& ws, const char* name, const QrGreyPicture& pic, const GridEffort& effort,
                    const FinderLike& evidence, Reads& reads, QrTrace* trace) {
  return ReadQrCandidates(ws, name, pic, effort, evidence, reads, trace) ||
         ((effort.micro || effort.rmqr) && ReadSmallSymbols(ws, pic, effort.micro, reads));
}

// Whether a further scan is worth its cost. After a read, only where the
// last scan left candidates that could be a symbol no read holds. Before it:
// in a small picture, whose scans cost little, always; the grey picture's own
// scans always; the local thresholds and the negative only where some scan
// found something finder-like (and the negative also where the grey
// picture's rows held light-centred finders lined up).
bool WorthScanning(const Reads& reads, bool small, GridPicture kind, int minWidth, std::int64_t greyInverseLinedUp) {
  if (reads.found) return reads.pending;
  if (small || reads.finderLike) return true;
  switch (kind) {
    case GridPicture::kGrey: return true;
    case GridPicture::kLocal:
    case GridPicture::kShadowEdges: return false;
    case GridPicture::kInverted: return minWidth == kQrCommonFinderWidth && greyInverseLinedUp >= 3;
  }
  return false;
}

// Where the picture's threshold showed nothing finder-like: its light class
// split again by a threshold of its own, for a pale symbol on light paper
// beside a dark table. The grey levels stay; only the threshold moves, so it
// costs one scan of the common finder sizes. True when the ladder should
// stop.
bool ReadWithinLightClass(QrDecodeWorkspace& ws, QrGreyPicture& pic, const GridEffort& effort, Reads& reads,
                          QrTrace* trace) {
  QrGridWorkspace& g = ws.grid;
  const int global = pic.threshold;
  const int within = QrThresholdWithinClass(pic, true);
  if (within == global) return false;
  pic.threshold = within;
  ScanFinderCandidates(g, pic, kQrCommonFinderWidth, trace);
  const bool stop = ReadCandidates(ws, "picture grid, light levels split", pic, effort, kCommonFinderLike, reads, trace);
  pic.threshold = global;
  return stop;
}

// The grid over one picture: finders of the common sizes first, then,
// where it costs little, the smallest ones too; then all of it again on the
// picture by the local threshold, for shadows, glare and gradients, by the
// blocks' own levels, for the edges of shadows, and on its negative, for
// light ink on a dark ground. True when the ladder should stop.
bool ReadOverPicture(QrDecodeWorkspace& ws, QrGreyPicture& grey, Reads& reads, QrTrace* trace) {
  QrGridWorkspace& g = ws.grid;
  if (trace != nullptr) {
    QrTraceBinary(grey, *trace);
    trace->candidates.clear(), trace->chosen.clear();
  }
  const bool small = std::int64_t{grey.width} * grey.height <= kSmallPicturePixels;
  if (!small && QrSampledMeanRunLength(grey) < kNoiseMeanRun) return false;
  bool worthMore = true;  // decided by the first scan: not for a picture of noise
  std::int64_t greyInverseLinedUp = 0;  // what the grey picture's common scan saw
  std::vector<QrGridGuess>& failedGrids = g.failedGrids;
  GridEffort everything{8, &grey, &failedGrids};
  for (const GridPicture kind :
       {GridPicture::kGrey, GridPicture::kLocal, GridPicture::kShadowEdges, GridPicture::kInverted}) {
    if (!WorthScanning(reads, small, kind, kQrCommonFinderWidth, greyInverseLinedUp)) continue;
    const bool local = kind == GridPicture::kLocal || kind == GridPicture::kShadowEdges;
    const QrThresholdReach reach =
        kind == GridPicture::kLocal ? QrThresholdReach::kNeighbourhood : QrThresholdReach::kOwnBlockFirst;
    if (local && QrLocalThreshold(grey, reach, g.localStorage, g.local) != QR_OK) return false;
    // The negative takes the local threshold's buffer, whose rungs are done.
    if (kind == GridPicture::kInverted && QrInvertGreyPicture(grey, g.local) != QR_OK) return false;
    const QrGreyPicture& pic = kind == GridPicture::kGrey ? grey : g.local;
    failedGrids.clear(), g.smallTried.clear();  // a new picture
    everything.micro = kind == GridPicture::kGrey;
    everything.rmqr = kind == GridPicture::kGrey || kind == GridPicture::kLocal;
    ScanFinderCandidates(g, pic, kQrCommonFinderWidth, trace);
    if (kind == GridPicture::kGrey) greyInverseLinedUp = g.scan.inverseLinedUp;
    if (ReadCandidates(ws, NameOf(kind), pic, everything, kCommonFinderLike, reads, trace)) return true;
    if (kind == GridPicture::kGrey) worthMore = small || QrMeanRunLength(g.scan) >= kQuietMeanRun;
    if (!worthMore) return false;
    if (WorthScanning(reads, small, kind, kQrSmallestFinderWidth, greyInverseLinedUp)) {
      ScanFinderCandidates(g, pic, kQrSmallestFinderWidth, trace);
      if (ReadCandidates(ws, NameOf(kind), pic, everything, kSmallestFinderLike, reads, trace)) return true;
    }
    if (kind == GridPicture::kGrey && !reads.found && !reads.finderLike &&
        ReadWithinLightClass(ws, grey, GridEffort{8, &grey, nullptr, false, false}, reads, trace))
      return true;
  }
  return false;
}

// The first pass's binary picture as a grey picture, in the buffer that
// holds it while the grid borrows the first pass's (of the picture's size
// already, so its levels stay).
const QrGreyPicture& FirstPassBinary(QrGreyPicture& binary, std::int32_t width, std::int32_t height) {
  binary.OwnLevels(width, height);
  binary.threshold = 128;  // between kQrDark and kQrLight
  return binary;
}

// The grid over the first pass's own binary picture from its three finders,
// where it measured a symbol: a pass that found the finders but lost the
// symbol on its canvas mostly found the right ones, and this needs neither a
// grey picture nor a scan for finders. Only the two likeliest versions,
// sampled at the module centres: where they fail, the grey picture's
// attempts try the rest and the finer samplings, with grey levels to judge
// them by. True when the ladder should stop.
bool ReadFromFirstPassFinders(QrDecodeWorkspace& ws, QrGreyPicture& firstPass, std::int32_t width, std::int32_t height,
                              Reads& reads, QrTrace* trace) {
  QrGridWorkspace& g = ws.grid;
  QrFinderTriple finders;
  if (reads.found || !QrFirstPassFinders(ws.locator, height, 1, finders)) return false;
  const QrGreyPicture& binary = FirstPassBinary(firstPass, width, height);
  if (trace != nullptr) QrTraceBinary(binary, *trace);
  g.candidates.clear();
  g.triples.assign(1, finders);
  reads.scale = 1;
  return ReadTriples(ws, "picture grid, from the first pass", binary, GridEffort{2, nullptr, &g.failedGrids}, reads,
                     trace) ||
         (reads.found && reads.all == nullptr);
}

// The same from every finder the first pass's search found, for the symbols
// beside the one it chose: a picture of several symbols is read from the
// scan the first pass made. False (and pending) too where the search listed
// only some of its finders. The smaller kinds only where the ladder stops
// here: where the scans of the grey picture follow (scansFollow: before a
// read, or where the QR attempts leave symbols to them), they find the same
// finders on grey levels, and a QR symbol's finders are read as its own
// before they are tried as smaller symbols'.
bool ReadFromFirstPassCandidates(QrDecodeWorkspace& ws, QrGreyPicture& firstPass, std::int32_t width,
                                 std::int32_t height, bool scansFollow, Reads& reads, QrTrace* trace) {
  QrGridWorkspace& g = ws.grid;
  const QrGreyPicture& binary = FirstPassBinary(firstPass, width, height);
  const bool complete = QrFirstPassCandidates(ws.locator, binary, g.candidates);
  g.explained.assign(g.candidates.size(), 0);
  reads.scale = 1;
  const bool stop = ReadQrCandidates(ws, "picture grid, from the first pass's candidates", binary,
                                     GridEffort{2, nullptr, &g.failedGrids}, kNeverFinderLike, reads, trace);
  reads.someClustersUnlisted = !complete;
  if (!complete) reads.pending = true;
  if (stop || (scansFollow && (!reads.found || reads.pending))) return stop;
  return ReadSmallSymbols(ws, binary, true, reads);
}

// The grid over the picture: from the first pass's finders and candidates,
// then over the grey picture; a large one first at half its size, where its
// symbols' modules still span pixels enough and every attempt costs a
// quarter, then whole where that missed something finder-like.
void ReadThroughGrid(QrDecodeWorkspace& ws, const QrPixels& pixels, const QrReadLimits& limits, Reads& reads,
                     QrTrace* trace) {
  QrGridWorkspace& g = ws.grid;
  const std::int32_t width = pixels.width, height = pixels.height;
  const bool colour = pixels.kind != QrPixelKind::kGrey;
  const BorrowedPictureBuffers borrowed(ws, colour);
  g.failedGrids.clear(), g.smallTried.clear();  // the first pass's binary picture, its two attempts
  if (ReadFromFirstPassFinders(ws, borrowed.FirstPass(), width, height, reads, trace)) return;
  if (ReadFromFirstPassCandidates(ws, borrowed.FirstPass(), width, height, limits.everyAttempt, reads, trace)) return;
  if (!limits.everyAttempt || (reads.found && !reads.pending)) return;
  // What the first pass's scan at full size left: before a read its
  // clusters are not finder-like enough to send the grid over the whole of
  // a large picture, unless it listed only some of them.
  const bool missedAtFullSize = reads.found ? reads.pending : reads.someClustersUnlisted;
  // A colour picture's grey levels are made, at half the size and then
  // whole, into the buffer of the grey picture, which then holds the first
  // pass's binary picture no more.
  QrGreyPicture& half = colour ? g.picture : g.half;
  if (std::int64_t{width} * height >= kLargePicturePixels && QrMakeHalfGreyPicture(pixels, g.rows, half) == QR_OK) {
    reads.scale = 2;
    reads.finderLike = false;
    if (ReadOverPicture(ws, half, reads, trace)) return;
    if (!missedAtFullSize && (reads.found ? !reads.pending : !reads.finderLike)) return;
    reads.pending = reads.pending || missedAtFullSize;
  }
  reads.scale = 1;
  if (QrMakeGreyPicture(pixels, g.picture) != QR_OK) return;
  ReadOverPicture(ws, g.picture, reads, trace);
}

// The first pass and its located matrix read mirrored: QR_OK when either
// reads (into reads), else the first pass's code.
QrResult ReadFirstPass(QrDecodeWorkspace& ws, const QrPixels& pixels, Reads& reads, QrSymbolInfo& info,
                       std::int32_t& outLength, QrTrace* trace) {
  const Output& o = reads.output;
  const std::int32_t width = pixels.width, height = pixels.height;
  outLength = o.capacity;
  QrResult first = QR_ERR_UNDEFINED;
  switch (pixels.kind) {
    case QrPixelKind::kBgr:
      first = QrDecodeImage(ws, info, pixels.data, width, height, o.kind, o.out, outLength);
      break;
    case QrPixelKind::kGrey:
      first = QrDecodeGreyRows(ws, info, pixels.TopRow(), pixels.Step(), width, height, o.kind, o.out, outLength);
      break;
    case QrPixelKind::kGreyPlanes:
      first = QrDecodeGreyPlanes(ws, info, width, height, o.kind, o.out, outLength);
      break;
  }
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
bool WorthFurtherAttempts(QrResult first, const QrPixels& pixels) {
  return first != QR_ERR_MEMORY && (pixels.data != nullptr || pixels.kind == QrPixelKind::kGreyPlanes) &&
         pixels.width >= 1 && pixels.height >= 1;
}

}  // namespace

QrResult QrReadSymbol(QrDecodeWorkspace& ws, QrSymbolInfo& info, const std::uint8_t* pixels, std::int32_t width,
                      std::int32_t height, std::int32_t outputKind, std::uint8_t* out, std::int32_t& outLength,
                      QrTrace* trace) {
  if (trace != nullptr) *trace = QrTrace{};
  const QrPixels picture{pixels, width, height, QrPixelKind::kBgr, 0, {}};
  const Output o{outputKind, out, outLength};
  Reads reads{o};
  const QrResult first = ReadFirstPass(ws, picture, reads, info, outLength, trace);
  if (reads.found) {
    info = reads.info, outLength = reads.length;
    if (trace != nullptr) TracePicture(ws, picture, *trace);
    return QR_OK;
  }
  if (!WorthFurtherAttempts(first, picture)) return first;
  const QrSymbolInfo firstInfo = info;
  const std::int32_t firstLength = outLength;
  ReadThroughGrid(ws, picture, QrReadLimits{}, reads, trace);
  if (reads.found) {
    info = reads.info, outLength = reads.length;
    return QR_OK;
  }
  info = firstInfo;
  outLength = firstLength;
  return first;
}

QrResult QrReadSymbols(QrDecodeWorkspace& ws, const QrPixels& picture, std::int32_t outputKind,
                       const QrReadLimits& limits, std::vector<QrSymbolRead>& symbols, QrTrace* trace) {
  if (trace != nullptr) *trace = QrTrace{};
  if (limits.maxSymbols == 0) {
    symbols.clear();
    return QR_ERR_UNDEFINED;
  }
  std::vector<std::uint8_t>& buffer = ws.grid.output;
  buffer.resize(static_cast<std::size_t>(QrRequiredOutputLength(kQrMaxVersion, outputKind)));
  const Output o{outputKind, buffer.data(), static_cast<std::int32_t>(buffer.size())};
  Reads reads{o, &symbols, limits.maxSymbols};
  QrSymbolInfo info{};
  std::int32_t length = 0;
  const QrResult first = ReadFirstPass(ws, picture, reads, info, length, trace);
  if (!reads.Full() && WorthFurtherAttempts(first, picture)) ReadThroughGrid(ws, picture, limits, reads, trace);
  // The entries beyond the symbols read go; the others keep their buffers for
  // the next picture (a camera's frames).
  symbols.resize(reads.kept);
  return symbols.empty() ? first : QR_OK;
}

QrResult QrReadSymbols(QrDecodeWorkspace& ws, const std::uint8_t* pixels, std::int32_t width, std::int32_t height,
                       std::int32_t outputKind, std::vector<QrSymbolRead>& symbols, QrTrace* trace) {
  return QrReadSymbols(ws, QrPixels{pixels, width, height, QrPixelKind::kBgr, 0, {}}, outputKind, QrReadLimits{}, symbols, trace);
}

}  // namespace qr2d::engine
