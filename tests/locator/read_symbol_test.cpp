// SPDX-License-Identifier: Apache-2.0
// The reading ladder: the first pass as it was where it reads, the further
// attempts where it does not, and never a text from a picture without one.
#include "engine/read_symbol.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <ostream>
#include <random>
#include <string>

#include "engine/corrected_modules.h"
#include "engine/locator/finder_candidates.h"
#include "engine/locator/homography.h"
#include "engine/locator/local_threshold.h"
#include "engine/locator/otsu_threshold.h"
#include "engine/locator/symbol_grid.h"
#include "support/render.h"
#include "support/symbols.h"
#include "text/segment_text.h"

using namespace qr2d::engine;

namespace {

struct Read {
  QrResult result = 0;
  QrSymbolInfo info{};
  std::int32_t length = 0;
  std::string bytes;
};

Read ReadLadder(const render::Picture& pic, QrDecodeWorkspace& ws, QrTrace* trace = nullptr) {
  Read r;
  std::vector<std::uint8_t> out(QrRequiredOutputLength(kQrMaxVersion, kQrOutputText));
  r.length = static_cast<std::int32_t>(out.size());
  r.result = QrReadSymbol(ws, r.info, pic.pixels.data(), pic.width, pic.height, kQrOutputText, out.data(), r.length, trace);
  if (r.result == QR_OK) {
    const auto segments = SplitSegmentStream(std::span(out).first(static_cast<std::size_t>(r.length) + 1));
    if (segments) r.bytes = SegmentBytes(*segments);
  }
  return r;
}

Bytes Transposed(const TestSymbol& s) {
  Bytes t(s.matrix.size());
  for (int r = 0; r < s.size; ++r)
    for (int c = 0; c < s.size; ++c) t[c * s.size + r] = s.matrix[r * s.size + c];
  return t;
}

QrGreyPicture GreyOf(const render::Picture& pic) {
  QrGreyPicture g;
  EXPECT_EQ(QrMakeGreyPicture(pic.pixels.data(), pic.width, pic.height, g), QR_OK);
  return g;
}

// The grid guess of the one most square finder triple of the picture; false
// when there is none or it cannot be measured.
bool GuessFromTheSquarestTriple(const QrGreyPicture& grey, QrGridGuess& guess) {
  QrFinderScanStorage storage;
  std::vector<QrFinderCandidate> candidates;
  QrScanFinderCandidates(grey, kQrCommonFinderWidth, storage, candidates);
  std::vector<QrFinderTriple> triples;
  QrChooseFinderTriples(candidates, 1, triples);
  return triples.size() == 1 && QrGuessGrid(grey, triples[0], guess);
}

// Pictures the first pass misses, each for a reason of its own.
struct MissedCase {
  const char* name;
  int version;
  double module;
  double quietZone;
  double rotation;
  bool mirrored;
  int width, height;  // 0: fitted
  double offsetX, offsetY;
  double perspective = 0;
};

constexpr MissedCase kMissed[] = {
    // The finder widths in whole canvas pixels give version 15.
    {"version16At4pxIn640x480", 16, 4, 4, 0, false, 640, 480, 0, 0},
    // The estimate truncates to 39.
    {"version40At3px", 40, 3, 4, 0, false, 0, 0, 0, 0},
    {"version30At2px", 30, 2, 4, 0, false, 0, 0, 0, 0},
    {"mirrored", 5, 5, 4, 0, true, 0, 0, 0, 0},
    {"mirroredAndTurned", 12, 4, 4, 90, true, 0, 0, 0, 0},
    // No quiet zone, the symbol in the picture's corner.
    {"noMarginInTheCorner", 3, 4, 0, 0, false, 300, 200, -(300 - 29 * 4) / 2.0, -(200 - 29 * 4) / 2.0},
    {"turnedByThirtyDegrees", 9, 4, 4, 30, false, 0, 0, 0, 0},
    // The far side about a quarter smaller: the finders' sizes tell the perspective.
    {"strongPerspective", 7, 3, 4, 8, false, 0, 0, 0, 0, 0.25},
    // Keystoned further, with no alignment pattern or one: the finders' sizes
    // put the far corner a module or more off, and it is found by moving it.
    {"keystonedVersion1", 1, 5, 4, 0, false, 0, 0, 0, 0, 0.3},
    {"keystonedVersion2", 2, 5, 4, 10, false, 0, 0, 0, 0, 0.4},
    {"keystonedVersion4", 4, 5, 4, 0, false, 0, 0, 0, 0, 0.3},
};

// The case's name in gtest's messages instead of its bytes.
void PrintTo(const MissedCase& c, std::ostream* os) { *os << c.name; }

class MissedByTheFirstPass : public testing::TestWithParam<MissedCase> {};

TEST_P(MissedByTheFirstPass, ReadsToItsBytes) {
  const MissedCase& c = GetParam();
  const TestSymbol s = EncodeVersion(c.version, c.version % 4, 8, static_cast<unsigned>(c.version));
  render::Options o;
  o.moduleSize = c.module, o.quietZone = c.quietZone, o.rotation = c.rotation;
  o.width = c.width, o.height = c.height, o.offsetX = c.offsetX, o.offsetY = c.offsetY;
  o.perspective = c.perspective;
  const Bytes matrix = c.mirrored ? Transposed(s) : s.matrix;
  const render::Picture pic = render::RenderSymbol(matrix, s.size, o);
  QrDecodeWorkspace ws;
  EXPECT_NE(DecodePicture(pic, &ws).result, QR_OK) << "the first pass reads it: the case shows nothing";
  const Read r = ReadLadder(pic, ws);
  ASSERT_EQ(r.result, QR_OK) << std::hex << r.result;
  EXPECT_EQ(r.bytes, AsString(s.data));
  EXPECT_EQ(r.info.version, c.version);
}

INSTANTIATE_TEST_SUITE_P(Cases, MissedByTheFirstPass, testing::ValuesIn(kMissed),
                         [](const auto& info) { return std::string(info.param.name); });

// Where the first pass reads, the ladder reports exactly what it reported.
TEST(ReadingLadder, FirstPassResultsStandWhereTheyRead) {
  QrDecodeWorkspace ws;
  for (const int version : {1, 2, 7, 20}) {
    const TestSymbol s = EncodeVersion(version, 1, 8, 7u + version);
    render::Options o;
    o.moduleSize = 5, o.rotation = 10.0 * version;
    const render::Picture pic = render::RenderSymbol(s.matrix, s.size, o);
    const DecodeOutcome first = DecodePicture(pic, &ws);
    ASSERT_EQ(first.result, QR_OK) << "version " << version;
    const Read r = ReadLadder(pic, ws);
    EXPECT_EQ(r.result, QR_OK);
    EXPECT_EQ(r.bytes, first.bytes);
    EXPECT_EQ(r.info.version, first.info.version);
    EXPECT_EQ(r.info.ecLevel, first.info.ecLevel);
    EXPECT_EQ(r.info.mask, first.info.mask);
    EXPECT_EQ(r.info.correctedCount, first.info.correctedCount);
  }
}

// Pictures without a symbol: the first pass's code and record, never a text.
TEST(ReadingLadder, PicturesWithoutASymbolGiveTheFirstPassFailure) {
  std::vector<render::Picture> pictures = {render::Uniform(640, 480, 255, 255, 255), render::Uniform(64, 48, 0, 0, 0),
                                           render::Uniform(1, 1, 9, 9, 9)};
  std::mt19937 rng(14);
  for (int i = 0; i < 12; ++i) {
    // Noise, and blocks of random modules that hold finder-like runs.
    render::Options o;
    o.width = 160 + 40 * i, o.height = 120 + 30 * i, o.seed = rng();
    o.noise = i % 2 ? 60 : 0, o.light = i % 2 ? 128 : 255, o.moduleSize = 2 + i % 4;
    Bytes random(41 * 41);
    for (auto& m : random) m = static_cast<std::uint8_t>(rng() % 2);
    pictures.push_back(render::RenderSymbol(i % 2 ? Bytes(21 * 21, 0) : random, i % 2 ? 21 : 41, o));
  }
  QrDecodeWorkspace ws;
  for (const render::Picture& pic : pictures) {
    const DecodeOutcome first = DecodePicture(pic, &ws);
    ASSERT_NE(first.result, QR_OK);
    const Read r = ReadLadder(pic, ws);
    EXPECT_EQ(r.result, first.result) << pic.width << "x" << pic.height;
    EXPECT_EQ(r.info.version, first.info.version);
    EXPECT_EQ(r.info.ecLevel, first.info.ecLevel);
  }
}

// A symbol made by libqrencode whose data ends exactly at its capacity reads
// through the ladder as well (no terminator, mirrored).
TEST(ReadingLadder, ReadsOtherEncodersMirrored) {
  const Bytes data = PatternBytes(40, 3);
  const TestSymbol s = EncodeWithLibqrencode(data, 4, 2);
  render::Options o;
  o.moduleSize = 3;
  const render::Picture pic = render::RenderSymbol(Transposed(s), s.size, o);
  QrDecodeWorkspace ws;
  const Read r = ReadLadder(pic, ws);
  ASSERT_EQ(r.result, QR_OK);
  EXPECT_EQ(r.bytes, AsString(data));
}

TEST(ReadingLadder, ASymbolTheFirstPassMeasuresButLosesIsReadFromItsFinders) {
  // Too steep a view for the first pass's canvas; its finders are right,
  // and the grid laid over its own binary picture from them reads the symbol
  // without a grey picture or a scan of its own.
  const TestSymbol s = EncodeVersion(7, 1);
  render::Options o;
  o.moduleSize = 4, o.perspective = 0.3, o.rotation = 20;
  const render::Picture pic = render::RenderSymbol(s.matrix, s.size, o);
  QrDecodeWorkspace ws;
  QrTrace trace;
  const Read r = ReadLadder(pic, ws, &trace);
  ASSERT_EQ(r.result, QR_OK);
  EXPECT_EQ(r.bytes, AsString(s.data));
  ASSERT_GE(trace.attempts.size(), 2u);
  EXPECT_EQ(trace.attempts.front().name, "first pass");
  EXPECT_NE(trace.attempts.front().result, QR_OK);
  EXPECT_EQ(trace.attempts.back().name, "picture grid, from the first pass");
  EXPECT_EQ(trace.attempts.back().versionTried, 7);
  EXPECT_TRUE(trace.candidates.empty());  // no scan for finders
}

TEST(ReadingLadder, TraceShowsTheGridWhoseFarCornerWasMoved) {
  const TestSymbol s = EncodeVersion(1, 1, 8, 1);
  render::Options o;
  o.moduleSize = 5, o.perspective = 0.3;
  const render::Picture pic = render::RenderSymbol(s.matrix, s.size, o);
  QrDecodeWorkspace ws;
  QrTrace trace;
  ASSERT_EQ(ReadLadder(pic, ws, &trace).result, QR_OK);
  const QrTraceAttempt& read = trace.attempts.back();
  EXPECT_EQ(read.result, QR_OK);
  const auto has = [&](const std::string& figure) {
    return std::find(read.figures.begin(), read.figures.end(), figure) != read.figures.end();
  };
  EXPECT_TRUE(has("far corner moved until the grid decoded"));
  // Its matrix is the plain sampling through the moved grid, not the shifted blocks tried before.
  EXPECT_FALSE(has("sampled again with blocks of modules shifted onto their centres"));
}

TEST(ReadingLadder, TraceRecordsEveryAttemptAndTheCorrectedModules) {
  const TestSymbol s = EncodeVersion(4, 0, 8, 5);
  Bytes damaged = Transposed(s);
  // Three data modules flipped in the lower right, where no function pattern lies.
  for (const int i : {0, 1, 2}) damaged[(s.size - 1 - i) * s.size + (s.size - 1 - 2 * i)] ^= 1;
  render::Options o;
  o.moduleSize = 4;
  const render::Picture pic = render::RenderSymbol(damaged, s.size, o);
  QrDecodeWorkspace ws;
  QrTrace trace;
  const Read r = ReadLadder(pic, ws, &trace);
  ASSERT_EQ(r.result, QR_OK);
  // The first pass locates it; its matrix read mirrored is the second attempt.
  ASSERT_EQ(trace.attempts.size(), 2u);
  const QrTraceAttempt& first = trace.attempts.front();
  EXPECT_EQ(first.name, "first pass");
  EXPECT_NE(first.result, QR_OK);
  EXPECT_EQ(first.versionEstimate, 4);
  EXPECT_EQ(first.grid.size(), s.matrix.size());  // its sample positions on its canvas
  EXPECT_EQ(first.picture.size(), static_cast<std::size_t>(pic.width) * pic.height);
  const QrTraceAttempt& last = trace.attempts.back();
  EXPECT_EQ(last.result, QR_OK);
  EXPECT_TRUE(last.transposed);
  EXPECT_EQ(last.versionTried, 4);
  EXPECT_EQ(last.size, s.size);
  EXPECT_EQ(trace.chosen.size(), 3u);
  EXPECT_GE(trace.candidates.size(), 3u);
  EXPECT_EQ(trace.binary.size(), static_cast<std::size_t>(pic.width) * pic.height);
  ASSERT_EQ(last.changed.size(), s.matrix.size());
  // The trace's matrix is the symbol as read (mirror undone): the flips
  // show up transposed.
  int changed = 0;
  for (int i = 0; i < 3; ++i) changed += last.changed[(s.size - 1 - 2 * i) * s.size + (s.size - 1 - i)];
  EXPECT_EQ(changed, 3);
  int total = 0;
  for (const auto m : last.changed) total += m;
  EXPECT_EQ(total, 3);
}

TEST(CorrectedModules, MarksExactlyTheFlippedModules) {
  const TestSymbol s = EncodeVersion(2, 2, 3, 9);
  Bytes m = s.matrix;
  std::vector<std::uint8_t> changed;
  ASSERT_EQ(QrCorrectedModules(m, s.size, changed), QR_OK);
  EXPECT_EQ(std::count(changed.begin(), changed.end(), 1), 0);
  m[20 * s.size + 20] ^= 1, m[24 * s.size + 12] ^= 1;
  ASSERT_EQ(QrCorrectedModules(m, s.size, changed), QR_OK);
  EXPECT_EQ(changed[20 * s.size + 20], 1);
  EXPECT_EQ(changed[24 * s.size + 12], 1);
  EXPECT_EQ(std::count(changed.begin(), changed.end(), 1), 2);
}

// The version the finders, the timing patterns and the version information
// give, over versions and module sizes where whole-pixel widths went wrong.
TEST(GridGuess, VersionFromTimingAndVersionInformation) {
  for (const int version : {1, 2, 6, 7, 16, 22, 30, 40})
    for (const double module : {2.0, 3.0, 4.5}) {
      const TestSymbol s = EncodeVersion(version, 0, 8, 11u + version);
      render::Options o;
      o.moduleSize = module;
      const render::Picture pic = render::RenderSymbol(s.matrix, s.size, o);
      const QrGreyPicture grey = GreyOf(pic);
      QrGridGuess guess;
      ASSERT_TRUE(GuessFromTheSquarestTriple(grey, guess)) << "version " << version << " module " << module;
      // Finder widths are whole pixels at the edges: the estimate may be one off.
      EXPECT_NEAR(guess.estimate, version, 1) << "module " << module;
      EXPECT_EQ(guess.fromTiming, version) << "module " << module;
      EXPECT_EQ(guess.fromVersionInfo, version >= 7 ? version : 0) << "module " << module;
      std::array<int, 8> versions{};
      ASSERT_GE(QrCandidateVersions(guess, versions), 1u);
      EXPECT_EQ(versions[0], version);
    }
}

TEST(GridGuess, CandidateVersionsMostLikelyFirst) {
  struct Case {
    int estimate, fromTiming, fromVersionInfo;
    std::vector<int> expected;
  };
  const Case cases[] = {
      {7, 7, 7, {7, 8, 6, 9, 5}},
      {9, 8, 10, {10, 8, 9, 11, 7}},     // the version information first
      {12, 0, 14, {14, 12, 13, 11, 10}},  // no timing count
      // Timing and estimate agree: data modules read as version information come second.
      {6, 6, 40, {6, 40, 7, 5, 8, 4}},
      {6, 6, 13, {6, 13, 7, 5, 8, 4}},
      {40, 40, 40, {40, 39, 38}},
      {1, 1, 0, {1, 2, 3}},
  };
  for (const Case& c : cases) {
    QrGridGuess guess;
    guess.estimate = c.estimate, guess.fromTiming = c.fromTiming, guess.fromVersionInfo = c.fromVersionInfo;
    std::array<int, 8> versions{};
    const std::size_t n = QrCandidateVersions(guess, versions);
    EXPECT_EQ(std::vector<int>(versions.begin(), versions.begin() + static_cast<std::ptrdiff_t>(n)), c.expected)
        << c.estimate << ", " << c.fromTiming << ", " << c.fromVersionInfo;
  }
}

TEST(FinderCandidates, FoundAtThePictureEdgeWithoutMargin) {
  const TestSymbol s = EncodeVersion(1, 0);
  render::Options o;
  o.moduleSize = 3, o.quietZone = 0;
  const render::Picture pic = render::RenderSymbol(s.matrix, s.size, o);
  QrFinderScanStorage storage;
  std::vector<QrFinderCandidate> candidates;
  QrScanFinderCandidates(GreyOf(pic), kQrCommonFinderWidth, storage, candidates);
  std::vector<QrFinderTriple> triples;
  QrChooseFinderTriples(candidates, 4, triples);
  ASSERT_FALSE(triples.empty());
  const QrFinderTriple& t = triples[0];
  EXPECT_NEAR(t.topLeft.centre.x, 10.5, 0.5);
  EXPECT_NEAR(t.topLeft.centre.y, 10.5, 0.5);
  EXPECT_NEAR(t.topRight.centre.x, 52.5, 0.5);
  EXPECT_NEAR(t.bottomLeft.centre.y, 52.5, 0.5);
  EXPECT_NEAR(t.topLeft.module, 3, 0.5);
}

TEST(FinderTriples, SlantedViewsKeepTheirSymbolsCorner) {
  struct Case {
    const char* name;
    std::array<QrFinderCandidate, 3> candidates;
    int corner;  // the candidate that is the symbol's corner; -1: no triple
  };
  // Measured off generated pictures.
  const Case cases[] = {
      // The near finder's modules half as large again as the others': counted
      // by them, its leg would be under ten modules long.
      {"slanted version 1", {{{{36.7, 27.8}, 3.81, 3}, {{83.4, 38.6}, 5.50, 5}, {{19.0, 87.5}, 3.83, 3}}}, 0},
      // So steep a view that another vertex is squarer than the symbol's corner.
      {"steep version 4", {{{{29.5, 42.2}, 4.05, 4}, {{147.0, 95.0}, 5.32, 4}, {{40.7, 141.5}, 3.07, 3}}}, 0},
      // Its corner seen at 126 degrees.
      {"skewed version 10", {{{{263.0, 149.5}, 3.37, 4}, {{467.2, 91.8}, 4.84, 4}, {{178.0, 384.0}, 4.37, 4}}}, 0},
      // Fewer than ten modules between centres: finders of no symbol.
      {"too close", {{{{0, 0}, 5, 3}, {{45, 0}, 5, 3}, {{0, 45}, 5, 3}}}, -1},
  };
  for (const Case& c : cases) {
    std::vector<QrFinderTriple> triples;
    QrChooseFinderTriples(c.candidates, 4, triples);
    if (c.corner < 0) {
      EXPECT_TRUE(triples.empty()) << c.name;
      continue;
    }
    const QrPointF corner = c.candidates[static_cast<std::size_t>(c.corner)].centre;
    EXPECT_TRUE(std::any_of(triples.begin(), triples.end(), [&](const QrFinderTriple& t) {
      return t.topLeft.centre.x == corner.x && t.topLeft.centre.y == corner.y;
    })) << c.name;
  }
}

TEST(Homography, FitsExactlyThroughFourPairsAndBestThroughMore) {
  QrHomography truth;
  truth.h = {2.5, 0.3, 40, -0.2, 2.2, 30, 0.001, -0.0005};
  std::vector<QrGridPair> pairs;
  for (const auto& [u, v] : std::vector<std::pair<double, double>>{{3.5, 3.5}, {41.5, 3.5}, {3.5, 41.5}, {38.5, 38.5}})
    pairs.push_back({{u, v}, truth.Apply(u, v)});
  QrHomography fitted;
  ASSERT_TRUE(QrFitHomography(pairs, fitted));
  for (const double u : {0.0, 22.0, 45.0})
    for (const double v : {0.0, 17.0, 45.0}) {
      EXPECT_NEAR(fitted.Apply(u, v).x, truth.Apply(u, v).x, 1e-6);
      EXPECT_NEAR(fitted.Apply(u, v).y, truth.Apply(u, v).y, 1e-6);
    }
  // Collinear pairs fix nothing.
  std::vector<QrGridPair> line;
  for (int i = 0; i < 5; ++i) line.push_back({{1.0 * i, 2.0 * i}, {3.0 * i, 1.0 * i}});
  EXPECT_FALSE(QrFitHomography(line, fitted));
  EXPECT_FALSE(QrFitHomography(std::span(pairs).first(3), fitted));
}

TEST(Homography, MovingTheFarCornerKeepsTheFinderCentres) {
  QrHomography map;
  map.h = {2.5, 0.3, 40, -0.2, 2.2, 30, 0.001, -0.0005};
  const int size = 25;
  const double near = 3.5, far = size - 3.5;
  for (const QrPointF offset : {QrPointF{0, 0}, QrPointF{1.5, -1}, QrPointF{-0.5, 1.5}}) {
    QrHomography moved;
    ASSERT_TRUE(QrMoveFarCorner(map, size, offset, moved));
    for (const auto& [u, v] : std::vector<std::pair<double, double>>{{near, near}, {far, near}, {near, far}}) {
      EXPECT_NEAR(moved.Apply(u, v).x, map.Apply(u, v).x, 1e-6);
      EXPECT_NEAR(moved.Apply(u, v).y, map.Apply(u, v).y, 1e-6);
    }
    const QrPointF target = map.Apply(far + offset.x, far + offset.y);
    EXPECT_NEAR(moved.Apply(far, far).x, target.x, 1e-6);
    EXPECT_NEAR(moved.Apply(far, far).y, target.y, 1e-6);
  }
  // Without an offset the map is the same everywhere, not only at the four points.
  QrHomography same;
  ASSERT_TRUE(QrMoveFarCorner(map, size, {0, 0}, same));
  EXPECT_NEAR(same.Apply(12.5, 0).x, map.Apply(12.5, 0).x, 1e-6);
  EXPECT_NEAR(same.Apply(0, 12.5).y, map.Apply(0, 12.5).y, 1e-6);
}

}  // namespace

