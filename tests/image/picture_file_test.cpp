#include <gtest/gtest.h>

#include <string>

#include <png.h>

#include "image/jpeg_file.h"
#include "image/picture_file.h"
#include "support/fixtures.h"
#include "support/message_log.h"

namespace {

Bytes SmallJpeg() {
  Bytes grey(8 * 4);
  for (std::size_t i = 0; i < grey.size(); ++i) grey[i] = static_cast<std::uint8_t>(i * 8);
  return EncodeJpeg(8, 4, 1, grey);
}

Bytes SmallPng() {
  PngSpec shape;
  shape.width = 3;
  shape.height = 2;
  shape.colourType = PNG_COLOR_TYPE_GRAY;
  shape.rows = {0, 128, 255, 10, 20, 30};
  return EncodePng(shape);
}

Bytes SmallBmp() {
  BmpSpec shape;
  shape.width = 3;
  shape.height = 2;
  shape.pixels = Make24BitRows(3, 2);
  return MakeBmp(shape);
}

// The reader is chosen by the first bytes for PNG, else by the ".bmp" ending.
TEST(ReadPictureFile, ChoosesTheReaderByContentForPngAndByNameOtherwise) {
  struct Case {
    const char* name;
    Bytes bytes;
    PictureFormat format;
    PictureReadStatus status;
  };
  const Case cases[] = {
      {"picture.bmp", SmallBmp(), PictureFormat::Bmp, PictureReadStatus::PictureOk},
      {"PICTURE.BMP", SmallBmp(), PictureFormat::Bmp, PictureReadStatus::PictureOk},
      {"picture.Bmp", SmallBmp(), PictureFormat::Bmp, PictureReadStatus::PictureOk},
      {"photo.jpg", SmallJpeg(), PictureFormat::Jpeg, PictureReadStatus::PictureOk},
      {"photo.jpeg", SmallJpeg(), PictureFormat::Jpeg, PictureReadStatus::PictureOk},
      {"photo", SmallJpeg(), PictureFormat::Jpeg, PictureReadStatus::PictureOk},
      {"drawing.png", SmallPng(), PictureFormat::Png, PictureReadStatus::PictureOk},
      {"drawing.bmp", SmallPng(), PictureFormat::Png, PictureReadStatus::PictureOk},
      {"drawing.jpg", SmallPng(), PictureFormat::Png, PictureReadStatus::PictureOk},
      {"bitmap.jpg", SmallBmp(), PictureFormat::Jpeg, PictureReadStatus::JpegReadFailed},
      {"photo.bmp", SmallJpeg(), PictureFormat::Bmp, PictureReadStatus::BmpNotBitmap},
      {"a.bmp.txt", SmallBmp(), PictureFormat::Jpeg, PictureReadStatus::JpegReadFailed},
  };
  ScratchDir dir;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    DibImage image;
    MessageLog log;
    const PictureReadResult result = ReadPictureFile(dir.Write(c.name, c.bytes), image, log.Callback());
    EXPECT_EQ(result.format, c.format);
    EXPECT_EQ(result.status, c.status);
    EXPECT_EQ(result.Ok(), !image.Empty());
    if (result.Ok()) {
      EXPECT_EQ(image.BitCount(), 24);
    }
    if (c.status == PictureReadStatus::JpegReadFailed) {
      EXPECT_EQ(log.Count(PictureMessageKind::FatalError), 1);  // libjpeg's "Not a JPEG file"
    }
  }
}

