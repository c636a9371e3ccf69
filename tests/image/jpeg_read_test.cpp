// SPDX-License-Identifier: Apache-2.0
#include <gtest/gtest.h>

#include <cstdlib>
#include <stdexcept>

#include "image/bmp_file.h"
#include "image/dib_file.h"
#include "image/jpeg_file.h"
#include "support/fixtures.h"
#include "support/message_log.h"

using namespace qr2d::engine;

namespace {

// Encodes small sample arrays to JPEG in memory, reads them back through ReadJpegBytes or
// ReadJpegFile, and compares size, samples and messages. JPEG is lossy, so samples are compared
// with the source within a tolerance; two decoded results of the same bytes are compared exactly.
// A failed read shows as an empty sample array, and its messages are gathered by a MessageLog
// passed in as the callback. The CDibFile tests take the decoded picture further, into BMP byte
// order and out to a file, and check that a failed load changes nothing.
Bytes GreyRamp(int width, int height) {
  Bytes s(static_cast<std::size_t>(width) * height);
  // The value is cut to a byte: a 9 x 7 ramp ends at 8 * 20 + 6 * 9 = 214 and fits, while a 16 x
  // 16 one would reach 435 and wraps. The wrapped ramps serve only tests that don't look at sample
  // values.
  for (int y = 0; y < height; ++y)
    for (int x = 0; x < width; ++x) s[y * width + x] = static_cast<std::uint8_t>(x * 20 + y * 9);
  return s;
}

// The length of the sample sets the channel count, three for colour and four for CMYK, and has to
// match the component count given to EncodeJpeg.
Bytes Solid(int width, int height, const Bytes& sample) {
  Bytes s;
  for (int i = 0; i < width * height; ++i) s.insert(s.end(), sample.begin(), sample.end());
  return s;
}

// A difference equal to the tolerance still passes. The check is not fatal, so a test goes on to
// its other channels after a miss.
void ExpectNear(int actual, int expected, int tolerance, const char* what) {
  EXPECT_LE(std::abs(actual - expected), tolerance) << what << ": " << actual << " vs " << expected;
}

TEST(ReadJpegFile, GreyFilesGiveThreeEqualSamples) {
  const Bytes jpeg = EncodeJpeg(9, 7, 1, GreyRamp(9, 7));
  int width = 0, height = 0;
  const Bytes rgb = ReadJpegBytes(jpeg, width, height);
  ASSERT_EQ(width, 9);
  ASSERT_EQ(height, 7);
  ASSERT_EQ(rgb.size(), 9u * 7u * 3u);
  for (std::size_t i = 0; i < rgb.size(); i += 3) {
    EXPECT_EQ(rgb[i], rgb[i + 1]);
    EXPECT_EQ(rgb[i], rgb[i + 2]);
  }
  // The last pixel is number 6 * 9 + 8 = 62, at byte 186, and should be near 214. Mixing up width
  // and height in the decoder's row step would land on another value of the ramp.
  ExpectNear(rgb[3 * (6 * 9 + 8)], 8 * 20 + 6 * 9, 4, "bottom right");
}

TEST(ReadJpegFile, ColourFilesComeOutRedGreenBlue) {
  // One flat colour leaves no edges for the compression to blur, and its three values lie far
  // enough apart that swapped channels miss the tolerance of 4.
  const Bytes jpeg = EncodeJpeg(16, 16, 3, Solid(16, 16, {250, 10, 60}));
  int width = 0, height = 0;
  const Bytes rgb = ReadJpegBytes(jpeg, width, height);
  ASSERT_EQ(rgb.size(), 16u * 16u * 3u);
  ExpectNear(rgb[0], 250, 4, "red");
  ExpectNear(rgb[1], 10, 4, "green");
  ExpectNear(rgb[2], 60, 4, "blue");
}

// CMYK files (Adobe's inverted inks) come out as grey rather than nothing.
TEST(ReadJpegFile, CmykFilesBecomeGrey) {
  struct Case {
    Bytes cmyk;
    int grey;
  };
  // In these inverted inks 255 means no ink. Full cyan removes red alone, and the usual luma
  // weights of the rest, (0.587 + 0.114) * 255 = 178.8, give the 179.
  const Case cases[] = {
      {{255, 255, 255, 255}, 255},  // no ink
      {{255, 255, 255, 0}, 0},      // full black
      {{255, 255, 255, 128}, 128},  // half black
      {{0, 255, 255, 255}, 179},    // full cyan: green and blue remain
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.grey);
    int width = 0, height = 0;
    const Bytes rgb = ReadJpegBytes(EncodeJpeg(8, 8, 4, Solid(8, 8, c.cmyk)), width, height);
    ASSERT_EQ(rgb.size(), 8u * 8u * 3u);
    EXPECT_EQ(rgb[0], rgb[1]);
    EXPECT_EQ(rgb[0], rgb[2]);
    ExpectNear(rgb[0], c.grey, 4, "grey");
  }
}

