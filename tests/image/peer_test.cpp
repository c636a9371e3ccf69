// SPDX-License-Identifier: Apache-2.0
#include <gtest/gtest.h>

#include <string>

#include "image/bmp_file.h"
#include "image/picture_file.h"
#include "support/fixtures.h"
#include "support/peer_tools.h"

using namespace qr2d::engine;

namespace {

// Compares the picture reader and the BMP writer with outside programs. One test has qrencode draw
// PNGs and checks them module by module after ReadPictureFile; the other draws the symbol itself,
// saves it with WriteBmpFile and lets ZXingReader and zbarimg decode it. Both take the expected
// modules from QrencodeMatrix, where '#' is a dark one, and both are skipped without qrencode;
// each decoder is asked only if it is installed.
const std::string kText = "Talmora 2D";

// qrencode writes palette PNGs (with a transparent entry when asked); every
// module must come out in its colour, transparency over white.
TEST(PeerPictures, QrencodePngsReadModuleForModule) {
  if (!HaveTool("qrencode")) GTEST_SKIP() << "qrencode is not installed";
  const auto matrix = QrencodeMatrix(kText);
  ASSERT_FALSE(matrix.empty());
  const int n = static_cast<int>(matrix.size());
  struct Case {
    const char* what;
    std::vector<std::string> colourOptions;
    Bytes dark, light;  // blue, green, red
  };
  const Case cases[] = {
      {"black on white", {}, {0, 0, 0}, {255, 255, 255}},
      {"red-brown on transparent", {"--foreground=C81E0A", "--background=FFFFFF00"}, {0x0A, 0x1E, 0xC8}, {255, 255, 255}},
      {"white on navy", {"--foreground=FFFFFF", "--background=102040"}, {255, 255, 255}, {0x40, 0x20, 0x10}},
  };
  constexpr int kScale = 3, kMargin = 2;
  ScratchDir dir;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const auto path = dir.Path("symbol.png");
    std::vector<std::string> argv{"qrencode", "-o", path.string(), "-s", std::to_string(kScale), "-m",
                                  std::to_string(kMargin), "-l", "M"};
    argv.insert(argv.end(), c.colourOptions.begin(), c.colourOptions.end());
    argv.push_back(kText);
    ASSERT_TRUE(RunTool(argv).has_value());
    DibImage image;
    const PictureReadResult result = ReadPictureFile(path, image);
    ASSERT_TRUE(result.Ok());
    EXPECT_EQ(result.format, PictureFormat::Png);
    // The margin is counted in modules, not pixels: a symbol of 21 modules gives (21 + 4) * 3 = 75
    // pixels.
    const int side = (n + 2 * kMargin) * kScale;
    ASSERT_EQ(image.Width(), side);
    ASSERT_EQ(image.Height(), side);
    for (int row = 0; row < n; ++row)
      for (int col = 0; col < n; ++col) {
        // The added 1 picks the centre of the 3 x 3 pixel module, so column 0 is sampled at x = 7.
        const int x = (kMargin + col) * kScale + 1;
        const int yFromTop = (kMargin + row) * kScale + 1;
        ASSERT_EQ(DibPixel(image, x, side - 1 - yFromTop), matrix[row][col] == '#' ? c.dark : c.light)
            << "module " << row << "," << col;
      }
  }
}

// A symbol saved with WriteBmpFile (rows of 87 pixels, so padded), placed
// high in the picture: both peers read it, upright and not mirrored.
TEST(PeerPictures, OurBmpFilesReadByZxingAndZbar) {
  if (!HaveTool("qrencode")) GTEST_SKIP() << "qrencode is not installed";
  const auto matrix = QrencodeMatrix(kText);
  ASSERT_FALSE(matrix.empty());
  const int n = static_cast<int>(matrix.size());
  // The unequal margins tell the way up: the symbol begins 4 * 3 = 12 pixels from the top, but
  // would begin at 36 if the file were upside down.
  constexpr int kScale = 3, kSide = 4, kTop = 4, kBottom = 12;
  const int width = (n + 2 * kSide) * kScale, height = (n + kTop + kBottom) * kScale;
  DibImage image;
  ASSERT_TRUE(CreateDibImage(image, width, height));
  auto pixels = image.Pixels();
  for (int y = 0; y < height; ++y)
    for (int x = 0; x < width; ++x) {
      // y counts from the bottom, as in the image. The division comes before the margin is taken
      // off, so it never sees a negative number, which would round towards zero and pull margin
      // pixels into module 0.
      const int row = (height - 1 - y) / kScale - kTop, col = x / kScale - kSide;
      const bool dark = row >= 0 && row < n && col >= 0 && col < n && matrix[row][col] == '#';
      for (int c = 0; c < 3; ++c) pixels[(static_cast<std::size_t>(y) * width + x) * 3 + c] = dark ? 0 : 255;
    }
  ScratchDir dir;
  const auto path = dir.Path("symbol.bmp");
  ASSERT_TRUE(WriteBmpFile(path, image));

  if (HaveTool("ZXingReader")) {
    const auto out = RunTool({"ZXingReader", path.string()});
    ASSERT_TRUE(out.has_value());
    EXPECT_NE(out->find("Text:       \"" + kText + "\""), std::string::npos) << *out;
    EXPECT_NE(out->find("Rotation:   0 deg"), std::string::npos) << *out;
    EXPECT_NE(out->find("IsMirrored: false"), std::string::npos) << *out;
    // The first corner is the top left one: near the top, not the bottom.
    const auto at = out->find("Position:");
    ASSERT_NE(at, std::string::npos);
    // Corners are printed as x, the letter 'x', then y, so the number behind the first 'x' is the
    // height of the first corner. One module of deviation is allowed, far less than the 24 pixels
    // an upside-down picture would be off.
    const int top = std::stoi(out->substr(out->find('x', at) + 1));
    EXPECT_NEAR(top, kTop * kScale, kScale) << *out;
  }
  if (HaveTool("zbarimg")) {
    const auto out = RunTool({"zbarimg", "--raw", "-q", path.string()});
    ASSERT_TRUE(out.has_value());
    // With --raw the output is the bare text and a line end, so it can be compared whole.
    EXPECT_EQ(*out, kText + "\n");
  }
}

}  // namespace
