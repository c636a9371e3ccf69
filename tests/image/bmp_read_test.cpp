// SPDX-License-Identifier: Apache-2.0
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "image/bmp_file.h"
#include "support/fixtures.h"

using namespace qr2d::engine;

namespace {

// Checks the BMP reader against files built in memory from a BmpFixture. A test fills in the
// fixture, MakeBmp turns it into bytes, some tests then patch or cut those bytes, and the decoded
// DibImage is compared with pixels worked out from the same fixture. Whatever the depth of the
// file, the image must come out as 24-bit behind a 40-byte header, while bitCount reports the
// depth the file had. ExpectPaletteExpanded makes its indices again with IndexRows, so it fits
// only pictures filled by that function. Refused files must leave both outputs untouched.
Bytes GreyRampTable(std::size_t entries) {
  Bytes table(4 * entries);
  // The three colours of an entry always differ, because each is v with other bits flipped (255 -
  // v equals v ^ 0xFF), so swapped channels show: entry 1 is 1, 84, 254.
  for (std::size_t v = 0; v < entries; ++v) {
    table[4 * v] = static_cast<std::uint8_t>(v);            // blue
    table[4 * v + 1] = static_cast<std::uint8_t>(v ^ 0x55);  // green
    table[4 * v + 2] = static_cast<std::uint8_t>(255 - v);   // red
    // The fourth byte is not part of the colour; a value other than zero shows up if it slips into
    // a pixel.
    table[4 * v + 3] = 0x99;
  }
  return table;
}

// Indices 8-bit rows of width w with padding bytes 0xFF (never an index here).
Bytes IndexRows(int width, int height) {
  // Rounds the row up to a multiple of four bytes: width 7 gives 8, width 32 stays 32.
  const std::size_t stride = (static_cast<std::size_t>(width) + 3) / 4 * 4;
  Bytes rows(stride * height, 0xFF);
  for (int y = 0; y < height; ++y)
    for (int x = 0; x < width; ++x) rows[y * stride + x] = static_cast<std::uint8_t>((x * 3 + y * 5) % 200);
  return rows;
}

// Sets the size and pixels and relies on the defaults of BmpFixture for the other fields, the
// depth among them.
BmpFixture Fixture24(int width, int height) {
  BmpFixture s;
  s.width = width;
  s.height = height;
  s.pixels = Make24BitRows(width, height);
  return s;
}

BmpFixture Fixture8(int width, int height, std::size_t tableEntries) {
  BmpFixture s;
  s.width = width;
  s.height = height;
  s.bitCount = 8;
  s.colourTable = GreyRampTable(tableEntries);
  // A count of 0 stands for the full table of the depth, so only shorter tables state theirs: 16
  // entries give 16, 256 give 0.
  s.clrUsed = tableEntries == 256 ? 0 : static_cast<std::uint32_t>(tableEntries);
  s.pixels = IndexRows(width, height);
  return s;
}

// Compares the image with the pattern of PixelByte. A failed ASSERT leaves this helper alone; the
// calling test goes on with its next line.
void ExpectPattern(const DibImage& image, int width, int height) {
  ASSERT_EQ(image.Width(), width);
  ASSERT_EQ(image.Height(), height);
  EXPECT_EQ(image.BitCount(), 24);
  // Rows in memory carry no padding, so a 5 x 3 image is 40 + 45 = 85 bytes. The size is settled
  // before the loop reads pixels from the block.
  ASSERT_EQ(image.block.size(), 40u + 3u * width * height);
  for (int y = 0; y < height; ++y)
    for (int x = 0; x < width; ++x)
      ASSERT_EQ(DibPixel(image, x, y), (Bytes{PixelByte(x, y, 0), PixelByte(x, y, 1), PixelByte(x, y, 2)}))
          << x << "," << y;
}

// Looks up each index in the table the file was built with, so the table passed here must be the
// one from the fixture.
void ExpectPaletteExpanded(const DibImage& image, int width, int height, const Bytes& table) {
  ASSERT_EQ(image.Width(), width);
  ASSERT_EQ(image.Height(), height);
  const Bytes indices = IndexRows(width, height);
  const std::size_t stride = (static_cast<std::size_t>(width) + 3) / 4 * 4;
  for (int y = 0; y < height; ++y)
    for (int x = 0; x < width; ++x) {
      const std::size_t v = indices[y * stride + x];
      // An index with no entry must read as black. With 16 entries the table holds 64 bytes, so
      // index 17 (byte 68) is past it and index 15 (byte 60) is not.
      const Bytes expected = 4 * v < table.size() ? Bytes{table[4 * v], table[4 * v + 1], table[4 * v + 2]}
                                                  : Bytes{0, 0, 0};
      ASSERT_EQ(DibPixel(image, x, y), expected) << x << "," << y;
    }
}

// The header of every DibImage read is the plain 40-byte one, whatever the file had.
void ExpectPlainHeader(const DibImage& image) {
  // The block is a plain byte array, so the fields are copied out rather than read through a cast
  // pointer; the compared values assume a little-endian machine.
  std::uint32_t size, clrUsed;
  std::memcpy(&size, image.block.data(), 4);
  std::memcpy(&clrUsed, image.block.data() + 32, 4);
  EXPECT_EQ(size, 40u);
  EXPECT_EQ(clrUsed, 0u);
  EXPECT_EQ(image.block[16], 0);  // biCompression
}

TEST(ReadBmpFile, TwentyFourBitRowsLoseTheirPadding) {
  ScratchDir dir;
  // Widths 1, 2 and 3 need 1, 2 and 3 bytes of padding (rows of 3, 6 and 9 bytes grow to 4, 8 and
  // 12), so together with 32 each possible padding is met.
  for (int width : {30, 32, 1, 2, 3}) {  // 30: rows of 92 in the file, 90 in memory; 32: no padding
    SCOPED_TRACE(width);
    const auto path = dir.Write("p.bmp", MakeBmp(Fixture24(width, 3)));
    DibImage image;
    int bitCount = 0;
    ASSERT_EQ(ReadBmpFile(path, image, bitCount), BmpReadStatus::BmpOk);
    EXPECT_EQ(bitCount, 24);
    ExpectPattern(image, width, 3);
    ExpectPlainHeader(image);
  }
}

TEST(ReadBmpFile, EightBitIndicesGoThroughTheColourTable) {
  ScratchDir dir;
  // Width 7 leaves one padding byte a row. The table is full, so a reader that took the 0xFF there
  // for an index would find a valid entry and show a wrong colour instead of failing.
  const BmpFixture shape = Fixture8(7, 4, 256);
  const auto path = dir.Write("p.bmp", MakeBmp(shape));
  DibImage image;
  int bitCount = 0;
  ASSERT_EQ(ReadBmpFile(path, image, bitCount), BmpReadStatus::BmpOk);
  EXPECT_EQ(bitCount, 8);
  EXPECT_EQ(image.BitCount(), 24);
  ExpectPaletteExpanded(image, 7, 4, shape.colourTable);
  ExpectPlainHeader(image);
}

// Files from ordinary image editors: longer info headers, short colour
// tables, pixels placed where the pixel offset says.
TEST(ReadBmpFile, HonoursHeaderLengthTableLengthAndPixelOffset) {
  struct Case {
    const char* what;
    BmpFixture shape;
    std::uint32_t offsetField = 0;  // written over the file's pixel offset when not 0
  };
  std::vector<Case> cases;
  {
    BmpFixture s = Fixture24(5, 3);
    s.infoSize = 124;  // V5
    cases.push_back({"24-bit with V5 header", s});
  }
  {
    BmpFixture s = Fixture24(5, 3);
    s.infoSize = 108;  // V4
    // The pixels start at 132, ten bytes after the headers end at 122; a reader that ignored the
    // offset would begin in the gap.
    s.pixelOffset = 14 + 108 + 10;  // a gap before the pixels
    cases.push_back({"24-bit with V4 header and a gap", s});
  }
  {
    BmpFixture s = Fixture8(6, 2, 256);
    s.infoSize = 124;
    cases.push_back({"8-bit with V5 header", s});
  }
  {
    BmpFixture s = Fixture8(6, 2, 200);  // indices reach 199 only
    cases.push_back({"8-bit with 200 colours", s});
  }
  {
    // The indices are x * 3 + y * 5, so in this 6 x 2 picture 17 and 20, the last two pixels of
    // row 1, lie past the 16 entries.
    BmpFixture s = Fixture8(6, 2, 16);  // indices past the table come out black
    s.infoSize = 124;
    cases.push_back({"8-bit V5 with 16 colours", s});
  }
  {
    BmpFixture s = Fixture8(6, 2, 16);
    // The table itself ends at 54 + 64 = 118 but the pixels start at 1078, so their place has to
    // come from the offset and not from the table length.
    s.pixelOffset = 14 + 40 + 1024;  // room left for a full table
    cases.push_back({"8-bit short table, pixels after a full table's room", s});
  }
  {
    // An offset inside the headers: the pixels are taken to follow them.
    cases.push_back({"24-bit pixel offset inside the headers", Fixture24(5, 3), 7});
  }
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Bytes file = MakeBmp(c.shape);
    // The field is patched in the finished file, so the pixels stay right behind the headers and
    // only the stated offset is wrong.
    if (c.offsetField != 0) Put32(file, 10, c.offsetField);
    DibImage image;
    int bitCount = 0;
    ASSERT_EQ(ReadBmpBytes(file, image, bitCount), BmpReadStatus::BmpOk);
    EXPECT_EQ(bitCount, c.shape.bitCount);
    if (c.shape.bitCount == 24)
      ExpectPattern(image, c.shape.width, c.shape.height);
    else
      ExpectPaletteExpanded(image, c.shape.width, c.shape.height, c.shape.colourTable);
    ExpectPlainHeader(image);
  }
}