namespace {

// The symbol rendered grey, each pixel's level relit by level(x, width, as rendered).
template <typename Level>
render::Picture Relit(const TestSymbol& s, double module, Level&& level) {
  render::Options o;
  o.moduleSize = module;
  render::Picture pic = render::RenderSymbol(s.matrix, s.size, o);
  for (int y = 0; y < pic.height; ++y)
    for (int x = 0; x < pic.width; ++x) {
      std::uint8_t* p = &pic.pixels[3 * (static_cast<std::size_t>(y) * pic.width + x)];
      p[0] = p[1] = p[2] = static_cast<std::uint8_t>(level(x, pic.width, p[0]));
    }
  return pic;
}

// A symbol under light that falls off across the picture: its light modules
// on one side are darker than its dark modules on the other.
render::Picture UnderFallingLight(const TestSymbol& s, double module) {
  return Relit(s, module, [](int x, int width, int level) { return 25 + level * (1.0 - 0.8 * x / width) * 0.9; });
}

}  // namespace

TEST(LocalThreshold, KeepsModulesApartUnderFallingLight) {
  const TestSymbol s = EncodeVersion(3, 1, 8, 21);
  const render::Picture pic = UnderFallingLight(s, 5);
  const QrGreyPicture grey = GreyOf(pic);
  QrLocalThresholdStorage storage;
  QrGreyPicture binary;
  ASSERT_EQ(QrLocalThreshold(grey, QrThresholdReach::kNeighbourhood, storage, binary), QR_OK);
  ASSERT_EQ(binary.width, grey.width);
  // Every module centre is classed as its module, on both sides of the picture.
  const double quiet = 4 * 5;
  int wrongGlobal = 0, wrongLocal = 0;
  for (int r = 0; r < s.size; ++r)
    for (int c = 0; c < s.size; ++c) {
      const double x = quiet + (c + 0.5) * 5, y = quiet + (r + 0.5) * 5;
      const bool dark = s.matrix[r * s.size + c] != 0;
      wrongGlobal += grey.DarkAtPoint(x, y) != dark;
      wrongLocal += binary.DarkAtPoint(x, y) != dark;
    }
  EXPECT_GT(wrongGlobal, 50) << "the light does not fall off enough to show anything";
  EXPECT_EQ(wrongLocal, 0);
}

