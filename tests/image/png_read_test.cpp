// SPDX-License-Identifier: Apache-2.0
#include <gtest/gtest.h>

#include <array>
#include <string>

#include <png.h>

#include "image/png_file.h"
#include "support/fixtures.h"
#include "support/message_log.h"

using namespace qr2d::engine;

namespace {

// The brace lists below rely on this field order. bitDepth counts bits per sample, not per pixel.
struct Variant {
  const char* name;
  int colourType;
  int bitDepth;
  bool interlaced = false;
  bool transparency = false;  // a tRNS chunk
};

// A palette pixel is stored as one index, so it counts as one channel although it stands for three
// colours.
int Channels(int colourType) {
  switch (colourType) {
    case PNG_COLOR_TYPE_GRAY_ALPHA: return 2;
    case PNG_COLOR_TYPE_RGB: return 3;
    case PNG_COLOR_TYPE_RGB_ALPHA: return 4;
    default: return 1;  // grey, palette
  }
}

// Four entries keep every index within two bits, the smallest palette depth tested.
constexpr int kPaletteEntries = 4;
// The cast wraps values above 255: entry 3 has 270 as its last sample, which becomes 14.
std::array<std::uint8_t, 3> PaletteColour(int i) {
  return {static_cast<std::uint8_t>(60 * i), static_cast<std::uint8_t>(255 - 30 * i), static_cast<std::uint8_t>(90 * i)};
}
// Gives 0, 215, 175, 135, so one entry is fully transparent and the others are partly so.
std::uint8_t PaletteAlpha(int i) { return static_cast<std::uint8_t>(i == 0 ? 0 : 255 - 40 * i); }

// A made-up 8-bit value for sample c of pixel (x, y), top-down.
int Truth(int x, int y, int c) { return (x * 37 + y * 91 + c * 53 + 17) % 256; }

// The sample as stored at the given depth, and its 8-bit meaning.
int Stored(int truth, int depth) {
  // Multiplying by 257 repeats the byte in both halves, 17 becoming 0x1111, so Meaning can divide
  // it back exactly.
  if (depth == 16) return truth * 257;
  if (depth == 8) return truth;
  // Shallow depths keep only the low bits, so the expected colour has to come from Meaning(stored)
  // and not from the truth value.
  return truth % (1 << depth);
}
int Meaning(int stored, int depth) {
  if (depth == 16) return stored / 257;
  // The highest stored value maps to 255. The division is exact for 1, 2, 4 and 8 bits; a 4-bit 5
  // gives 5 * 255 / 15 = 85.
  return stored * 255 / ((1 << depth) - 1);
}

// Adding 127 rounds to the nearest value. Alpha 255 returns the colour unchanged and alpha 0
// returns 255; colour 100 at alpha 128 gives 45312 / 255 = 177.
int OverWhite(int colour, int alpha) { return (colour * alpha + 255 * (255 - alpha) + 127) / 255; }

// The transparent grey value of the tRNS chunk (grey files).
constexpr int kTransparentGreyTruth = 17;

struct Fixture {
  PngFixture shape;
  DibImage expected;  // bottom-up blue-green-red, composited onto white
};

// Derives the encoder's input and the expected picture from the same stored samples, working out
// the colours here so that the reader is checked against independent arithmetic.
Fixture Make(const Variant& v, int width, int height) {
  Fixture f;
  f.shape.width = width;
  f.shape.height = height;
  f.shape.colourType = v.colourType;
  f.shape.bitDepth = v.bitDepth;
  f.shape.interlaced = v.interlaced;
  const int channels = Channels(v.colourType);
  const int bitsPerPixel = channels * v.bitDepth;
  // Rows are rounded up to whole bytes: 11 pixels of 2 bits are 22 bits, hence 3 bytes.
  const std::size_t rowBytes = (static_cast<std::size_t>(width) * bitsPerPixel + 7) / 8;
  // The zero fill matters, because samples narrower than a byte are ORed into place below.
  f.shape.rows.assign(rowBytes * height, 0);
  EXPECT_TRUE(CreateDibImage(f.expected, width, height));

  if (v.colourType == PNG_COLOR_TYPE_PALETTE) {
    for (int i = 0; i < kPaletteEntries; ++i) {
      const auto c = PaletteColour(i);
      f.shape.palette.insert(f.shape.palette.end(), c.begin(), c.end());
      if (v.transparency) f.shape.transparency.push_back(PaletteAlpha(i));
    }
  } else if (v.transparency) {
    // The transparent grey is given at the file's own depth as two bytes, high byte first, which
    // is how EncodePng reads it back.
    const int stored = Stored(kTransparentGreyTruth, v.bitDepth);
    f.shape.transparency = {static_cast<std::uint8_t>(stored >> 8), static_cast<std::uint8_t>(stored)};
  }

  for (int y = 0; y < height; ++y) {
    for (int x = 0; x < width; ++x) {
      // Alpha starts opaque, so kinds without any transparency pass through OverWhite unchanged.
      std::array<int, 4> rgba{0, 0, 0, 255};
      std::array<int, 4> stored{};
      for (int c = 0; c < channels; ++c) {
        stored[c] = v.colourType == PNG_COLOR_TYPE_PALETTE ? Truth(x, y, 0) % kPaletteEntries
                                                            : Stored(Truth(x, y, c), v.bitDepth);
        // Forces the transparent grey onto every third diagonal, so that the tRNS value is sure to
        // occur in the picture.
        if (v.colourType == PNG_COLOR_TYPE_GRAY && v.transparency && (x + y) % 3 == 0)
          stored[c] = Stored(kTransparentGreyTruth, v.bitDepth);
      }
      switch (v.colourType) {
        case PNG_COLOR_TYPE_GRAY:
        case PNG_COLOR_TYPE_GRAY_ALPHA:
          rgba = {Meaning(stored[0], v.bitDepth), Meaning(stored[0], v.bitDepth), Meaning(stored[0], v.bitDepth),
                  v.colourType == PNG_COLOR_TYPE_GRAY_ALPHA ? Meaning(stored[1], v.bitDepth) : 255};
          // Tests the stored value and not the position, since a pixel may also reach the
          // transparent grey through Truth alone.
          if (v.transparency && stored[0] == Stored(kTransparentGreyTruth, v.bitDepth)) rgba[3] = 0;
          break;
        case PNG_COLOR_TYPE_PALETTE: {
          const auto c = PaletteColour(stored[0]);
          rgba = {c[0], c[1], c[2], v.transparency ? PaletteAlpha(stored[0]) : 255};
          break;
        }
        default:
          // RGB fills three entries and keeps alpha 255, while RGBA overwrites the fourth with its
          // own alpha.
          for (int c = 0; c < channels; ++c) rgba[c] = Meaning(stored[c], v.bitDepth);
      }
      // Pack the stored samples, most significant bits first.
      for (int c = 0; c < channels; ++c) {
        const std::size_t bit = static_cast<std::size_t>(x * channels + c) * v.bitDepth;
        std::uint8_t* row = f.shape.rows.data() + rowBytes * y;
        if (v.bitDepth == 16) {
          row[bit / 8] = static_cast<std::uint8_t>(stored[c] >> 8);
          row[bit / 8 + 1] = static_cast<std::uint8_t>(stored[c]);
        } else {
          // For a 2-bit sample at x = 5, bit is 10, so it goes into byte 1 shifted left by 8 - 2 -
          // 2 = 4.
          row[bit / 8] |= static_cast<std::uint8_t>(stored[c] << (8 - v.bitDepth - bit % 8));
        }
      }
      // File rows run top-down and the DIB bottom-up, without row padding. In an 11 x 9 picture
      // the top left pixel lands at byte 8 * 11 * 3 = 264.
      std::uint8_t* out = f.expected.Pixels().data() + (static_cast<std::size_t>(height - 1 - y) * width + x) * 3;
      out[0] = static_cast<std::uint8_t>(OverWhite(rgba[2], rgba[3]));
      out[1] = static_cast<std::uint8_t>(OverWhite(rgba[1], rgba[3]));
      out[2] = static_cast<std::uint8_t>(OverWhite(rgba[0], rgba[3]));
    }
  }
  return f;
}

TEST(ReadPngFile, EveryKindOfPngBecomesBlueGreenRedOverWhite) {
  const Variant variants[] = {
      {"grey 1-bit", PNG_COLOR_TYPE_GRAY, 1},
      {"grey 4-bit", PNG_COLOR_TYPE_GRAY, 4},
      {"grey 8-bit", PNG_COLOR_TYPE_GRAY, 8},
      {"grey 16-bit", PNG_COLOR_TYPE_GRAY, 16},
      {"grey 8-bit with a transparent grey", PNG_COLOR_TYPE_GRAY, 8, false, true},
      {"grey+alpha 8-bit", PNG_COLOR_TYPE_GRAY_ALPHA, 8},
      {"grey+alpha 16-bit", PNG_COLOR_TYPE_GRAY_ALPHA, 16},
      {"palette 2-bit", PNG_COLOR_TYPE_PALETTE, 2},
      {"palette 8-bit with transparency", PNG_COLOR_TYPE_PALETTE, 8, false, true},
      {"RGB 8-bit", PNG_COLOR_TYPE_RGB, 8},
      {"RGB 16-bit", PNG_COLOR_TYPE_RGB, 16},
      {"RGBA 8-bit", PNG_COLOR_TYPE_RGB_ALPHA, 8},
      {"RGBA 16-bit", PNG_COLOR_TYPE_RGB_ALPHA, 16},
      {"RGB 8-bit interlaced", PNG_COLOR_TYPE_RGB, 8, true},
      {"grey+alpha 8-bit interlaced", PNG_COLOR_TYPE_GRAY_ALPHA, 8, true},
      {"RGBA 16-bit interlaced", PNG_COLOR_TYPE_RGB_ALPHA, 16, true},
      {"palette 4-bit with transparency, interlaced", PNG_COLOR_TYPE_PALETTE, 4, true, true},
      {"grey 2-bit interlaced", PNG_COLOR_TYPE_GRAY, 2, true},
  };
  ScratchDir dir;
  for (const Variant& v : variants) {
    SCOPED_TRACE(v.name);
    // Eleven pixels end in mid-byte at 1, 2 and 4 bits per pixel, and 11 x 9 is large enough for
    // all seven interlace passes to hold pixels.
    const Fixture f = Make(v, 11, 9);
    const Bytes png = EncodePng(f.shape);
    DibImage image;
    int bitCount = 0;
    ASSERT_TRUE(ReadPngBytes(png, image, bitCount));
    // bitCount describes the file, 64 for 16-bit RGBA, whereas the image itself is always 24-bit.
    EXPECT_EQ(bitCount, Channels(v.colourType) * v.bitDepth);
    ASSERT_EQ(image.Width(), 11);
    ASSERT_EQ(image.Height(), 9);
    EXPECT_EQ(image.BitCount(), 24);
    EXPECT_EQ(image.block, f.expected.block);

    DibImage fromFile;
    ASSERT_TRUE(ReadPngFile(dir.Write("p.png", png), fromFile, bitCount));
    EXPECT_EQ(fromFile.block, f.expected.block);
  }
}

// Finds the data of the IHDR chunk (right after the signature).
constexpr std::size_t kIhdrData = 8 + 8;

// Works on its own copy and renews the checksum, so a reader meets the new size and not a CRC
// error. IHDR data is 13 bytes long and starts with width and height.
Bytes WithSize(Bytes png, std::uint32_t width, std::uint32_t height) {
  Put32BigEndian(png, kIhdrData, width);
  Put32BigEndian(png, kIhdrData + 4, height);
  FixPngChunkCrc(png, kIhdrData, 13);
  return png;
}

TEST(ReadPngFile, DamagedOrOversizedFilesFailWithAMessage) {
  const Bytes good = EncodePng(Make({"rgb", PNG_COLOR_TYPE_RGB, 8}, 40, 40).shape);
  Bytes badCrc = good;
  badCrc[kIhdrData + 12] ^= 0x01;  // the interlace byte, CRC left as it was
  struct Case {
    const char* what;
    Bytes bytes;
    const char* words;  // part of the message, "" for any
  };
  // The two size cases each break one limit: 70000 x 10 is only 0.7 megapixels, and 20000 x 6000
  // is 120 megapixels with both sides below 65535.
  const Case cases[] = {
      {"cut in the pixels", Bytes(good.begin(), good.end() - 30), ""},
      {"cut in the header", Bytes(good.begin(), good.begin() + 20), "truncated"},
      {"signature only", Bytes(good.begin(), good.begin() + 8), "truncated"},
      {"header checksum wrong", badCrc, ""},
      {"width above 65535", WithSize(good, 70000, 10), ""},
      {"above 100 megapixels", WithSize(good, 20000, 6000), "20000 x 6000"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    MessageLog log;
    // The outputs start with recognisable contents, because a failed read must leave both the
    // image and bitCount as they were.
    DibImage image = MakePatternImage(2, 2);
    const Bytes before = image.block;
    int bitCount = 5;
    EXPECT_FALSE(ReadPngBytes(c.bytes, image, bitCount, log.Callback()));
    EXPECT_EQ(image.block, before);
    EXPECT_EQ(bitCount, 5);
    // This has to be an ASSERT: back() below must not run on an empty list.
    ASSERT_EQ(log.Count(PictureMessageKind::FatalError), 1);
    EXPECT_EQ(log.messages.back().caption, "PNG Fatal Error");
    // An empty words string is found at position 0, so those cases accept any text.
    EXPECT_NE(log.messages.back().text.find(c.words), std::string::npos) << log.messages.back().text;
  }
}

TEST(ReadPngFile, MissingFileFails) {
  ScratchDir dir;
  MessageLog log;
  DibImage image;
  int bitCount = 0;
  // Nothing was written to the fresh folder, so the file cannot exist. The failure must still be
  // reported, and only once.
  EXPECT_FALSE(ReadPngFile(dir.Path("absent.png"), image, bitCount, log.Callback()));
  EXPECT_EQ(log.Count(PictureMessageKind::FatalError), 1);
}

TEST(IsPngSignature, NeedsAllEightBytes) {
  const Bytes png = EncodePng(Make({"grey", PNG_COLOR_TYPE_GRAY, 8}, 1, 1).shape);
  EXPECT_TRUE(IsPngSignature(png));
  EXPECT_FALSE(IsPngSignature(Bytes(png.begin(), png.begin() + 7)));
  // Nine bytes are enough in length, so this one must be refused for its contents.
  EXPECT_FALSE(IsPngSignature(Bytes{'B', 'M', 0, 0, 0, 0, 0, 0, 0}));
}

}  // namespace