BmpFixture WithDepth(std::uint16_t bits, int width, int height) {  // zero pixels, no colour table
  BmpFixture s;
  s.width = width;
  s.height = height;
  s.bitCount = bits;
  // The product leaves out row padding and the 8 spare bytes make up for it at the sizes used
  // here: 16 x 4 at 1 bit is 8 + 8 = 16 bytes, just four padded rows of 4. They also give a depth
  // of 0 some pixel bytes.
  s.pixels.assign(static_cast<std::size_t>(width) * bits * height / 8 + 8, 0);
  return s;
}

// Each row of a w-pixel picture at `bits` a pixel, padded to four bytes,
// from pixel values value(x, y) packed most significant first.
template <class Value>
Bytes PackedRows(int width, int height, int bits, Value value) {
  // Rounds the bits of a row up to whole 32-bit words: 13 pixels take 4 bytes at 1 bit and 8 bytes
  // at 4 bits.
  const std::size_t stride = (static_cast<std::size_t>(width) * bits + 31) / 32 * 4;
  Bytes rows(stride * height, 0);
  for (int y = 0; y < height; ++y)
    for (int x = 0; x < width; ++x) {
      const std::uint32_t v = value(x, y);
      if (bits >= 8) {
        // Whole-byte pixels are stored low byte first: 0x7F102030 becomes 30 20 10 7F.
        for (int b = 0; b < bits / 8; ++b) rows[y * stride + x * bits / 8 + b] = static_cast<std::uint8_t>(v >> (8 * b));
      } else {
        const int bit = x * bits;
        // The first pixel of a byte takes its highest bits: at 4 bits, x = 0 shifts by 4 and x = 1
        // by 0. Values are ORed into zeroed rows, so each must fit in `bits` bits or it would
        // spill into its neighbour.
        rows[y * stride + bit / 8] |= static_cast<std::uint8_t>(v << (8 - bits - bit % 8));
      }
    }
  return rows;
}