namespace {

// A symbol crossed by the sharp shadow of an upright bar: inside the band
// the paper is darker than the threshold of the ink and paper beside it.
render::Picture UnderBarShadow(const TestSymbol& s, double module) {
  return Relit(s, module, [](int x, int width, int level) {
    const bool shaded = 3 * x > width && 3 * x < 2 * width;  // the middle third, between the finders
    return (20 + level * 0.9) * (shaded ? 0.4 : 1.0);
  });
}

// Module centres the threshold classes wrongly.
int WrongModules(const TestSymbol& s, const QrGreyPicture& binary, double module) {
  const double quiet = 4 * module;
  int wrong = 0;
  for (int r = 0; r < s.size; ++r)
    for (int c = 0; c < s.size; ++c) {
      const double x = quiet + (c + 0.5) * module, y = quiet + (r + 0.5) * module;
      wrong += binary.DarkAtPoint(x, y) != (s.matrix[r * s.size + c] != 0);
    }
  return wrong;
}

}  // namespace

TEST(LocalThreshold, OwnBlocksKeepPaperLightByTheEdgeOfAShadow) {
  const TestSymbol s = EncodeVersion(5, 1, 8, 21);
  const render::Picture pic = UnderBarShadow(s, 4);
  const QrGreyPicture grey = GreyOf(pic);
  QrLocalThresholdStorage storage;
  QrGreyPicture byNeighbourhood, byOwnBlocks;
  ASSERT_EQ(QrLocalThreshold(grey, QrThresholdReach::kNeighbourhood, storage, byNeighbourhood), QR_OK);
  ASSERT_EQ(QrLocalThreshold(grey, QrThresholdReach::kOwnBlockFirst, storage, byOwnBlocks), QR_OK);
  const int neighbourhood = WrongModules(s, byNeighbourhood, 4), own = WrongModules(s, byOwnBlocks, 4);
  EXPECT_GT(neighbourhood, 20) << "the shadow's edges do not show anything";
  EXPECT_LT(own * 3, neighbourhood);
}

