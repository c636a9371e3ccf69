// SPDX-License-Identifier: Apache-2.0
// Pictures to text: QrDecodeImage on rendered pictures, through picture
// files, and on symbols made by other programs.
#include "engine/decode_image.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <string>
#include <thread>

#include "image/bmp_file.h"
#include "image/picture_file.h"
#include "support/picture_files.h"
#include "support/render.h"
#include "support/symbols.h"

using namespace qr2d::engine;

namespace {

// Symbols are encoded, rendered at a chosen module size, angle and degree of distortion, and
// decoded; the result must be the encoded bytes. Styled turns a style into render options for most
// of the tests, while kSweep pairs each version with a size, angle and style. The file tests write
// into a scratch folder and load the picture back through ReadBack before decoding. Further tests
// take symbols from qrencode and libqrencode, check the symbol record after success and failure,
// and run two decoders at once.
render::Picture ReadBack(const std::filesystem::path& path) {
  DibImage image;
  const PictureReadResult r = ReadPictureFile(path, image);
  // ASSERT_TRUE would not compile here, since it returns without a value. After a failed read the
  // test is marked failed but the image is still converted and handed on.
  EXPECT_TRUE(r.Ok()) << path << ": " << PictureReadStatusText(r.status);
  return FromDibImage(image);
}

enum class Style { kPlain, kPhoto, kDim, kSkewed };

// Options that a style does not set keep their defaults from render::Options, so kPlain changes
// only the module size and the rotation.
render::Options Styled(Style style, double module, double rotation) {
  render::Options o;
  o.moduleSize = module;
  o.rotation = rotation;
  switch (style) {
    case Style::kPlain:
      break;
    case Style::kPhoto:  // blur, noise, low contrast, mild perspective and shear
      o.blur = 1, o.noise = 8, o.dark = 50, o.light = 210, o.perspective = 0.03, o.shear = 0.03;
      break;
    case Style::kDim:
      o.noise = 10, o.dark = 70, o.light = 170;
      break;
    case Style::kSkewed:  // affine: stretched and sheared
      o.stretch = 1.06, o.shear = 0.04;
      break;
  }
  return o;
}

// A symbol of every version at level (version mod 4) and mask (version mod
// 8), module sizes 3 to 8 pixels and every multiple of 15 degrees. The
// locator's version estimate tolerates only about one module pitch of error
// over the distance of the top finder centres (4 v + 10 pitches), which a
// finder width one pixel too wide exceeds at the larger versions; so the
// larger versions come with the larger modules or the small ones at angles
// whose finder widths come out whole.
struct SweepCase {
  int version;
  double module;
  double rotation;
  Style style;
};
constexpr SweepCase kSweep[] = {
    {1, 3, 45, Style::kPlain},     {2, 4, 15, Style::kPlain},     {3, 5, 30, Style::kSkewed},
    {4, 5, 60, Style::kPhoto},     {5, 3, 0, Style::kPlain},      {6, 6, 75, Style::kPhoto},
    {7, 4, 90, Style::kPlain},     {8, 7, 105, Style::kPhoto},    {9, 3, 255, Style::kPlain},
    {10, 6, 120, Style::kPhoto},   {11, 6, 135, Style::kDim},     {12, 7, 330, Style::kPlain},
    {13, 7, 165, Style::kSkewed},  {14, 8, 180, Style::kPlain},   {15, 8, 195, Style::kPlain},
    {16, 7, 210, Style::kDim},     {17, 8, 225, Style::kPlain},   {18, 8, 240, Style::kPlain},
    {19, 7, 270, Style::kPlain},   {20, 8, 285, Style::kPlain},   {21, 7, 150, Style::kDim},
    {22, 8, 300, Style::kPlain},   {23, 8, 345, Style::kPlain},   {24, 7, 315, Style::kPlain},
    {25, 8, 0, Style::kPlain},     {26, 4, 345, Style::kPlain},   {27, 5, 90, Style::kPlain},
    {28, 5, 0, Style::kSkewed},    {29, 7, 60, Style::kPlain},    {30, 6, 90, Style::kPlain},
    {31, 7, 120, Style::kPlain},   {32, 7, 135, Style::kPlain},   {33, 4, 30, Style::kPlain},
    {34, 4, 105, Style::kPlain},   {35, 4, 0, Style::kPlain},     {36, 5, 15, Style::kPlain},
    {37, 4, 60, Style::kPlain},    {38, 6, 90, Style::kPlain},    {39, 4, 75, Style::kPlain},
    {40, 4, 30, Style::kPlain},
};

}  // namespace

