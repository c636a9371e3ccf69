// SPDX-License-Identifier: Apache-2.0
// The replay driver on folders the tests make: name order and looping,
// the formats of pictures and raw 4:2:2 frames, folders it must refuse,
// pictures of other sizes, and a folder that empties while playing.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "capture/frame_fit.h"
#include "capture/frame_format.h"
#include "capture/replay_driver.h"
#include "image/bmp_file.h"
#include "image/symbol_bitmap.h"
#include "support/frame_collector.h"
#include "support/test_pictures.h"

using namespace qr2d::engine;

namespace {

// Plays temporary folders through ReplayDriver and checks the negotiated format, the delivered
// frames and the error texts. Connect settles the format, StartStreaming passes frames to a
// FrameCollector, and the tests wait on that collector before they compare. The last test calls
// FitPictureToFrame directly, without a driver. Colours are given as blue, green, red.
constexpr Bgr kRed{0, 0, 255}, kGreen{0, 255, 0}, kBlack{0, 0, 0}, kWhite{255, 255, 255};

CaptureRequest Request(int width, int height) {
  CaptureRequest r;
  r.width = width;
  r.height = height;
  r.frameRate = 1000;  // the tests need not wait for the pictures
  return r;
}

std::vector<std::uint8_t> BmpBytes(const DibImage& picture) {
  std::vector<std::uint8_t> bytes;
  // An ASSERT would not compile here, because it returns without a value and this function has to
  // return the bytes.
  EXPECT_TRUE(WriteBmpBytes(picture, bytes));
  return bytes;
}

DibImage Plain(int width, int height, Bgr colour) {
  return MakePicture(width, height, [colour](int, int) { return colour; });
}

}  // namespace

TEST(ReplayDriverTest, PlaysBmpJpegAndPngInNameOrderAndLoops) {
  TempFolder folder;
  // Written before a.bmp and with a suffix in capitals: the order must come from the names, and
  // the case of the suffix must not matter.
  folder.WriteFile("b.JPG", EncodeJpeg(Plain(40, 40, kGreen)));
  folder.WriteFile("a.bmp", BmpBytes(Plain(40, 40, kRed)));
  std::vector<std::uint8_t> png;
  ASSERT_EQ(BuildSymbolPng(std::vector<std::uint8_t>(21 * 21, 1), 21, 1, png), SymbolImageStatus::Ok);
  folder.WriteFile("c.png", png);  // 25 x 25: black inside a white margin
  folder.WriteFile("notes.txt", std::vector<std::uint8_t>{'h', 'i'});
  // A folder with a picture's name; it must not turn up among the frames.
  std::filesystem::create_directory(folder.Path() / "d.bmp");

  ReplayDriver driver(folder.Path());
  BITMAPINFOHEADER format;
  ASSERT_TRUE(driver.Connect(Request(40, 40), format)) << driver.Error();
  EXPECT_EQ(format.biBitCount, 24);
  EXPECT_EQ(format.biCompression, kCompressionRgb);
  // 40 pixels of 3 bytes make a row of 120 bytes, already a multiple of 4, so there is no padding.
  EXPECT_EQ(format.biSizeImage, 40u * 120u);
  FrameCollector frames;
  ASSERT_TRUE(driver.StartStreaming(frames.Sink()));
  // Six frames are two rounds of the three pictures, which shows the loop.
  ASSERT_TRUE(frames.WaitForFrames(6));
  driver.Disconnect();

  const auto all = frames.Frames();
  const Bgr expected[] = {kRed, kGreen, kBlack, kRed, kGreen, kBlack};
  for (int i = 0; i < 6; ++i) {
    // The tolerance of 8 allows for the losses of JPEG.
    EXPECT_TRUE(Near(PixelOfBottomUp(all[i], 40, 120, 20, 20), expected[i], 8)) << "frame " << i;
  }
  // The 25 pixels grow to 40, so the margin of 2 becomes about 3 and the corner is still white.
  EXPECT_TRUE(Near(PixelOfBottomUp(all[2], 40, 120, 0, 0), kWhite, 8));
}

TEST(ReplayDriverTest, RawFramesGiveThe422FormatAndOnlyThemArePlayed) {
  TempFolder folder;
  std::vector<std::uint8_t> raw(2 * 8 * 4);
  // The 64 bytes are all different, so a shifted or swapped row would show in the comparison.
  for (std::size_t i = 0; i < raw.size(); ++i) raw[i] = static_cast<std::uint8_t>(i);
  folder.WriteFile("frame1.yuyv", raw);
  // Its name sorts before frame1, so it would be the first frame if its 62 bytes were accepted.
  folder.WriteFile("frame0.YUYV", std::vector<std::uint8_t>(raw.size() - 2, 7));  // wrong size: skipped
  folder.WriteFile("picture.bmp", BmpBytes(Plain(8, 4, kRed)));

  ReplayDriver driver(folder.Path());
  BITMAPINFOHEADER format;
  ASSERT_TRUE(driver.Connect(Request(8, 4), format)) << driver.Error();
  EXPECT_EQ(format.biBitCount, 16);
  EXPECT_EQ(format.biCompression, kCompressionYuy2);
  EXPECT_EQ(format.biSizeImage, raw.size());
  FrameCollector frames;
  ASSERT_TRUE(driver.StartStreaming(frames.Sink()));
  ASSERT_TRUE(frames.WaitForFrames(2));
  driver.Disconnect();
  // The bitmap in the folder must not appear either: each frame equals the raw file byte for byte.
  for (const auto& frame : frames.Frames()) EXPECT_EQ(frame, raw);
}

