// SPDX-License-Identifier: Apache-2.0
#include <gtest/gtest.h>

#include <algorithm>

#include "image/bmp_file.h"
#include "support/fixtures.h"

using namespace qr2d::engine;

namespace {

// Checks the BMP writer by reading back what it produces, first byte by byte against the expected
// layout, then through ReadBmpFile. Images come from MakePatternImage, whose pixels match the rows
// of Make24BitRows, so the expected file content is built without the writer. The file and memory
// variants must give the same bytes. The last tests cover failure: paths that cannot be written,
// and images whose header disagrees with their block, which must leave the output bytes alone.
std::uint32_t Get32(const Bytes& b, std::size_t at) {
  // Bytes promote to int, which cannot hold 0x80 << 24, so the top byte is made unsigned before
  // its shift.
  return b[at] | b[at + 1] << 8 | b[at + 2] << 16 | static_cast<std::uint32_t>(b[at + 3]) << 24;
}

// File rows are padded to 4 bytes with zeros and the size fields say so.
TEST(WriteBmpFile, PadsRowsAndStatesTheSizes) {
  struct Case {
    int width, height;
    std::size_t rowLength;
  };
  // Three bytes a pixel rounded up to four: 90 becomes 92, 96 stays, 3 becomes 4 and 15 becomes
  // 16.
  const Case cases[] = {{30, 3, 92}, {32, 3, 96}, {1, 2, 4}, {5, 1, 16}};
  ScratchDir dir;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.width);
    const DibImage image = MakePatternImage(c.width, c.height);
    const auto path = dir.Path("out.bmp");
    ASSERT_TRUE(WriteBmpFile(path, image));
    const Bytes file = ReadWholeFile(path);
    ASSERT_EQ(file.size(), 54 + c.rowLength * c.height);
    EXPECT_EQ(file[0], 'B');
    EXPECT_EQ(file[1], 'M');
    EXPECT_EQ(Get32(file, 2), file.size());
    EXPECT_EQ(Get32(file, 10), 54u);
    EXPECT_EQ(Get32(file, 14), 40u);
    EXPECT_EQ(file[28], 24);
    EXPECT_EQ(Get32(file, 30), 0u);                         // uncompressed
    EXPECT_EQ(Get32(file, 34), c.rowLength * c.height);     // biSizeImage
    Bytes rows = Make24BitRows(c.width, c.height);
    // Clears the padding in the expected rows, for width 30 bytes 90 and 91 of each, as the writer
    // must put zeros there.
    for (std::size_t y = 0; y < static_cast<std::size_t>(c.height); ++y)
      for (std::size_t i = 3 * c.width; i < c.rowLength; ++i) rows[y * c.rowLength + i] = 0;
    EXPECT_TRUE(std::equal(file.begin() + 54, file.end(), rows.begin(), rows.end()));
    Bytes bytes;
    ASSERT_TRUE(WriteBmpBytes(image, bytes));
    EXPECT_EQ(bytes, file);
  }
}

TEST(WriteBmpFile, RoundTripsThroughTheReader) {
  ScratchDir dir;
  for (int width : {1, 2, 3, 4, 5, 30, 31, 32, 33}) {
    for (int height : {1, 2, 7}) {
      SCOPED_TRACE(testing::Message() << width << "x" << height);
      const DibImage image = MakePatternImage(width, height);
      const auto path = dir.Path("round.bmp");
      ASSERT_TRUE(WriteBmpFile(path, image));
      DibImage back;
      int bitCount = 0;
      ASSERT_EQ(ReadBmpFile(path, back, bitCount), BmpReadStatus::BmpOk);
      EXPECT_EQ(bitCount, 24);
      EXPECT_EQ(back.Width(), width);
      EXPECT_EQ(back.Height(), height);
      EXPECT_TRUE(std::equal(back.Pixels().begin(), back.Pixels().end(), image.Pixels().begin(), image.Pixels().end()));
    }
  }
}

TEST(WriteBmpFile, ReportsFilesItCannotCreateOrFill) {
  ScratchDir dir;
  const DibImage image = MakePatternImage(4, 4);
  EXPECT_FALSE(WriteBmpFile(dir.Path("no-such-folder") / "x.bmp", image));
  EXPECT_FALSE(WriteBmpFile(dir.Path(""), image));  // a folder
  // This Linux device opens normally and refuses the data. The file is only 102 bytes, so a writer
  // that buffers may learn of the error no sooner than when it flushes or closes.
  if (std::filesystem::exists("/dev/full")) {
    EXPECT_FALSE(WriteBmpFile("/dev/full", image));  // the disk is full
  }
}

// Images that are not whole 24-bit DibImages are refused, not read past their end.
TEST(WriteBmpFile, RefusesMalformedImages) {
  DibImage shortBlock = MakePatternImage(4, 4);
  shortBlock.block.pop_back();
  DibImage wrongDepth = MakePatternImage(4, 4);
  // Byte 14 is the low byte of the bit count.
  wrongDepth.block[14] = 8;
  DibImage negative = MakePatternImage(4, 4);
  Put32(negative.block, 8, static_cast<std::uint32_t>(-4));
  DibImage huge = MakePatternImage(1, 1);
  // 40000 x 40000 x 3 is 4.8 billion bytes, more than 32 bits hold, so a size worked out in 32
  // bits would come out wrong.
  Put32(huge.block, 4, 40000);  // claims far more pixels than it holds
  Put32(huge.block, 8, 40000);
  DibImage empty;
  ScratchDir dir;
  for (const DibImage* image : {&shortBlock, &wrongDepth, &negative, &huge, &empty}) {
    EXPECT_FALSE(WriteBmpFile(dir.Path("bad.bmp"), *image));
    Bytes out{1, 2, 3};
    EXPECT_FALSE(WriteBmpBytes(*image, out));
    EXPECT_EQ(out, (Bytes{1, 2, 3}));
  }
}

}  // namespace