TEST(DecodeImage, RenderedSymbolsOfEveryVersion) {
  for (const SweepCase& c : kSweep) {
    // The level follows from the mask because 4 divides 8: version 13 gives level 1 with mask 5,
    // and version 8 gives level 0 with mask 0. The last argument also changes with the version.
    const TestSymbol s = EncodeVersion(c.version, c.version % 4, c.version % 8, static_cast<unsigned>(c.version));
    const DecodeOutcome d = DecodePicture(render::RenderSymbol(s.matrix, s.size, Styled(c.style, c.module, c.rotation)));
    // EXPECT lets the sweep go on, so one run names every version that fails.
    EXPECT_EQ(d.result, QR_OK) << "version " << c.version;
    EXPECT_EQ(d.bytes, AsString(s.data)) << "version " << c.version;
  }
}

TEST(DecodeImage, RenderedSymbolsAreReadRightOrNotAtAll) {
  // Beyond the locator's reach a picture fails; it never yields other bytes.
  QrDecodeWorkspace ws;
  for (int version : {1, 4, 9, 15})
    for (int module : {3, 4, 5, 6, 8})
      for (double rotation : {0.0, 40.0, 130.0, 290.0}) {
        // The level stays 0 while the mask follows the version: versions 1, 4, 9 and 15 take masks
        // 1, 4, 1 and 7.
        const TestSymbol s = EncodeVersion(version, 0, version % 8);
        // One workspace serves all 4 * 5 * 4 = 80 pictures, so each decode must cope with what the
        // one before left there, a failed one included.
        const DecodeOutcome d = DecodePicture(render::RenderSymbol(s.matrix, s.size, Styled(Style::kPhoto, module, rotation)), &ws);
        // A failed decode passes; only a success with different bytes breaks the test. The sweep
        // above is the test that demands success.
        if (d.result == QR_OK) {
          EXPECT_EQ(d.bytes, AsString(s.data)) << version << " " << module << " " << rotation;
        }
      }
}

TEST(DecodeImage, ThroughBmpJpegAndPngFiles) {
  const ScratchFolder dir("files");
  const TestSymbol s = EncodeVersion(5, 2);
  const render::Picture picture = render::RenderSymbol(s.matrix, s.size, Styled(Style::kPhoto, 6, 30));
  // The writes use ASSERT because reading back a picture that was never written would only add
  // misleading failures.
  ASSERT_TRUE(WriteBmpFile(dir / "photo.bmp", ToDibImage(picture)));
  ASSERT_TRUE(WriteJpegFile(dir / "photo.jpg", picture, 85));
  ASSERT_TRUE(WritePngFile(dir / "photo.png", picture));
  for (const char* name : {"photo.bmp", "photo.jpg", "photo.png"}) {
    // All three files come from one picture, so a failure under a single name points to that
    // format. JPEG is lossy and may alter pixels, which is why the decoded bytes are compared and
    // not the pictures.
    const DecodeOutcome d = DecodePicture(ReadBack(dir / name));
    EXPECT_EQ(d.result, QR_OK) << name;
    EXPECT_EQ(d.bytes, AsString(s.data)) << name;
  }
}