TEST(ReplayDriverTest, RefusesFoldersWithNothingToPlay) {
  struct Case {
    const char* name;
    std::function<void(const TempFolder&)> fill;
    const char* words;
  };
  const Case cases[] = {
      {"empty", [](const TempFolder&) {}, "holds no"},
      {"other files only", [](const TempFolder& f) { f.WriteFile("a.txt", std::vector<std::uint8_t>{1}); }, "holds no"},
      {"unreadable pictures",
       [](const TempFolder& f) {
         // The suffixes are right but the contents are not, so the refusal comes from reading the
         // files and not from finding none.
         f.WriteFile("a.jpg", std::vector<std::uint8_t>{'n', 'o'});
         f.WriteFile("b.bmp", std::vector<std::uint8_t>{'B', 'M', 0});
       },
       "can be read"},
      {"raw frames of another size", [](const TempFolder& f) { f.WriteFile("a.yuyv", std::vector<std::uint8_t>(10)); },
       "x 2"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TempFolder folder;
    c.fill(folder);
    ReplayDriver driver(folder.Path());
    BITMAPINFOHEADER format;
    // In the last case the file has 10 bytes, where a 16 x 8 frame needs 2 * 16 * 8 = 256.
    EXPECT_FALSE(driver.Connect(Request(16, 8), format));
    EXPECT_NE(driver.Error().find(c.words), std::string::npos) << driver.Error();
  }
  ReplayDriver missing("/nonexistent/replay/folder");
  BITMAPINFOHEADER format;
  EXPECT_FALSE(missing.Connect(Request(16, 8), format));
  EXPECT_NE(missing.Error().find("cannot read the replay folder"), std::string::npos) << missing.Error();
}

TEST(ReplayDriverTest, AFolderThatEmptiesWhilePlayingEndsTheStream) {
  TempFolder folder;
  folder.WriteFile("a.bmp", BmpBytes(Plain(8, 8, kRed)));
  ReplayDriver driver(folder.Path());
  BITMAPINFOHEADER format;
  ASSERT_TRUE(driver.Connect(Request(8, 8), format));
  FrameCollector frames;
  ASSERT_TRUE(driver.StartStreaming(frames.Sink()));
  // Waiting for a frame first makes sure that the file disappears during play and not before it.
  ASSERT_TRUE(frames.WaitForFrames(1));
  std::filesystem::remove(folder.Path() / "a.bmp");
  ASSERT_TRUE(frames.WaitForLoss());
  EXPECT_NE(frames.LostReason().find("can be read any more"), std::string::npos);
  driver.Disconnect();
}

// Pictures of another size keep their shape: scaled to fit, centred on black.
TEST(FrameFitTest, PicturesOfOtherSizesAreScaledAndCentred) {
  struct Case {
    const char* name;
    int pw, ph;
    int inX, inY;    // a point inside the fitted picture (frame coordinates, y from the top)
    int outX, outY;  // a point in the black border, or -1
  };
  // An 80 x 20 picture is halved to 40 x 10, which leaves 5 black rows above and below, so row 2
  // is border and row 10 is picture. A 10 x 40 picture becomes 5 x 20 in the middle, so column 2
  // is border. The 4 x 2 one grows tenfold and reaches the corner at 39, 19.
  const Case cases[] = {
      {"same size", 40, 20, 0, 0, -1, -1},
      {"wider: bars above and below", 80, 20, 20, 10, 20, 2},
      {"taller: bars left and right", 10, 40, 20, 10, 2, 10},
      {"smaller, same shape: scaled up", 4, 2, 39, 19, -1, -1},
  };
  constexpr int kWidth = 40, kHeight = 20;
  const std::size_t stride = Rgb24RowBytes(kWidth);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const DibImage picture = Plain(c.pw, c.ph, kGreen);
    // The filler is neither green nor black, so a pixel left unwritten fails either check.
    std::vector<std::uint8_t> frame(stride * kHeight, 0x55);
    FitPictureToFrame(picture, kWidth, kHeight, frame);
    EXPECT_TRUE(Near(PixelOfBottomUp(frame, kHeight, stride, c.inX, c.inY), kGreen, 0));
    if (c.outX >= 0) {
      EXPECT_TRUE(Near(PixelOfBottomUp(frame, kHeight, stride, c.outX, c.outY), kBlack, 0));
    }
  }
  // The picture's top stays at the top when it is scaled.
  const DibImage split = MakePicture(8, 8, [](int, int y) { return y < 4 ? kRed : kGreen; });
  // The square becomes 20 x 20 in the middle of the frame, with red in rows 0 to 9 and green
  // below. Rows 1 and 18 would change places if the picture were flipped.
  std::vector<std::uint8_t> frame(stride * kHeight);
  FitPictureToFrame(split, kWidth, kHeight, frame);
  EXPECT_TRUE(Near(PixelOfBottomUp(frame, kHeight, stride, 20, 1), kRed, 0));
  EXPECT_TRUE(Near(PixelOfBottomUp(frame, kHeight, stride, 20, 18), kGreen, 0));
}