// Relit pictures the first pass misses and the ladder reads.
TEST(ReadingLadder, ReadsUnderRelitPictures) {
  struct Case {
    const char* name;
    int version;
    double module;
    render::Picture (*relit)(const TestSymbol&, double);
  };
  const Case cases[] = {{"a bar's shadow", 5, 4, UnderBarShadow}, {"falling light", 3, 5, UnderFallingLight}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const TestSymbol s = EncodeVersion(c.version, 1, 8, 21);
    const render::Picture pic = c.relit(s, c.module);
    QrDecodeWorkspace ws;
    EXPECT_NE(DecodePicture(pic, &ws).result, QR_OK);
    const Read r = ReadLadder(pic, ws);
    ASSERT_EQ(r.result, QR_OK) << std::hex << r.result;
    EXPECT_EQ(r.bytes, AsString(s.data));
  }
}

namespace {

// Pastes a picture into a larger light one at (x, y) from the top-left.
void Paste(const render::Picture& from, render::Picture& into, int x, int y) {
  for (int r = 0; r < from.height; ++r)
    for (int c = 0; c < from.width; ++c)
      for (int k = 0; k < 3; ++k)
        into.pixels[3 * (static_cast<std::size_t>(into.height - 1 - (y + r)) * into.width + x + c) + k] =
            from.pixels[3 * (static_cast<std::size_t>(from.height - 1 - r) * from.width + c) + k];
}

std::string BytesOf(const QrSymbolRead& s) {
  const auto segments = SplitSegmentStream(std::span(s.output).first(static_cast<std::size_t>(s.length) + 1));
  return segments ? SegmentBytes(*segments) : std::string();
}

void ExpectCornersNear(const QrSymbolCorners& corners, double left, double top, double side, double tolerance) {
  const std::array<std::array<double, 2>, 4> expected = {
      {{left, top}, {left + side, top}, {left + side, top + side}, {left, top + side}}};
  for (int i = 0; i < 4; ++i) {
    EXPECT_NEAR(corners[i].x, expected[i][0], tolerance) << "corner " << i;
    EXPECT_NEAR(corners[i].y, expected[i][1], tolerance) << "corner " << i;
  }
}

}  // namespace

