// SPDX-License-Identifier: Apache-2.0
#include <gtest/gtest.h>

#include <cerrno>
#include <string>

#include <png.h>

#include "image/jpeg_file.h"
#include "image/picture_file.h"
#include "support/fixtures.h"
#include "support/message_log.h"

using namespace qr2d::engine;

namespace {

// Checks how ReadPictureFile and ReadPictureBytes pick a reader, what they report, and the words
// made from a report. The helpers build one small valid file of each kind in memory; the tests
// store these under fitting and misleading names, or cut them, and compare format, status and
// depth. An image that starts empty must be filled exactly when the read succeeds, and one that
// already holds a picture must keep it through a failure.
Bytes SmallJpeg() {
  Bytes grey(8 * 4);
  // The 32 samples run from 0 to 31 * 8 = 248, so none wraps and all differ before encoding.
  for (std::size_t i = 0; i < grey.size(); ++i) grey[i] = static_cast<std::uint8_t>(i * 8);
  return EncodeJpeg(8, 4, 1, grey);
}

// One grey byte for each of the 3 x 2 pixels. The file's own depth therefore differs from the 24
// bits of the image it is read into, which the depth checks below make use of.
Bytes SmallPng() {
  PngFixture shape;
  shape.width = 3;
  shape.height = 2;
  shape.colourType = PNG_COLOR_TYPE_GRAY;
  shape.rows = {0, 128, 255, 10, 20, 30};
  return EncodePng(shape);
}

Bytes SmallBmp() {
  BmpFixture shape;
  shape.width = 3;
  shape.height = 2;
  shape.pixels = Make24BitRows(3, 2);
  return MakeBmp(shape);
}

// The reader is chosen by the first bytes for PNG and JPEG, then by the
// ".bmp" ending, then by the first bytes again; a file of no known kind
// reaches no reader.
TEST(ReadPictureFile, ChoosesTheReaderByContentForPngAndJpegAndByNameOtherwise) {
  // The name and the bytes are set apart so that they can contradict each other; the format is the
  // reader expected to be chosen, even where that reader then fails.
  struct Case {
    const char* name;
    Bytes bytes;
    PictureFormat format;
    PictureReadStatus status;
  };
  const Bytes jpeg = SmallJpeg();
  // PNG bytes named drawing.bmp go to the PNG reader, since content comes first. The 64 'x' bytes
  // match nothing, but the name broken.bmp still sends them to the BMP reader, which refuses them.
  // The same kind of content named notes.jpg stays unknown, because a .jpg ending counts for
  // nothing. The JPEG cut to 20 bytes is still recognised by its start and fails only in its
  // reader.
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
      {"bitmap.jpg", SmallBmp(), PictureFormat::Bmp, PictureReadStatus::PictureOk},
      {"photo.bmp", SmallJpeg(), PictureFormat::Jpeg, PictureReadStatus::PictureOk},
      {"broken.bmp", Bytes(64, 'x'), PictureFormat::Bmp, PictureReadStatus::BmpNotBitmap},
      {"a.bmp.txt", SmallBmp(), PictureFormat::Bmp, PictureReadStatus::PictureOk},
      {"cut.jpg", Bytes(jpeg.begin(), jpeg.begin() + 20), PictureFormat::Jpeg,
       PictureReadStatus::JpegReadFailed},
      {"notes.jpg", Bytes{'h', 'e', 'l', 'l', 'o'}, PictureFormat::Unknown, PictureReadStatus::PictureUnknownFormat},
      {"empty.png", Bytes{}, PictureFormat::Unknown, PictureReadStatus::PictureEmpty},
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
    // Whatever depth the file has, the image itself holds 24 bits per pixel.
    if (result.Ok()) {
      EXPECT_EQ(image.BitCount(), 24);
    }
    // Only a reader that ran has a message of its own.
    EXPECT_EQ(log.Count(PictureMessageKind::FatalError), c.status == PictureReadStatus::JpegReadFailed ? 1 : 0);
  }
}