// A negative height is a top-down file: its first row is the picture's top,
// the last row of the bottom-up DibImage, at every depth.
TEST(ReadBmpFile, TopDownFilesReadUpright) {
  for (const std::uint16_t bits : {1, 8, 24, 32}) {
    SCOPED_TRACE(bits);
    BmpFixture up;
    up.width = 7;
    up.height = 5;
    up.bitCount = bits;
    // Only indexed depths have a table, of 2 entries at 1 bit and 256 at 8 bits.
    if (bits <= 8) up.colourTable = GreyRampTable(std::size_t{1} << bits);
    const std::size_t stride = (static_cast<std::size_t>(up.width) * bits + 31) / 32 * 4;
    // As 37 is odd, 256 bytes in succession are all different, and the largest picture here has 28
    // * 5 = 140, so a row in the wrong place cannot go unnoticed for want of a difference in the
    // file.
    for (std::size_t k = 0; k < stride * up.height; ++k) up.pixels.push_back(static_cast<std::uint8_t>(k * 37 + 11));
    BmpFixture down = up;
    down.height = -up.height;
    down.pixels.clear();
    // Copies whole strides, padding included, from the last row to the first, so both files
    // describe the same picture.
    for (int row = up.height - 1; row >= 0; --row)
      down.pixels.insert(down.pixels.end(), up.pixels.begin() + row * stride, up.pixels.begin() + (row + 1) * stride);
    DibImage fromUp, fromDown;
    int upBits = 0, downBits = 0;
    ASSERT_EQ(ReadBmpBytes(MakeBmp(up), fromUp, upBits), BmpReadStatus::BmpOk);
    ASSERT_EQ(ReadBmpBytes(MakeBmp(down), fromDown, downBits), BmpReadStatus::BmpOk);
    EXPECT_EQ(fromDown.Height(), 5);
    // Comparing whole blocks covers the header too: the image from the top-down file must have the
    // same positive height as the other.
    EXPECT_EQ(fromDown.block, fromUp.block);
    EXPECT_EQ(downBits, bits);
  }
}