TEST(ReadJpegFile, MissingFileGivesNothingAndSaysNothing) {
  ScratchDir dir;
  MessageLog log;
  // Both start at 5 so that the zeros below prove that the reader resets them, even when there is
  // no file to open.
  int width = 5, height = 5;
  EXPECT_TRUE(ReadJpegFile(dir.Path("absent.jpg"), width, height, log.Callback()).empty());
  EXPECT_EQ(width, 0);
  EXPECT_EQ(height, 0);
  EXPECT_TRUE(log.messages.empty());
}

// Not a JPEG, empty, or cut before the picture starts: one fatal message with
// libjpeg's words, and no picture.
TEST(ReadJpegFile, FatalErrorsAreReportedOnceAndGiveNothing) {
  const Bytes good = EncodeJpeg(16, 16, 1, GreyRamp(16, 16));
  struct Case {
    const char* what;
    Bytes bytes;
    const char* words;
  };
  const Case cases[] = {
      {"text", Bytes{'h', 'e', 'l', 'l', 'o', '\n'}, "Not a JPEG file"},
      {"a BMP", MakeBmp(BmpFixture{}), "Not a JPEG file"},
      {"empty", Bytes{}, ""},
      {"only the start marker", Bytes(good.begin(), good.begin() + 2), ""},
  };
  ScratchDir dir;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Reading from memory and reading from disk must fail in the same way, so each case goes
    // through both.
    for (bool fromFile : {false, true}) {
      MessageLog log;
      int width = 0, height = 0;
      const Bytes rgb = fromFile ? ReadJpegFile(dir.Write("x.jpg", c.bytes), width, height, log.Callback())
                                 : ReadJpegBytes(c.bytes, width, height, log.Callback());
      EXPECT_TRUE(rgb.empty());
      EXPECT_EQ(width, 0);
      // This has to be an ASSERT: it proves the log is not empty before back() is used. The fatal
      // message is also expected to be the last one logged.
      ASSERT_EQ(log.Count(PictureMessageKind::FatalError), 1);
      const LoggedMessage& fatal = log.messages.back();
      EXPECT_EQ(fatal.caption, "JPEG Fatal Error");
      EXPECT_NE(fatal.text.find(c.words), std::string::npos) << fatal.text;
      EXPECT_FALSE(fatal.text.empty());
    }
  }
}

// A damaged file warns ("JPEG Error") once and still decodes.
TEST(ReadJpegFile, TruncatedFileWarnsOnceAndGoesOn) {
  Bytes samples(64 * 64 * 3);
  // Jumpy values (0, 138, 25, ...) compress badly, so the picture data makes up most of the file
  // and a cut at half its length falls well behind the headers.
  for (std::size_t i = 0; i < samples.size(); ++i) samples[i] = static_cast<std::uint8_t>((i * 7919) % 251);
  const Bytes good = EncodeJpeg(64, 64, 3, samples, 90);
  const Bytes cut(good.begin(), good.begin() + static_cast<std::ptrdiff_t>(good.size() / 2));
  MessageLog log;
  int width = 0, height = 0;
  const Bytes rgb = ReadJpegBytes(cut, width, height, log.Callback());
  EXPECT_EQ(width, 64);
  EXPECT_EQ(height, 64);
  // The picture keeps its full size although half of the data is gone; the size comes from the
  // header, which the cut left whole.
  EXPECT_EQ(rgb.size(), 64u * 64u * 3u);
  ASSERT_EQ(log.messages.size(), 1u) << log.messages[0].text;
  EXPECT_EQ(log.messages[0].kind, PictureMessageKind::Warning);
  EXPECT_EQ(log.messages[0].caption, "JPEG Error");
}