TEST(ReadPictureFile, ReportsTheFilesOwnDepthAndKeepsThePictureOnFailure) {
  ScratchDir dir;
  BmpSpec eightBit;
  eightBit.width = 2;
  eightBit.height = 2;
  eightBit.bitCount = 8;
  eightBit.colourTable.assign(1024, 7);
  eightBit.pixels.assign(8, 1);
  DibImage image;
  PictureReadResult result = ReadPictureFile(dir.Write("p.bmp", MakeBmp(eightBit)), image);
  ASSERT_TRUE(result.Ok());
  EXPECT_EQ(result.bitCount, 8);
  EXPECT_EQ(ReadPictureFile(dir.Write("q.jpg", SmallJpeg()), image).bitCount, 24);
  EXPECT_EQ(ReadPictureFile(dir.Write("r.png", SmallPng()), image).bitCount, 8);

  const Bytes before = image.block;
  for (const char* name : {"absent.bmp", "absent.jpg", "absent.png"}) {
    SCOPED_TRACE(name);
    result = ReadPictureFile(dir.Path(name), image);
    EXPECT_FALSE(result.Ok());
    EXPECT_EQ(image.block, before);
  }
  EXPECT_EQ(ReadPictureFile(dir.Path("absent.bmp"), image).status, PictureReadStatus::BmpOpenFailed);
  EXPECT_EQ(ReadPictureFile(dir.Path("absent.png"), image).status, PictureReadStatus::JpegReadFailed);
}

// The JPEG road gives the picture the desktop program got through its
// temporary BMP file: the decoded pixels, blue first, bottom row first.
TEST(ReadPictureFile, JpegPictureMatchesTheDecodedRows) {
  ScratchDir dir;
  const Bytes jpeg = SmallJpeg();
  DibImage image;
  ASSERT_TRUE(ReadPictureFile(dir.Write("x.jpg", jpeg), image).Ok());
  int width = 0, height = 0;
  const Bytes rgb = ReadJpegBytes(jpeg, width, height);
  ASSERT_EQ(image.Width(), width);
  ASSERT_EQ(image.Height(), height);
  for (int y = 0; y < height; ++y)
    for (int x = 0; x < width; ++x) {
      const std::size_t top = (static_cast<std::size_t>(height - 1 - y) * width + x) * 3;
      EXPECT_EQ(DibPixel(image, x, y), (Bytes{rgb[top + 2], rgb[top + 1], rgb[top]}));
    }
}

TEST(ReadPictureBytes, ChoosesTheReaderByTheFirstBytes) {
  struct Case {
    const char* what;
    Bytes bytes;
    PictureFormat format;
    PictureReadStatus status;
  };
  const Case cases[] = {
      {"BMP", SmallBmp(), PictureFormat::Bmp, PictureReadStatus::PictureOk},
      {"JPEG", SmallJpeg(), PictureFormat::Jpeg, PictureReadStatus::PictureOk},
      {"PNG", SmallPng(), PictureFormat::Png, PictureReadStatus::PictureOk},
      {"cut BMP", Bytes{'B', 'M', 1, 2}, PictureFormat::Bmp, PictureReadStatus::BmpHeaderReadFailed},
      {"text", Bytes{'h', 'i'}, PictureFormat::Jpeg, PictureReadStatus::JpegReadFailed},
      {"nothing", Bytes{}, PictureFormat::Jpeg, PictureReadStatus::JpegReadFailed},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    DibImage image;
    const PictureReadResult result = ReadPictureBytes(c.bytes, image);
    EXPECT_EQ(result.format, c.format);
    EXPECT_EQ(result.status, c.status);
    EXPECT_EQ(result.Ok(), !image.Empty());
  }
}

TEST(PictureReadStatusText, TheDialogsWords) {
  const std::pair<PictureReadStatus, std::string> cases[] = {
      {PictureReadStatus::PictureOk, ""},
      {PictureReadStatus::BmpOpenFailed, " Can Not Open File"},
      {PictureReadStatus::BmpHeaderReadFailed, " Read File Failed !"},
      {PictureReadStatus::BmpNotBitmap, " Unknow File Format "},
      {PictureReadStatus::BmpBadSize, " Invalid Image data !"},
      {PictureReadStatus::BmpDataReadFailed, "Read File Failed"},
      {PictureReadStatus::BmpUnsupportedDepth, " No Support this Format Yet!"},
      {PictureReadStatus::BmpNoMemory, " Not Enough Memory !"},
      {PictureReadStatus::JpegReadFailed, "Unknow File Format"},
      {PictureReadStatus::PngReadFailed, "Unknow File Format"},
  };
  for (const auto& [status, text] : cases) EXPECT_EQ(PictureReadStatusText(status), text);
}

}  // namespace