TEST(ReadingEverySymbol, ReadsEachOfSeveralSymbolsOnceWithItsCorners) {
  const TestSymbol a = EncodeVersion(2, 0, 8, 31), b = EncodeVersion(5, 1, 8, 32), c = EncodeVersion(3, 2, 8, 33);
  render::Options o;
  o.moduleSize = 4;
  render::Picture pic = render::Uniform(640, 480, 255, 255, 255);
  Paste(render::RenderSymbol(a.matrix, a.size, o), pic, 10, 10);
  Paste(render::RenderSymbol(b.matrix, b.size, o), pic, 300, 40);
  Paste(render::RenderSymbol(c.matrix, c.size, o), pic, 60, 260);
  QrDecodeWorkspace ws;
  std::vector<QrSymbolRead> symbols;
  ASSERT_EQ(QrReadSymbols(ws, pic.pixels.data(), pic.width, pic.height, kQrOutputText, symbols), QR_OK);
  ASSERT_EQ(symbols.size(), 3u);
  // Each symbol's quiet zone is 4 modules of 4 pixels.
  const struct {
    const TestSymbol* symbol;
    double left, top;
  } expected[] = {{&a, 10 + 16, 10 + 16}, {&b, 300 + 16, 40 + 16}, {&c, 60 + 16, 260 + 16}};
  for (const auto& e : expected) {
    const auto read = std::find_if(symbols.begin(), symbols.end(),
                                   [&](const QrSymbolRead& s) { return BytesOf(s) == AsString(e.symbol->data); });
    ASSERT_NE(read, symbols.end()) << "version " << (e.symbol->size - 17) / 4 << " not read";
    EXPECT_FALSE(read->mirrored);
    ExpectCornersNear(read->corners, e.left, e.top, 4.0 * e.symbol->size, 2.5);
  }
}