// 1- and 4-bit indices go through their colour tables (of 2 and 16 entries
// unless biClrUsed says fewer), row padding and the bits past the last
// pixel ignored.
TEST(ReadBmpFile, OneAndFourBitIndicesGoThroughTheColourTable) {
  for (const int bits : {1, 4}) {
    SCOPED_TRACE(bits);
    const int entries = 1 << bits;
    BmpFixture s;
    // 13 pixels fill 13 bits of a 4-byte row or 52 bits of an 8-byte one, so both depths have
    // unused bits in the last byte used and whole padding bytes after it.
    s.width = 13;  // not a whole number of bytes a row
    s.height = 3;
    s.bitCount = static_cast<std::uint16_t>(bits);
    s.colourTable = GreyRampTable(entries);
    // Each row starts three entries further on, so rows differ, and at 4 bits row 0 reaches entry
    // 12 and row 1 entry 15, which brings all sixteen into use.
    const auto index = [entries](int x, int y) { return static_cast<std::uint32_t>((x + 3 * y) % entries); };
    s.pixels = PackedRows(s.width, s.height, bits, index);
    DibImage image;
    int bitCount = 0;
    ASSERT_EQ(ReadBmpBytes(MakeBmp(s), image, bitCount), BmpReadStatus::BmpOk);
    EXPECT_EQ(bitCount, bits);
    ExpectPlainHeader(image);
    for (int y = 0; y < s.height; ++y)
      for (int x = 0; x < s.width; ++x) {
        const std::size_t v = index(x, y);
        ASSERT_EQ(DibPixel(image, x, y), (Bytes{s.colourTable[4 * v], s.colourTable[4 * v + 1], s.colourTable[4 * v + 2]}))
            << x << "," << y;
      }
  }
}