TEST(ReadPictureFile, ReportsTheFilesOwnDepthAndKeepsThePictureOnFailure) {
  ScratchDir dir;
  BmpFixture eightBit;
  eightBit.width = 2;
  eightBit.height = 2;
  eightBit.bitCount = 8;
  // An 8-bit BMP carries 256 colours of 4 bytes, 1024 in all. Its rows of 2 pixels are padded to 4
  // bytes, which makes 8 bytes for the two rows.
  eightBit.colourTable.assign(1024, 7);
  eightBit.pixels.assign(8, 1);
  DibImage image;
  PictureReadResult result = ReadPictureFile(dir.Write("p.bmp", MakeBmp(eightBit)), image);
  ASSERT_TRUE(result.Ok());
  // The result tells the depth of the file, not of the image. The JPEG below counts as 24 although
  // it was encoded with a single grey component, while the grey PNG keeps its 8.
  EXPECT_EQ(result.bitCount, 8);
  EXPECT_EQ(ReadPictureFile(dir.Write("q.jpg", SmallJpeg()), image).bitCount, 24);
  EXPECT_EQ(ReadPictureFile(dir.Write("r.png", SmallPng()), image).bitCount, 8);

  // This is the picture from r.png, the last one read into the image; each of the failed reads
  // below must leave it as it is.
  const Bytes before = image.block;
  for (const char* name : {"absent.bmp", "absent.jpg", "absent.png"}) {
    SCOPED_TRACE(name);
    result = ReadPictureFile(dir.Path(name), image);
    EXPECT_FALSE(result.Ok());
    EXPECT_EQ(image.block, before);
  }
  // A missing file is reported the same way whatever its ending, and not as a failure of the BMP
  // reader.
  EXPECT_EQ(ReadPictureFile(dir.Path("absent.bmp"), image).status, PictureReadStatus::PictureNotFound);
  EXPECT_EQ(ReadPictureFile(dir.Path("absent.png"), image).status, PictureReadStatus::PictureNotFound);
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
      // Decoded rows run from the top and image rows from the bottom: in this 8 x 4 picture, y = 0
      // and x = 0 lead to byte 3 * 8 * 3 = 72. Both sides decode the same bytes, so no tolerance
      // is needed.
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
  // Without a name the first bytes decide alone. 'B', 'M' and FF D8 FF are enough to choose a
  // reader, so those cut files fail with that reader's own status, while the text reaches none and
  // stays unknown.
  const Case cases[] = {
      {"BMP", SmallBmp(), PictureFormat::Bmp, PictureReadStatus::PictureOk},
      {"JPEG", SmallJpeg(), PictureFormat::Jpeg, PictureReadStatus::PictureOk},
      {"PNG", SmallPng(), PictureFormat::Png, PictureReadStatus::PictureOk},
      {"cut BMP", Bytes{'B', 'M', 1, 2}, PictureFormat::Bmp, PictureReadStatus::BmpHeaderReadFailed},
      {"cut JPEG", Bytes{0xFF, 0xD8, 0xFF}, PictureFormat::Jpeg, PictureReadStatus::JpegReadFailed},
      {"text", Bytes{'h', 'i'}, PictureFormat::Unknown, PictureReadStatus::PictureUnknownFormat},
      {"nothing", Bytes{}, PictureFormat::Unknown, PictureReadStatus::PictureEmpty},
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

TEST(PictureReadStatusText, PlainWords) {
  // Two texts appear twice: a refused BMP reads like an unknown format, and a BMP that can't be
  // opened like an unreadable file. Callers who need the difference must look at the status. The
  // words for PictureEmpty are checked through PictureReadText at the end of the file.
  const std::pair<PictureReadStatus, std::string> cases[] = {
      {PictureReadStatus::PictureOk, ""},
      {PictureReadStatus::BmpOpenFailed, "The file cannot be opened"},
      {PictureReadStatus::BmpHeaderReadFailed, "The picture file is cut short"},
      {PictureReadStatus::BmpNotBitmap, "This file is not a picture (or is damaged)"},
      {PictureReadStatus::BmpBadSize, "The picture file is damaged: its size is not valid"},
      {PictureReadStatus::BmpDataReadFailed, "The picture file ends before its last pixels"},
      {PictureReadStatus::BmpUnsupportedDepth, "This kind of BMP picture is not supported"},
      {PictureReadStatus::BmpNoMemory, "There is not enough memory for this picture"},
      {PictureReadStatus::JpegReadFailed, "The JPEG picture is damaged and cannot be read"},
      {PictureReadStatus::PngReadFailed, "The PNG picture is damaged and cannot be read"},
      {PictureReadStatus::PictureUnknownFormat, "This file is not a picture (or is damaged)"},
      {PictureReadStatus::PictureNotFound, "There is no such file"},
      {PictureReadStatus::PictureIsFolder, "This is a folder, not a picture file"},
      {PictureReadStatus::PictureUnreadable, "The file cannot be opened"},
  };
  for (const auto& [status, text] : cases) EXPECT_EQ(PictureReadStatusText(status), text);
}

// The system's reason follows the words, after the path when there is one,
// unless the words already tell it.
TEST(PictureReadText, AddsTheSystemsReason) {
  ScratchDir dir;
  DibImage image;
  const PictureReadResult missing = ReadPictureFile(dir.Path("gone.png"), image);
  // The error number is kept in the result even though the text leaves it out; "No such file or
  // directory" would only repeat the words, and the path is dropped with it.
  EXPECT_EQ(missing.systemError, ENOENT);
  EXPECT_EQ(PictureReadText(missing), "There is no such file");
  EXPECT_EQ(PictureReadText(missing, "pictures/gone.png"), "There is no such file");
  // Filled in by hand, because taking away a real file's read permission would not stop a test run
  // as root from opening it.
  PictureReadResult denied;
  denied.status = PictureReadStatus::PictureUnreadable;
  denied.systemError = EACCES;
  EXPECT_EQ(PictureReadText(denied), "The file cannot be opened: Permission denied");
  EXPECT_EQ(PictureReadText(denied, "pictures/x.png"), "The file cannot be opened: pictures/x.png: Permission denied");
  const PictureReadResult folder = ReadPictureFile(dir.Path(""), image);
  EXPECT_EQ(folder.status, PictureReadStatus::PictureIsFolder);
  EXPECT_EQ(PictureReadText(folder), "This is a folder, not a picture file");
  // An empty input has a status of its own, apart from the unknown format, and no reason from the
  // system follows its words.
  const PictureReadResult empty = ReadPictureBytes({}, image);
  EXPECT_EQ(PictureReadText(empty), "The file is empty");
}

}  // namespace