TEST(ReadingEverySymbol, ALargePictureIsReadAtHalfSizeWithCornersInItsOwnPixels) {
  // Over two megapixels, odd in both sizes: the half picture drops a column and a row.
  const TestSymbol a = EncodeVersion(3, 0, 8, 51), b = EncodeVersion(6, 1, 8, 52);
  render::Options o;
  o.moduleSize = 8;
  render::Picture pic = render::Uniform(2001, 1501, 255, 255, 255);
  Paste(render::RenderSymbol(a.matrix, a.size, o), pic, 101, 77);
  Paste(render::RenderSymbol(b.matrix, b.size, o), pic, 1203, 905);
  QrDecodeWorkspace ws;
  std::vector<QrSymbolRead> symbols;
  ASSERT_EQ(QrReadSymbols(ws, pic.pixels.data(), pic.width, pic.height, kQrOutputText, symbols), QR_OK);
  ASSERT_EQ(symbols.size(), 2u) << "each symbol once, whichever size read it";
  const struct {
    const TestSymbol* symbol;
    double left, top;
  } expected[] = {{&a, 101 + 32, 77 + 32}, {&b, 1203 + 32, 905 + 32}};
  for (const auto& e : expected) {
    const auto read = std::find_if(symbols.begin(), symbols.end(),
                                   [&](const QrSymbolRead& s) { return BytesOf(s) == AsString(e.symbol->data); });
    ASSERT_NE(read, symbols.end()) << "version " << (e.symbol->size - 17) / 4 << " not read";
    ExpectCornersNear(read->corners, e.left, e.top, 8.0 * e.symbol->size, 3);
  }
}

namespace {

// Rows of a picture's levels served as a colour view's luma is: whole
// rows, bottom-up, from firstRow.
void ServeRowsOf(const void* picture, std::int32_t firstRow, std::span<std::uint8_t> levels) {
  const QrGreyPicture& whole = *static_cast<const QrGreyPicture*>(picture);
  const std::size_t width = static_cast<std::size_t>(whole.width);
  for (std::size_t i = 0; i < levels.size() / width; ++i)
    std::copy_n(whole.StoredRow(firstRow + static_cast<std::int32_t>(i)), width, levels.data() + i * width);
}

}  // namespace