// 16- and 32-bit pixels: the default masks of uncompressed files (5-5-5,
// 8-8-8), masks after a 40-byte header or inside a V5 header, each channel
// scaled to eight bits, and an alpha channel put on white.
TEST(ReadBmpFile, SixteenAndThirtyTwoBitPixelsThroughTheirMasks) {
  struct Case {
    const char* what;
    std::uint16_t bits;
    std::uint32_t compression;
    std::uint32_t infoSize;
    Bytes masks;  // after a 40-byte header, or the start of a longer one's extra
    std::uint32_t pixel;
    Bytes expected;  // blue, green, red
  };
  // Lays out 32-bit words low byte first, as the file stores its masks.
  const auto le = [](std::initializer_list<std::uint32_t> words) {
    Bytes b;
    for (const std::uint32_t w : words)
      for (int k = 0; k < 4; ++k) b.push_back(static_cast<std::uint8_t>(w >> (8 * k)));
    return b;
  };
  // Channels are scaled by 255 over their largest value and rounded. In the first case red is 31
  // of 31, giving 255, green is 16 of 31, giving 131.6 and so 132, and blue is 1 of 31, giving 8.
  // In the second, six-bit green is 63 of 63. The half transparent black has alpha 128, so white
  // shows through at 255 - 128 = 127.
  const Case cases[] = {
      {"16-bit 5-5-5", 16, 0, 40, {}, 0x7C00 | 0x0200 | 0x0001, {8, 132, 255}},
      {"16-bit 5-6-5 masks", 16, 3, 40, le({0xF800, 0x07E0, 0x001F}), 0x0000 | 0x07E0 | 0x0010, {132, 255, 0}},
      {"32-bit uncompressed, fourth byte ignored", 32, 0, 40, {}, 0x7F102030, {0x30, 0x20, 0x10}},
      {"32-bit masks in a V5 header", 32, 3, 124, le({0x000000FF, 0x0000FF00, 0x00FF0000, 0}), 0x00112233,
       {0x11, 0x22, 0x33}},
      {"32-bit alpha bit fields, half transparent black", 32, 6, 40,
       le({0x00FF0000, 0x0000FF00, 0x000000FF, 0xFF000000}), 0x80000000, {127, 127, 127}},
      {"32-bit V5 alpha, opaque", 32, 3, 124, le({0x00FF0000, 0x0000FF00, 0x000000FF, 0xFF000000}), 0xFF405060,
       {0x60, 0x50, 0x40}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    BmpFixture s;
    s.width = 3;
    s.height = 2;
    s.bitCount = c.bits;
    s.compression = c.compression;
    s.infoSize = c.infoSize;
    // The table slot of the fixture lies between header and pixels, which is where masks go after
    // a 40-byte header.
    s.colourTable = c.masks;
    s.pixels = PackedRows(s.width, s.height, c.bits, [&c](int, int) { return c.pixel; });
    Bytes file = MakeBmp(s);
    if (c.infoSize > 40) {  // the masks belong inside the header: move them there
      // The extra part of a longer header begins at 14 + 40 = 54, and the masks come first in it.
      std::copy(c.masks.begin(), c.masks.end(), file.begin() + 54);
      // With a header of 124 bytes the masks still stand after it, at 138. Removing those 16 bytes
      // moves the pixels up to 138, and the offset field is rewritten to agree.
      file.erase(file.begin() + 14 + c.infoSize, file.begin() + 14 + c.infoSize + c.masks.size());
      Put32(file, 10, 14 + c.infoSize);
    }
    DibImage image;
    int bitCount = 0;
    ASSERT_EQ(ReadBmpBytes(file, image, bitCount), BmpReadStatus::BmpOk);
    EXPECT_EQ(bitCount, c.bits);
    ExpectPlainHeader(image);
    for (int y = 0; y < 2; ++y)
      for (int x = 0; x < 3; ++x) ASSERT_EQ(DibPixel(image, x, y), c.expected) << x << "," << y;
  }
}

// Works on its own copy, so the caller's file stays whole. The length must not exceed the file's,
// or resize would append zeros instead of cutting.
Bytes Truncated(Bytes file, std::size_t length) {
  file.resize(length);
  return file;
}

// Every status a file can earn, with the image left as it was.
TEST(ReadBmpFile, RefusesWhatItCannotRead) {
  struct Case {
    const char* what;
    Bytes file;
    BmpReadStatus expected;
  };
  const Bytes good24 = MakeBmp(Fixture24(5, 3));
  const Bytes good8 = MakeBmp(Fixture8(5, 3, 256));
  BmpFixture topDown = Fixture24(5, 3);
  topDown.height = -3;
  BmpFixture empty = Fixture24(0, 0);
  BmpFixture tooWide = Fixture24(1, 1);
  // The width is changed after the pixels were made for 1 x 1, so the file is also far too short;
  // the expected status shows that the size is judged before the data.
  tooWide.width = 65536;
  BmpFixture tooMany = Fixture24(1, 1);
  // Each side is below 65536, so this size can be refused only for its product.
  tooMany.width = 20000;
  tooMany.height = 5001;  // 100.02 million pixels
  BmpFixture bothNegative = Fixture24(1, 1);
  bothNegative.width = -4;
  bothNegative.height = -4;
  BmpFixture rle8 = Fixture8(4, 2, 256);
  rle8.compression = 1;
  BmpFixture rle4 = WithDepth(4, 16, 4);
  rle4.compression = 2;
  BmpFixture brokenMask = WithDepth(32, 4, 2);
  brokenMask.compression = 3;
  // Read low byte first, the first mask is 0x00F0F000: two runs of four bits with a gap of four
  // between them.
  brokenMask.colourTable = {0x00, 0xF0, 0xF0, 0x00, 0x00, 0xFF, 0x00, 0x00, 0xFF, 0x00, 0x00, 0x00};
  BmpFixture bitFields = Fixture24(4, 2);
  bitFields.compression = 3;
  BmpFixture os2 = Fixture24(8, 2);  // long enough for a 40-byte header
  os2.infoSize = 12;
  BmpFixture hugeInfo = Fixture8(4, 2, 256);
  Bytes hugeInfoFile = MakeBmp(hugeInfo);
  // In 32-bit arithmetic 14 + 0xFFFFFF00 + 1024 wraps round to 782, which would seem to lie inside
  // this file of 1086 bytes, so the sum has to be made in a wider type or checked.
  Put32(hugeInfoFile, 14, 0xFFFFFF00u);  // colour table far past the end

  // The cuts are counted from 54, where the headers end. The 1-bit and 4-bit files stop within the
  // 8 and 64 bytes their colour tables would take; the 16-bit and 32-bit ones keep 100 of 128 and
  // 200 of 256 pixel bytes. The top-down file loses 16 bytes, one padded row of five pixels.
  const Case cases[] = {
      {"empty file", {}, BmpReadStatus::BmpHeaderReadFailed},
      {"10 bytes", Truncated(good24, 10), BmpReadStatus::BmpHeaderReadFailed},
      {"file header and half an info header", Truncated(good24, 34), BmpReadStatus::BmpHeaderReadFailed},
      {"not a bitmap", Bytes{'P', 'K', 3, 4, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0}, BmpReadStatus::BmpNotBitmap},
      {"JPEG bytes", Bytes{0xFF, 0xD8, 0xFF, 0xE0, 0, 16, 'J', 'F', 'I', 'F', 0, 1, 1, 0, 0, 1},
       BmpReadStatus::BmpNotBitmap},
      {"top-down, a row short", Truncated(MakeBmp(topDown), MakeBmp(topDown).size() - 16), BmpReadStatus::BmpDataReadFailed},
      {"0 x 0", MakeBmp(empty), BmpReadStatus::BmpBadSize},
      {"width above 65535", MakeBmp(tooWide), BmpReadStatus::BmpBadSize},
      {"above 100 megapixels", MakeBmp(tooMany), BmpReadStatus::BmpBadSize},
      {"negative width and height", MakeBmp(bothNegative), BmpReadStatus::BmpBadSize},
      {"zero bit count", MakeBmp(WithDepth(0, 4, 4)), BmpReadStatus::BmpBadSize},
      {"2-bit", MakeBmp(WithDepth(2, 16, 4)), BmpReadStatus::BmpUnsupportedDepth},
      {"64-bit", MakeBmp(WithDepth(64, 16, 4)), BmpReadStatus::BmpUnsupportedDepth},
      {"RLE-compressed 4-bit", MakeBmp(rle4), BmpReadStatus::BmpUnsupportedDepth},
      {"32-bit, a mask not one run of bits", MakeBmp(brokenMask), BmpReadStatus::BmpUnsupportedDepth},
      {"16-bit, masks cut short", Truncated(MakeBmp(WithDepth(16, 2, 2)), 60), BmpReadStatus::BmpDataReadFailed},
      {"1-bit truncated", Truncated(MakeBmp(WithDepth(1, 16, 4)), 54 + 4), BmpReadStatus::BmpDataReadFailed},
      {"4-bit truncated", Truncated(MakeBmp(WithDepth(4, 16, 4)), 54 + 20), BmpReadStatus::BmpDataReadFailed},
      {"16-bit truncated", Truncated(MakeBmp(WithDepth(16, 16, 4)), 54 + 100), BmpReadStatus::BmpDataReadFailed},
      {"32-bit truncated", Truncated(MakeBmp(WithDepth(32, 16, 4)), 54 + 200), BmpReadStatus::BmpDataReadFailed},
      {"RLE-compressed 8-bit", MakeBmp(rle8), BmpReadStatus::BmpUnsupportedDepth},
      {"bit-field 24-bit", MakeBmp(bitFields), BmpReadStatus::BmpUnsupportedDepth},
      {"OS/2 header", MakeBmp(os2), BmpReadStatus::BmpUnsupportedDepth},
      {"24-bit missing one byte", Truncated(good24, good24.size() - 1), BmpReadStatus::BmpDataReadFailed},
      {"24-bit headers only", Truncated(good24, 54), BmpReadStatus::BmpDataReadFailed},
      {"8-bit colour table cut", Truncated(good8, 54 + 1000), BmpReadStatus::BmpDataReadFailed},
      {"8-bit pixels cut", Truncated(good8, good8.size() - 1), BmpReadStatus::BmpDataReadFailed},
      {"8-bit info header length past the end", hugeInfoFile, BmpReadStatus::BmpDataReadFailed},
  };
  ScratchDir dir;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    DibImage image = MakePatternImage(2, 2);
    const Bytes before = image.block;
    // 77 is not a BMP depth, so a refusal that still wrote to bitCount would show.
    int bitCount = 77;
    EXPECT_EQ(ReadBmpBytes(c.file, image, bitCount), c.expected);
    EXPECT_EQ(image.block, before);
    EXPECT_EQ(bitCount, 77);
    // The file reader gives the same verdict, whatever the name.
    EXPECT_EQ(ReadBmpFile(dir.Write("case.jpg", c.file), image, bitCount), c.expected);
    EXPECT_EQ(image.block, before);
  }
}

