// SPDX-License-Identifier: Apache-2.0
// The locator entry: stage order, failure codes, report texts and the
// version estimate.
#include "engine/locator/locate_symbol.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "support/binary_picture.h"
#include "support/render.h"
#include "support/symbols.h"

using namespace qr2d::engine;

namespace {

struct Report {
  QrResult code;
  std::string text;
};
std::vector<Report> g_reports;  // this test program's tracer; tests run on one thread

// Collects the reports of one locator call.
class LocateTest : public ::testing::Test {
 protected:
  void SetUp() override {
    g_reports.clear();
    previous_ = QrSetErrorTracer([](QrResult code, const char* text) { g_reports.push_back({code, text}); });
  }
  void TearDown() override { QrSetErrorTracer(previous_); }

  QrResult Locate(const render::Picture& p) {
    return QrLocateSymbol(ws_, p.pixels.data(), p.width, p.height, matrix_);
  }
  void ExpectFailure(QrResult got, QrResult code, const char* text) {
    EXPECT_EQ(got, code);
    ASSERT_EQ(g_reports.size(), 1u);
    EXPECT_EQ(g_reports[0].code, code);
    EXPECT_EQ(g_reports[0].text, text);
    EXPECT_TRUE(matrix_.empty());
  }

  QrLocatorWorkspace ws_;
  Bytes matrix_ = Bytes(9, 1);

 private:
  QrErrorTracer previous_ = nullptr;
};

render::Picture Rendered(const TestSymbol& s, double module, double quiet = 4) {
  render::Options o;
  o.moduleSize = module;
  o.quietZone = quiet;
  return render::RenderSymbol(s.matrix, s.size, o);
}

// Three bare finder patterns in a right angle, `distance` pixels apart.
render::Picture ThreeFinders(int side, int module, int first, int distance) {
  BinaryPicture b(side, side);
  const Bytes f = FinderMatrix();
  const int left = first - 7 * module / 2;
  b.Draw(f, 7, module, left, left);
  b.Draw(f, 7, module, left + distance, left);
  b.Draw(f, 7, module, left, left + distance);
  render::Picture p{side, side, {}};
  for (std::uint8_t v : b.pixels) p.pixels.insert(p.pixels.end(), {v, v, v});
  return p;
}

}  // namespace

TEST(EstimateVersion, BoundariesOfTheEstimate) {
  struct Case {
    std::int32_t widthSum, distance, version;
  };
  const Case cases[] = {
      {210, 129, 0},     // 12.9 module sizes
      {210, 130, 1},     // 13
      {210, 169, 1},     // 16.9
      {210, 170, 2},     // 17
      {210, 209, 2},     // 20.9
      {210, 210, 3},
      {210, 1729, 40},   // 172.9
      {210, 1730, 41},   // 173: beyond the tables, refused by the entry
      {210, 0, -2},      // trunc(-9) / 4
      {210, -50, -3},
      {22, 22, 2},       // 1/21 in single precision: 11.9999981, not 12
  };
  for (const Case& c : cases)
    EXPECT_EQ(QrEstimateVersion(c.widthSum, c.distance), c.version) << c.widthSum << " " << c.distance;
}

TEST_F(LocateTest, LocatesVersions1And2) {
  for (int version : {1, 2}) {
    const TestSymbol s = EncodeVersion(version, 1);
    EXPECT_EQ(Locate(Rendered(s, 6)), s.size) << version;
    EXPECT_EQ(matrix_, s.matrix) << version;
    EXPECT_TRUE(g_reports.empty());
  }
}

TEST_F(LocateTest, UniformPicturesHaveNoFinders) {
  for (std::uint8_t grey : {0, 90, 127, 128, 255}) {
    g_reports.clear();
    ExpectFailure(Locate(render::Uniform(64, 48, grey, grey, grey)), QR_ERR_FINDER, "Can't find 3 finder pattern point");
  }
}