TEST(DecodeImage, SymbolsMadeByQrencode) {
  // A nonzero status from the shell, as when the command is not found, skips the test instead of
  // failing it.
  if (std::system("qrencode --version >/dev/null 2>&1") != 0) GTEST_SKIP() << "qrencode is not installed";
  const ScratchFolder dir("qrencode");
  struct Case {
    const char* text;
    const char* options;
  };
  // In the options, -s is the module size in pixels, -l the error correction level, -v the lowest
  // version to use and -m the margin in modules.
  const Case cases[] = {
      {"HELLO WORLD", "-s 6 -l H"},
      {"0123456789012345678901234567890123456789", "-s 5 -l M"},
      {"https://example.org/qr?id=1234&lang=en", "-s 5 -l Q -v 4"},
      {"Mixed 123 TEXT with lower case and digits 9876543210", "-s 4 -l L -v 8 -m 8"},
      {"A longer message that needs a symbol with several alignment patterns, "
       "written by another encoder altogether.",
       "-s 4 -l M -v 12 -m 10"},
  };
  int i = 0;
  for (const Case& c : cases) {
    std::string name = "q";
    name += std::to_string(i++);
    name += ".png";
    const std::filesystem::path png = dir / name;
    // The single quotes keep the shell from acting on the & and ? of the address text, so no text
    // here may contain a single quote. The options stay unquoted so that the shell splits them
    // into separate arguments.
    const std::string command = std::string("qrencode -t PNG ") + c.options + " -o '" + png.string() + "' '" + c.text + "'";
    ASSERT_EQ(std::system(command.c_str()), 0) << command;
    const DecodeOutcome d = DecodePicture(ReadBack(png));
    EXPECT_EQ(d.result, QR_OK) << c.options;
    EXPECT_EQ(d.bytes, c.text) << c.options;
  }
}

TEST(DecodeImage, CleanSymbolsAreSampledWithoutAModuleWrong) {
  // Each of these came back with codewords corrected (or not at all) while
  // the alignment search worked with the finders' width truncated to whole
  // pixels and pulled every centre half a pixel left and down.
  if (std::system("qrencode --version >/dev/null 2>&1") != 0) GTEST_SKIP() << "qrencode is not installed";
  const ScratchFolder dir("clean");
  const char* const options[] = {"-s 4 -m 1 -v 2", "-s 4 -m 2 -v 2", "-s 5 -m 4 -v 2",
                                 "-s 4 -m 1 -v 10", "-s 4 -m 1 -v 14", "-s 4 -m 1 -v 20"};
  int i = 0;
  for (const char* o : options) {
    const std::filesystem::path png = dir / ("c" + std::to_string(i++) + ".png");
    const std::string command = std::string("qrencode -t PNG -l H ") + o + " -o '" + png.string() + "' 'HELLO WORLD 123'";
    ASSERT_EQ(std::system(command.c_str()), 0) << command;
    const DecodeOutcome d = DecodePicture(ReadBack(png));
    ASSERT_EQ(d.result, QR_OK) << o;
    EXPECT_EQ(d.bytes, "HELLO WORLD 123") << o;
    EXPECT_EQ(d.info.correctedCount, 0) << o;
  }
}

TEST(DecodeImage, SymbolsMadeByLibqrencode) {
  // libqrencode's own choice of mask and block layout, all versions' worth
  // of alignment-pattern arrangements.
  for (int version : {2, 7, 14, 21, 28, 35}) {
    // The length grows with the version, from 20 bytes at version 2 to 350 at version 35.
    const Bytes data = PatternBytes(static_cast<std::size_t>(10 * version), static_cast<unsigned>(version));
    const TestSymbol s = EncodeWithLibqrencode(data, version, version % 4);
    render::Options o;
    o.moduleSize = version <= 7 ? 6 : 4;
    // The remainders 2, 3, 2, 1, 0 and 3 cover all four quarter turns: version 21 is turned by 90
    // degrees, version 28 not at all.
    o.rotation = 90.0 * (version % 4);
    const DecodeOutcome d = DecodePicture(render::RenderSymbol(s.matrix, s.size, o));
    EXPECT_EQ(d.result, QR_OK) << version;
    EXPECT_EQ(d.bytes, AsString(data)) << version;
  }
}