TEST(ReadBmpFile, MissingFilesAndFoldersCannotBeOpened) {
  ScratchDir dir;
  // On Linux a folder can be opened for reading and fails only at the first read, yet it must be
  // reported as not opened.
  std::filesystem::create_directory(dir.Path("folder.bmp"));
  for (const char* name : {"absent.bmp", "folder.bmp"}) {
    DibImage image;
    int bitCount = 0;
    EXPECT_EQ(ReadBmpFile(dir.Path(name), image, bitCount), BmpReadStatus::BmpOpenFailed) << name;
    EXPECT_TRUE(image.Empty());
  }
}

TEST(BmpReadStatusText, PlainWords) {
  const std::pair<BmpReadStatus, std::string> cases[] = {
      {BmpReadStatus::BmpOk, ""},
      {BmpReadStatus::BmpOpenFailed, "The file cannot be opened"},
      {BmpReadStatus::BmpHeaderReadFailed, "The picture file is cut short"},
      {BmpReadStatus::BmpNotBitmap, "This file is not a picture (or is damaged)"},
      {BmpReadStatus::BmpBadSize, "The picture file is damaged: its size is not valid"},
      {BmpReadStatus::BmpDataReadFailed, "The picture file ends before its last pixels"},
      {BmpReadStatus::BmpUnsupportedDepth, "This kind of BMP picture is not supported"},
      {BmpReadStatus::BmpNoMemory, "There is not enough memory for this picture"},
  };
  // The wording is compared exactly, so a change of text needs the same change in this table.
  for (const auto& [status, text] : cases) EXPECT_EQ(BmpReadStatusText(status), text);
}

}  // namespace