// A header that claims more than 100 million pixels is refused before decompression.
TEST(ReadJpegFile, RefusesPicturesBeyondTheLimits) {
  Bytes jpeg = EncodeJpeg(16, 16, 1, GreyRamp(16, 16));
  // Zero can stand for "not found" because a JPEG begins with FF D8, so the frame marker FF C0
  // can't be at index 0.
  std::size_t sof = 0;
  for (std::size_t i = 0; i + 1 < jpeg.size(); ++i)
    if (jpeg[i] == 0xFF && jpeg[i + 1] == 0xC0) {
      sof = i;
      break;
    }
  ASSERT_NE(sof, 0u);
  // Behind the two marker bytes come a two-byte length and one byte of sample precision, which
  // puts the height at offset 5 and the width at 7. The claimed 3,600,000,000 pixels are also more
  // than a signed 32-bit int holds, so a limit check done in int would go wrong here.
  Put16BigEndian(jpeg, sof + 5, 60000);  // height
  Put16BigEndian(jpeg, sof + 7, 60000);  // width
  MessageLog log;
  int width = 0, height = 0;
  EXPECT_TRUE(ReadJpegBytes(jpeg, width, height, log.Callback()).empty());
  ASSERT_EQ(log.messages.size(), 1u);
  EXPECT_EQ(log.messages[0].kind, PictureMessageKind::FatalError);
  EXPECT_EQ(log.messages[0].caption, "JPEG Fatal Error");
  EXPECT_NE(log.messages[0].text.find("60000 x 60000"), std::string::npos) << log.messages[0].text;
}

TEST(ReadJpegFile, AThrowingCallbackDoesNotEscapeTheLibrary) {
  int width = 0, height = 0;
  // The bytes below are no JPEG, so the reader has a fatal message to deliver and the callback
  // throws while the read is under way. The read must still return, empty; an exception that got
  // out would fail the test.
  const PictureMessageCallback throwing = [](PictureMessageKind, const char*, const char*) {
    throw std::runtime_error("from the front end");
  };
  EXPECT_TRUE(ReadJpegBytes(Bytes{'n', 'o', 'p', 'e'}, width, height, throwing).empty());
}