TEST(GreyPicture, HalfSizeLevelsAreTheMeansOfTheirFourPixels) {
  for (const auto& [width, height] : std::vector<std::pair<int, int>>{{6, 4}, {7, 5}, {2, 3}})
    // From BGR pixels, and from luma served two rows at a time.
    for (const bool served : {false, true}) {
      render::Picture pic = render::Uniform(width, height, 0, 0, 0);
      for (std::size_t i = 0; i < pic.pixels.size(); ++i) pic.pixels[i] = static_cast<std::uint8_t>((i / 3) * 37 % 251);
      QrGreyPicture whole, half;
      std::vector<std::uint8_t> rows;
      ASSERT_EQ(QrMakeGreyPicture(pic.pixels.data(), width, height, whole), QR_OK);
      const QrPixels luma{nullptr, width, height, QrPixelKind::kGreyPlanes, 0, {&ServeRowsOf, &whole}};
      ASSERT_EQ(served ? QrMakeHalfGreyPicture(luma, rows, half)
                       : QrMakeHalfGreyPicture(pic.pixels.data(), width, height, rows, half),
                QR_OK);
      ASSERT_EQ(half.width, width / 2);
      ASSERT_EQ(half.height, height / 2);
      for (int y = 0; y < half.height; ++y)
        for (int x = 0; x < half.width; ++x) {
          // Displayed (x, y) here covers displayed (2x .. 2x + 1, 2y .. 2y + 1) there.
          const int sum = whole.At(2 * x, 2 * y) + whole.At(2 * x + 1, 2 * y) + whole.At(2 * x, 2 * y + 1) +
                          whole.At(2 * x + 1, 2 * y + 1);
          EXPECT_EQ(half.At(x, y), (sum + 2) / 4)
              << width << " x " << height << (served ? " served" : " BGR") << " at " << x << ", " << y;
        }
    }
}

TEST(ReadingEverySymbol, OneSymbolAsTheFirstPassOrTheGridReadsIt) {
  QrDecodeWorkspace ws;
  std::vector<QrSymbolRead> symbols;
  for (const bool mirrored : {false, true}) {
    const TestSymbol s = EncodeVersion(7, 1, 8, 40);
    render::Options o;
    o.moduleSize = 4;
    const render::Picture pic = render::RenderSymbol(mirrored ? Transposed(s) : s.matrix, s.size, o);
    ASSERT_EQ(QrReadSymbols(ws, pic.pixels.data(), pic.width, pic.height, kQrOutputText, symbols), QR_OK);
    ASSERT_EQ(symbols.size(), 1u);
    EXPECT_EQ(BytesOf(symbols[0]), AsString(s.data));
    EXPECT_EQ(symbols[0].mirrored, mirrored);
    // As read, a mirrored symbol's top-right corner is the picture's bottom-left.
    QrSymbolCorners corners = symbols[0].corners;
    if (mirrored) std::swap(corners[1], corners[3]);
    ExpectCornersNear(corners, 16, 16, 4.0 * s.size, 2.5);
  }
  // A picture without a symbol: the first pass's code, nothing read.
  const render::Picture blank = render::Uniform(100, 80, 255, 255, 255);
  EXPECT_EQ(QrReadSymbols(ws, blank.pixels.data(), blank.width, blank.height, kQrOutputText, symbols), QR_ERR_FINDER);
  EXPECT_TRUE(symbols.empty());
}

TEST(OtsuThreshold, SplitsTwoClassesWhereverTheyLie) {
  for (const auto& [dark, light] : std::vector<std::pair<int, int>>{{0, 255}, {170, 250}, {20, 60}, {128, 140}}) {
    std::array<std::int64_t, 256> histogram{};
    histogram[dark] = 300, histogram[light] = 700;
    // Halfway: every split between the two levels is as good.
    EXPECT_NEAR(QrOtsuThreshold(histogram), (dark + light) / 2 + 1, 1) << dark << "/" << light;
  }
  std::array<std::int64_t, 256> flat{};
  EXPECT_EQ(QrOtsuThreshold(flat), 128);
}

// Inks the first pass cannot tell from the paper: a light grey (its
// threshold iteration starts below the ink) and a cyan that its channel
// weights make light.
TEST(ReadingLadder, ReadsLightAndColouredInks) {
  const TestSymbol s = EncodeVersion(4, 1, 8, 44);
  render::Options o;
  o.moduleSize = 4;
  const render::Picture grey = render::RenderSymbol(s.matrix, s.size, o);
  QrDecodeWorkspace ws;
  for (const std::array<std::uint8_t, 3> ink : {std::array<std::uint8_t, 3>{170, 170, 170}, {230, 200, 40}}) {
    render::Picture pic = grey;
    for (std::size_t i = 0; i < pic.pixels.size(); i += 3)
      if (pic.pixels[i] < 128) std::copy(ink.begin(), ink.end(), pic.pixels.begin() + static_cast<std::ptrdiff_t>(i));
    EXPECT_NE(DecodePicture(pic, &ws).result, QR_OK) << int(ink[0]);
    const Read r = ReadLadder(pic, ws);
    ASSERT_EQ(r.result, QR_OK) << int(ink[0]) << ": " << std::hex << r.result;
    EXPECT_EQ(r.bytes, AsString(s.data));
  }
}