TEST(DecodeImage, FailureLeavesTheRecordAlone) {
  QrSymbolInfo info{};
  // Four different values, so that a write to any one field shows up.
  info.version = 11, info.ecLevel = 22, info.mask = 33, info.correctedCount = 44;
  // One even grey has no edges, hence no finder pattern, and the decode must stop with
  // QR_ERR_FINDER.
  const render::Picture grey = render::Uniform(80, 60, 128, 128, 128);
  std::vector<std::uint8_t> out(16);
  std::int32_t length = static_cast<std::int32_t>(out.size());
  EXPECT_EQ(QrDecodeImage(info, grey.pixels.data(), grey.width, grey.height, 1, out.data(), length), QR_ERR_FINDER);
  EXPECT_EQ(info.version, 11);
  EXPECT_EQ(info.ecLevel, 22);
  EXPECT_EQ(info.mask, 33);
  EXPECT_EQ(info.correctedCount, 44);
}

TEST(DecodeImage, ReportsTheSymbolRecord) {
  const TestSymbol s = EncodeVersion(9, 3, 5);
  const DecodeOutcome d = DecodePicture(render::RenderSymbol(s.matrix, s.size, Styled(Style::kPhoto, 7, 20)));
  ASSERT_EQ(d.result, QR_OK);
  EXPECT_EQ(d.info.version, 9);
  EXPECT_EQ(d.info.mask, 5);
  // The record holds the level as its mapped indicator, not as the index 3 given to EncodeVersion,
  // so the expected value goes through the same map.
  EXPECT_EQ(d.info.ecLevel, QrEcIndicatorMap[3]);
}

TEST(DecodeImage, LargePicturesAndLargeCanvasModules) {
  // 1320 x 1320 pixels; the canvas module is about 36 pixels, beyond the
  // 25 that fixed 640 x 480 buffers allowed.
  const TestSymbol s = EncodeVersion(2, 1);
  render::Options o;
  o.moduleSize = 40;
  o.rotation = 10;
  o.supersample = 1;
  const render::Picture p = render::RenderSymbol(s.matrix, s.size, o);
  // Guards the premise of the test: if the renderer made a smaller picture, a good decode would
  // prove nothing about large ones. 1320 * 1320 is 1742400 against 307200.
  ASSERT_GT(static_cast<long>(p.width) * p.height, 640L * 480);
  const DecodeOutcome d = DecodePicture(p);
  EXPECT_EQ(d.result, QR_OK);
  EXPECT_EQ(d.bytes, AsString(s.data));
}

TEST(DecodeImage, TwoThreadsWithTwoWorkspaces) {
  // The symbols differ in size, 33 and 65 modules a side, and in data capacity, so state shared
  // between the two decoders would be likely to spoil a result.
  const TestSymbol a = EncodeVersion(4, 1), b = EncodeVersion(12, 0);
  const render::Picture pa = render::RenderSymbol(a.matrix, a.size, Styled(Style::kPhoto, 6, 15));
  const render::Picture pb = render::RenderSymbol(b.matrix, b.size, Styled(Style::kPlain, 7, 0));
  // Each thread only counts its good decodes, in a counter of its own, and the checks wait for the
  // main thread. The workspace is local to the call and is reused for all four rounds.
  auto work = [](const render::Picture& p, const TestSymbol& s, int& good) {
    QrDecodeWorkspace ws;
    for (int i = 0; i < 4; ++i) {
      const DecodeOutcome d = DecodePicture(p, &ws);
      good += d.result == QR_OK && d.bytes == AsString(s.data);
    }
  };
  int goodA = 0, goodB = 0;
  // std::thread copies its arguments, so the wrappers are needed to pass references. The pictures,
  // symbols and counters must outlive both threads, which the joins ensure.
  std::thread ta(work, std::cref(pa), std::cref(a), std::ref(goodA));
  std::thread tb(work, std::cref(pb), std::cref(b), std::ref(goodB));
  ta.join();
  tb.join();
  // The counters may be read without a lock only because both joins have returned.
  EXPECT_EQ(goodA, 4);
  EXPECT_EQ(goodB, 4);
}