// CDibFile's bitmap is ReadJpegFile's picture turned into BMP order: blue
// first, rows padded with zeros, bottom row first (an odd height's middle row
// stays in place).
TEST(CDibFile, LoadJpegGivesBmpOrder) {
  // An odd height has a middle row, an even one has none, and with a height of 1 the same row is
  // top, middle and bottom.
  for (int height : {5, 6, 1}) {
    SCOPED_TRACE(height);
    constexpr int kWidth = 5;  // rows of 15 bytes, padded to 16
    Bytes samples;
    for (int y = 0; y < height; ++y)
      for (int x = 0; x < kWidth; ++x) samples.insert(samples.end(), 3, static_cast<std::uint8_t>(40 * y));
    const Bytes jpeg = EncodeJpeg(kWidth, height, 3, samples);
    int width = 0, h = 0;
    // The reference is the decoded picture and not the source samples, so the loss is the same on
    // both sides and the bytes can be compared exactly.
    const Bytes rgb = ReadJpegBytes(jpeg, width, h);
    ASSERT_EQ(h, height);

    CDibFile dib;
    ASSERT_TRUE(dib.LoadJpegBytes(jpeg));
    const BITMAPINFOHEADER& header = dib.Header();
    EXPECT_EQ(header.biSize, 40u);
    EXPECT_EQ(header.biWidth, kWidth);
    EXPECT_EQ(header.biHeight, height);
    EXPECT_EQ(header.biPlanes, 1);
    EXPECT_EQ(header.biBitCount, 24);
    EXPECT_EQ(header.biCompression, 0u);
    EXPECT_EQ(header.biSizeImage, 16u * height);
    const auto pixels = dib.Pixels();
    ASSERT_EQ(pixels.size(), 16u * height);
    for (int row = 0; row < height; ++row) {
      // Bitmap rows count from the bottom: with height 5, row 0 is decoded row 4. In the
      // comparison below, 2 - c swaps red and blue.
      const int top = height - 1 - row;
      for (int x = 0; x < kWidth; ++x)
        for (int c = 0; c < 3; ++c)
          ASSERT_EQ(pixels[row * 16 + 3 * x + c], rgb[(top * kWidth + x) * 3 + (2 - c)]) << row << "," << x;
      EXPECT_EQ(pixels[row * 16 + 15], 0);
    }
    // Checked against the source samples as well, since the exact comparison above would not
    // notice if both results were upside down.
    ExpectNear(pixels[0], 40 * (height - 1), 6, "bottom row first");
  }
}

TEST(CDibFile, FailedLoadKeepsThePreviousBitmap) {
  CDibFile dib;
  ASSERT_TRUE(dib.LoadJpegBytes(EncodeJpeg(3, 2, 1, GreyRamp(3, 2))));
  // A copy, so that it can't change along with the bitmap during the failed loads.
  const Bytes before(dib.Pixels().begin(), dib.Pixels().end());
  MessageLog log;
  EXPECT_FALSE(dib.LoadJpegBytes(Bytes{'n', 'o', 't', ' ', 'j', 'p', 'e', 'g'}, log.Callback()));
  EXPECT_EQ(log.Count(PictureMessageKind::FatalError), 1);
  EXPECT_EQ(Bytes(dib.Pixels().begin(), dib.Pixels().end()), before);
  EXPECT_EQ(dib.Header().biWidth, 3);
  ScratchDir dir;
  EXPECT_FALSE(dib.LoadJpeg(dir.Path("absent.jpeg")));
  EXPECT_EQ(dib.Header().biWidth, 3);
}

// The desktop program's road for JPEG files: WriteBmp, then ReadBmpFile.
TEST(CDibFile, WriteBmpIsReadBackAsTheSamePicture) {
  ScratchDir dir;
  CDibFile dib;
  ASSERT_TRUE(dib.LoadJpegBytes(EncodeJpeg(7, 3, 3, Solid(7, 3, {10, 120, 240}))));
  const auto path = dir.Path("QRTEMP.BMP");
  ASSERT_TRUE(dib.WriteBmp(path));
  // 54 is the 14-byte file header plus the 40-byte info header. Here a row of 7 pixels takes 21
  // bytes, padded to 24, so three rows give 72 and the file has 126 bytes.
  EXPECT_EQ(std::filesystem::file_size(path), 54u + dib.Header().biSizeImage);
  DibImage viaFile, direct;
  int bitCount = 0;
  ASSERT_EQ(ReadBmpFile(path, viaFile, bitCount), BmpReadStatus::BmpOk);
  ASSERT_TRUE(dib.CopyToDibImage(direct));
  EXPECT_EQ(viaFile.block, direct.block);
  ExpectNear(direct.Pixels()[0], 240, 4, "blue first");
  ExpectNear(direct.Pixels()[2], 10, 4, "red third");

  // Without a loaded bitmap there is nothing to write or copy: both calls must say so, and the
  // target image must keep its own picture.
  const CDibFile empty;
  EXPECT_FALSE(empty.WriteBmp(dir.Path("empty.bmp")));
  DibImage untouched = MakePatternImage(1, 1);
  EXPECT_FALSE(empty.CopyToDibImage(untouched));
  EXPECT_EQ(untouched.Width(), 1);
}

}  // namespace
