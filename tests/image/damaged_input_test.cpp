// SPDX-License-Identifier: Apache-2.0
#include <gtest/gtest.h>

#include <cstdlib>
#include <random>

#include <png.h>

#include "image/picture_file.h"
#include "support/fixtures.h"

using namespace qr2d::engine;

namespace {

// Feeds randomly damaged picture files to ReadPictureBytes and checks that each read either gives
// a whole image or leaves it empty. GoodFiles supplies one small valid file for each of four
// kinds: 24-bit BMP, 8-bit BMP, JPEG and interlaced PNG with alpha. The test works on a fresh copy
// each round, so damage does not build up.
std::vector<Bytes> GoodFiles() {
  std::vector<Bytes> files;
  BmpFixture bmp24;
  bmp24.width = 7;
  bmp24.height = 5;
  bmp24.pixels = Make24BitRows(7, 5);
  files.push_back(MakeBmp(bmp24));
  BmpFixture bmp8;
  bmp8.width = 6;
  bmp8.height = 3;
  bmp8.bitCount = 8;
  // Four entries of four bytes make the 16-byte table, and index 2 lies within it; three rows of 6
  // pixels padded to 8 make 24.
  bmp8.clrUsed = 4;
  bmp8.colourTable.assign(16, 0x40);
  bmp8.pixels.assign(24, 2);
  files.push_back(MakeBmp(bmp8));
  Bytes samples(24 * 16 * 3);
  for (std::size_t i = 0; i < samples.size(); ++i) samples[i] = static_cast<std::uint8_t>(i * 31);
  files.push_back(EncodeJpeg(24, 16, 3, samples, 80));
  PngFixture png;
  png.width = 9;
  png.height = 9;
  png.colourType = PNG_COLOR_TYPE_RGB_ALPHA;
  png.interlaced = true;
  png.rows.assign(9 * 9 * 4, 0x80);
  files.push_back(EncodePng(png));
  return files;
}

// Flipped bytes and cut tails: every reader must fail cleanly or give a whole
// picture, never read or write out of bounds (the sanitizers watch).
TEST(DamagedPictures, NeverCrashAndNeverHalfSucceed) {
  // The fixed seed gives the same damage on each run, so a failure can be repeated.
  std::mt19937 random(20240611);
  const PictureMessageCallback quiet = [](PictureMessageKind, const char*, const char*) {};
  for (const Bytes& good : GoodFiles()) {
    for (int round = 0; round < 150; ++round) {
      Bytes damaged = good;
      const int flips = 1 + static_cast<int>(random() % 4);
      for (int i = 0; i < flips; ++i) damaged[random() % damaged.size()] = static_cast<std::uint8_t>(random());
      // The remainder is below the current size, so every third round loses at least one byte and
      // may lose them all.
      if (round % 3 == 0) damaged.resize(random() % damaged.size());
      DibImage image;
      const PictureReadResult result = ReadPictureBytes(damaged, image, quiet);
      if (result.Ok()) {
        ASSERT_GT(image.Width(), 0);
        ASSERT_GT(image.Height(), 0);
        ASSERT_EQ(image.block.size(), 40u + 3u * image.Width() * image.Height());
      } else {
        ASSERT_TRUE(image.Empty());
      }
    }
  }
}

}  // namespace