TEST_F(LocateTest, EmptyPicturesAreRefusedWithoutReadingPixels) {
  const std::uint8_t one = 0;  // any read beyond this byte is caught by the address checker
  struct Case {
    std::int32_t w, h;
  };
  for (const Case& c : {Case{0, 5}, Case{5, 0}, Case{-1, 3}, Case{3, -7}, Case{0, 0}}) {
    g_reports.clear();
    ExpectFailure(QrLocateSymbol(ws_, &one, c.w, c.h, matrix_), QR_ERR_FINDER, "Can't find 3 finder pattern point");
  }
}

TEST_F(LocateTest, PicturesBeyondTheWorkBuffersAreRefused) {
  const std::uint8_t one = 0;
  EXPECT_EQ(QrLocateSymbol(ws_, &one, 40000, 40000, matrix_), QR_ERR_MEMORY);
  EXPECT_TRUE(matrix_.empty());
}

TEST_F(LocateTest, OnlyTwoFinders) {
  TestSymbol s = EncodeVersion(2, 1);
  for (int r = s.size - 8; r < s.size; ++r)
    for (int c = 0; c < 8; ++c) s.matrix[r * s.size + c] = 0;
  ExpectFailure(Locate(Rendered(s, 5)), QR_ERR_FINDER, "Can't find 3 finder pattern point");
}

TEST_F(LocateTest, MarginBeyondThePictureFails) {
  // A dark bar along the middle of the top finders' centres to the right
  // edge: the centre of the top-left finder then measures the whole bar, the
  // pattern size exceeds the picture and so does the margin.
  const TestSymbol s = EncodeVersion(1, 1);
  render::Picture p = Rendered(s, 6);
  const int top = 4 * 6 + 3 * 6 + 1;  // displayed rows of the bar: 43..46
  for (int row = top; row < top + 4; ++row)
    for (int x = 4 * 6 + 3 * 6; x < p.width; ++x)
      for (int k = 0; k < 3; ++k) p.pixels[(static_cast<std::size_t>(p.height - 1 - row) * p.width + x) * 3 + k] = 0;
  ExpectFailure(Locate(p), QR_ERR_FINDER, "find wrong 3 finder pattern point");
}

TEST_F(LocateTest, VersionEstimatesOutsideOneToFortyFail) {
  // Twelve module sizes between the finder centres estimate version 0; 200
  // estimate 47, beyond the tables.
  struct Case {
    int side, module, first, distance;
  };
  for (const Case& c : {Case{200, 6, 60, 72}, Case{800, 3, 100, 600}}) {
    g_reports.clear();
    ExpectFailure(Locate(ThreeFinders(c.side, c.module, c.first, c.distance)), QR_ERR_FINDER,
                  "find wrong 3 finder pattern point");
  }
}

TEST_F(LocateTest, BrokenTimingPatternFailsTheAlignmentStage) {
  TestSymbol s = EncodeVersion(3, 1);
  for (int c = 8; c < s.size - 8; ++c) s.matrix[6 * s.size + c] = 1;  // row timing all dark
  ExpectFailure(Locate(Rendered(s, 6)), QR_ERR_ALIGNMENT, "can't find align pattern point");
}

TEST_F(LocateTest, WorkspaceIsReusedAcrossPictureSizes) {
  // A large picture first, then smaller ones: stale buffer contents beyond
  // the new picture must not matter.
  const TestSymbol big = EncodeVersion(5, 1), small = EncodeVersion(1, 2);
  EXPECT_EQ(Locate(Rendered(big, 8, 10)), big.size);
  EXPECT_EQ(Locate(Rendered(small, 4)), small.size);
  EXPECT_EQ(matrix_, small.matrix);
  EXPECT_EQ(Locate(render::Uniform(30, 20, 0, 0, 0)), QR_ERR_FINDER);
  EXPECT_EQ(Locate(Rendered(big, 5)), big.size);
  EXPECT_EQ(matrix_, big.matrix);
}