TEST(ReadingLadder, ReadsLightInkOnDarkGround) {
  const TestSymbol s = EncodeVersion(6, 2, 8, 46);
  render::Options o;
  o.moduleSize = 4, o.dark = 235, o.light = 20;
  const render::Picture pic = render::RenderSymbol(s.matrix, s.size, o);
  QrDecodeWorkspace ws;
  EXPECT_NE(DecodePicture(pic, &ws).result, QR_OK);
  const Read r = ReadLadder(pic, ws);
  ASSERT_EQ(r.result, QR_OK) << std::hex << r.result;
  EXPECT_EQ(r.bytes, AsString(s.data));
}

// A grid up to nearly half a module off its symbol samples the blurred
// edges of its modules; shifted block by block it comes back onto their
// centres. (Half a module or more and the nearest centres are the
// neighbours'.)
TEST(GridSampling, ShiftedBlocksComeBackOntoTheirModules) {
  const TestSymbol s = EncodeVersion(3, 1, 8, 47);
  int plainWrongSomewhere = 0;
  for (const double offset : {0.0, 0.3, 0.35, 0.45})
    for (const int blur : {1, 2}) {
      render::Options o;
      o.moduleSize = 6, o.blur = blur;
      const QrGreyPicture grey = GreyOf(render::RenderSymbol(s.matrix, s.size, o));
      // The symbol's own map (6 pixels a module after a 4-module quiet zone), off by offset both ways.
      QrHomography off;
      off.h = {6, 0, 24 + offset * 6, 0, 6, 24 + offset * 6, 0, 0};
      std::vector<std::uint8_t> plain(s.matrix.size()), shifted(s.matrix.size());
      QrSampleGrid(grey, off, s.size, plain);
      QrSampleGridShifted(grey, grey, off, s.size, shifted);
      int wrong = 0;
      for (std::size_t i = 0; i < s.matrix.size(); ++i) wrong += shifted[i] != s.matrix[i], plainWrongSomewhere += plain[i] != s.matrix[i];
      EXPECT_EQ(wrong, 0) << "offset " << offset << ", blur " << blur;
    }
  EXPECT_GT(plainWrongSomewhere, 100) << "the offsets are too small to show anything";
}

// Rows that change colour about every other pixel are noise at the threshold;
// a symbol, even a small one in a noisy frame, changes far less often.
TEST(FinderCandidates, SampledRunLengthTellsNoiseFromAPicture) {
  std::mt19937 rng(21);
  render::Picture noise = render::Uniform(640, 480, 0, 0, 0);
  for (std::size_t i = 0; i < noise.pixels.size(); i += 3)
    noise.pixels[i] = noise.pixels[i + 1] = noise.pixels[i + 2] = static_cast<std::uint8_t>(rng() % 256);
  EXPECT_LT(QrSampledMeanRunLength(GreyOf(noise)), 2.1);
  const TestSymbol s = EncodeVersion(2, 1);
  render::Options o;
  o.moduleSize = 3, o.width = 640, o.height = 480, o.noise = 12, o.light = 200, o.dark = 40;
  EXPECT_GT(QrSampledMeanRunLength(GreyOf(render::RenderSymbol(s.matrix, s.size, o))), 3);
}

// A symbol on paper that sags: its rows bow by a module and a half across
// the symbol, which no single projective map follows; a map per cell between
// alignment patterns does.
TEST(GridSampling, CellsFollowPaperThatSags) {
  const TestSymbol s = EncodeVersion(10, 1, 8, 52);
  const double module = 5, quiet = 6 * module, side = s.size * module + 2 * quiet, sag = 1.5 * module;
  render::Picture pic = render::Uniform(static_cast<int>(side), static_cast<int>(side + 2 * sag), 255, 255, 255);
  for (int y = 0; y < pic.height; ++y)
    for (int x = 0; x < pic.width; ++x) {
      const double across = (x - side / 2) / (side / 2);
      const double u = (x - quiet) / module, v = (y - sag * (1 - across * across) - quiet) / module;
      const bool dark = u >= 0 && v >= 0 && u < s.size && v < s.size &&
                        s.matrix[static_cast<std::size_t>(v) * s.size + static_cast<std::size_t>(u)] != 0;
      std::uint8_t* p = &pic.pixels[3 * (static_cast<std::size_t>(pic.height - 1 - y) * pic.width + x)];
      p[0] = p[1] = p[2] = dark ? 0 : 255;
    }
  const QrGreyPicture grey = GreyOf(pic);
  QrGridGuess guess;
  ASSERT_TRUE(GuessFromTheSquarestTriple(grey, guess));
  std::vector<QrGridPair> pairs;
  int found = 0;
  const QrHomography map = QrFitSymbolGrid(grey, guess, 10, pairs, found);
  EXPECT_GE(found, 4);
  std::vector<std::uint8_t> whole(s.matrix.size()), cells(s.matrix.size());
  QrSampleGrid(grey, map, s.size, whole);
  QrSampleGridByCells(grey, map, 10, pairs, cells);
  int wholeWrong = 0, cellsWrong = 0;
  for (std::size_t i = 0; i < s.matrix.size(); ++i) wholeWrong += whole[i] != s.matrix[i], cellsWrong += cells[i] != s.matrix[i];
  EXPECT_GT(wholeWrong, 4 * cellsWrong + 20) << wholeWrong << " " << cellsWrong;
  QrSymbolInfo info{};
  std::vector<std::uint8_t> out(static_cast<std::size_t>(QrRequiredOutputLength(kQrMaxVersion, kQrOutputText)));
  std::int32_t length = static_cast<std::int32_t>(out.size());
  EXPECT_EQ(QrDecodeMatrix(info, cells, s.size, kQrOutputText, out.data(), length), QR_OK);
}
