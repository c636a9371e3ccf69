// SPDX-License-Identifier: Apache-2.0
// The pictures of a reading trace: sizes, the marks where they belong, the
// engine's bottom-up pictures shown upright, and the files named as promised.
#include <gtest/gtest.h>

#include "image/png_file.h"
#include "image/trace_pictures.h"
#include "support/fixtures.h"

using namespace qr2d::engine;

namespace {

// A 60 x 40 binary picture (its bottom row dark), four candidates of which the
// first three are chosen, and one attempt over a 42 x 42 picture with a 21 x 21
// grid at 2 pixels per module whose modules (0,0) and (20,20) were changed.
QrTrace HandTrace() {
  QrTrace t;
  t.width = 60;
  t.height = 40;
  t.binary.assign(60 * 40, 255);
  std::fill_n(t.binary.begin(), 60, 0);  // stored row 0: the bottom
  t.threshold = 128;
  t.candidates = {{{10.5f, 30.5f}, 7}, {{49.5f, 30.5f}, 7}, {{10.5f, 9.5f}, 7}, {{30.0f, 20.0f}, 4}};
  t.chosen = {{10.5f, 30.5f}, {49.5f, 30.5f}, {10.5f, 9.5f}};
  QrTraceAttempt a;
  a.name = "first pass";
  a.result = QR_ERR_TOO_MANY_ERRORS;
  a.versionEstimate = 1;
  a.versionTried = 1;
  a.pitch = 2;
  a.width = a.height = 42;
  a.picture.assign(42 * 42, 255);
  a.size = 21;
  for (int r = 0; r < 21; ++r)
    for (int c = 0; c < 21; ++c) {
      a.grid.push_back({2.0f * c + 1, 42 - (2.0f * r + 1)});  // row 0 at the top of the picture
      a.matrix.push_back((r + c) % 2 == 0);
    }
  a.changed.assign(21 * 21, 0);
  a.changed[0] = a.changed[21 * 21 - 1] = 1;
  a.figures = {"alignment: found"};
  t.attempts.push_back(a);
  return t;
}

RgbColour At(const RgbPicture& p, int x, int y) {
  const std::size_t i = (static_cast<std::size_t>(y) * p.width + x) * 3;
  return {p.rgb[i], p.rgb[i + 1], p.rgb[i + 2]};
}

// The pixel (x, y from the top) of a PNG read back.
RgbColour PngAt(const DibImage& image, int x, int y) {
  const Bytes bgr = DibPixel(image, x, image.Height() - 1 - y);
  return {bgr[2], bgr[1], bgr[0]};
}

TEST(TracePictures, MagnificationKeepsModulesVisibleAndHugePicturesAsTheyAre) {
  EXPECT_EQ(TraceMagnification(60, 40), 14);          // 840 on the long side
  EXPECT_EQ(TraceMagnification(1000, 800, 2), 3);     // 2-pixel modules become 6
  EXPECT_EQ(TraceMagnification(5000, 4000, 1), 1);    // never shrunk, never grown past the cap
  EXPECT_EQ(TraceMagnification(2000, 100, 0.1f), 2);  // capped at 4096 pixels
}

TEST(TracePictures, MarksLandUprightWhereTheTraceSaysTheyAre) {
  const QrTrace t = HandTrace();
  const RgbPicture binary = DrawTraceBinary(t);
  ASSERT_EQ(binary.width, 840);
  ASSERT_EQ(binary.height, 560);
  // Stored y counts from the bottom: (10.5, 30.5) is upright (147, 133) at 14 x.
  EXPECT_EQ(At(binary, 147, 133), kTraceChosen[0]);
  EXPECT_EQ(At(binary, 693, 133), kTraceChosen[1]);
  EXPECT_EQ(At(binary, 147, 427), kTraceChosen[2]);
  EXPECT_EQ(At(binary, 420, 280), kTraceCandidate) << "the cross of the candidate not chosen";
  EXPECT_EQ(At(binary, 0, 559), kTraceDark) << "the stored bottom row is the bottom";
  EXPECT_EQ(At(binary, 0, 0), kTraceLight);

  const RgbPicture grid = DrawTraceAttemptPicture(t.attempts[0]);
  ASSERT_EQ(grid.width, 840);  // 42 x 20
  ASSERT_EQ(grid.height, 840);
  EXPECT_EQ(At(grid, 20, 20), kTraceSampledDark) << "module (0,0) sampled dark, at the top left";
  EXPECT_EQ(At(grid, 60, 20), kTraceSampledLight) << "module (0,1) sampled light";
  EXPECT_EQ(At(grid, 40, 40), kTraceLight) << "between the dots the picture shows";

  const RgbPicture matrix = DrawTraceMatrix(t.attempts[0]);
  ASSERT_EQ(matrix.width, (21 + 2 * kTraceMatrixMargin) * kTraceModulePixels);
  ASSERT_EQ(matrix.height, matrix.width);
  const int m = kTraceMatrixMargin * kTraceModulePixels;
  EXPECT_EQ(At(matrix, m, m), kTraceChanged) << "module (0,0) changed: its ring";
  EXPECT_EQ(At(matrix, m + 4, m + 4), (RgbColour{0, 0, 0})) << "and its sampled value inside";
  EXPECT_EQ(At(matrix, m + 8, m), (RgbColour{255, 255, 255})) << "module (0,1): light, unchanged";
  EXPECT_EQ(At(matrix, m + 8 * 20, m + 8 * 20), kTraceChanged) << "module (20,20) changed";
  EXPECT_EQ(At(matrix, 0, 0), (RgbColour{255, 255, 255})) << "the margin";
}

TEST(TracePictures, FilesAreNamedAfterThePictureAndReadBack) {
  const ScratchDir dir;
  const TraceFilesResult r = WriteTraceFiles(HandTrace(), dir.Path(""), "x", [](QrResult code) {
    return code == QR_ERR_TOO_MANY_ERRORS ? std::string("Too many errors") : std::string();
  });
  ASSERT_TRUE(r.Ok());
  ASSERT_EQ(r.written.size(), 4u);

  const struct {
    const char* name;
    int width, height;
  } kPictures[] = {
      {"x.binary.png", 840, 560}, {"x.attempt1-first-pass.png", 840, 840}, {"x.attempt1-matrix.png", 200, 200}};
  for (const auto& p : kPictures) {
    DibImage image;
    int bits = 0;
    ASSERT_TRUE(ReadPngFile(dir.Path(p.name), image, bits)) << p.name;
    EXPECT_EQ(bits, 24) << p.name;
    EXPECT_EQ(image.Width(), p.width) << p.name;
    EXPECT_EQ(image.Height(), p.height) << p.name;
    if (std::string(p.name) == "x.binary.png") {
      EXPECT_EQ(PngAt(image, 147, 133), kTraceChosen[0]);
      EXPECT_EQ(PngAt(image, 0, 559), kTraceDark);
    }
  }

  const Bytes bytes = ReadWholeFile(dir.Path("x.txt"));
  const std::string text(bytes.begin(), bytes.end());
  for (const char* line : {"picture: 60 x 40\n", "threshold: 128\n", "finder candidates: 4\n",
                           "  candidate 1: centre (10.5, 9.5), size 7.0\n", "chosen top-right: (49.5, 9.5)\n",
                           "attempt 1: first pass\n", "  result: 0x80000005 Too many errors\n", "  version estimate: 1\n",
                           "  version tried: 1\n", "  pitch: 2.00\n", "  transposed: no\n", "  changed modules: 2\n",
                           "  alignment: found\n",
                           "pictures: x.binary.png x.attempt1-first-pass.png x.attempt1-matrix.png\n"})
    EXPECT_NE(text.find(line), std::string::npos) << line << "in\n" << text;

  // A trace with nothing in it still gets its text, and no pictures.
  const TraceFilesResult empty = WriteTraceFiles(QrTrace{}, dir.Path(""), "y");
  ASSERT_TRUE(empty.Ok());
  ASSERT_EQ(empty.written.size(), 1u);
  const Bytes none = ReadWholeFile(dir.Path("y.txt"));
  EXPECT_NE(std::string(none.begin(), none.end()).find("threshold: unknown\nfinder candidates: 0\nattempts: 0\n"
                                                       "pictures: none\n"),
            std::string::npos);
}

}  // namespace
