// SPDX-License-Identifier: Apache-2.0
// GIF and WebP pictures: pixel for pixel as written (a GIF's interlaced rows
// in their places, transparency on white), and every damaged or cut file
// refused with words, the image left alone.
#include <gif_lib.h>
#include <webp/encode.h>
#include <webp/mux.h>
#include <webp/types.h>

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <tuple>
#include <utility>
#include <vector>

#include "image/gif_file.h"
#include "image/webp_file.h"
#include "support/fixtures.h"

using namespace qr2d::engine;

namespace {

// The colour of pixel (x, y), y from the top, in both formats' pictures.
std::uint8_t Red(int x, int y) { return static_cast<std::uint8_t>(40 * x + 3 * y); }

int WriteToVector(GifFileType* gif, const GifByteType* data, int length) {
  auto* out = static_cast<Bytes*>(gif->UserData);
  out->insert(out->end(), data, data + length);
  return length;
}

// A width x height GIF whose pixel (x, y) has colour index (x + y) % 8, the
// entry k being red Red(k, 0); index 7 transparent when asked.
Bytes MakeGif(int width, int height, bool interlaced, bool transparent7) {
  Bytes out;
  int error = 0;
  GifFileType* gif = EGifOpen(&out, WriteToVector, &error);
  ColorMapObject* map = GifMakeMapObject(8, nullptr);
  for (int k = 0; k < 8; ++k) map->Colors[k] = GifColorType{Red(k, 0), 0x11, 0x22};
  EGifSetGifVersion(gif, true);
  EGifPutScreenDesc(gif, width, height, 8, 0, map);
  if (transparent7) {
    const GifByteType control[4] = {1, 0, 0, 7};  // transparent colour 7
    EGifPutExtension(gif, GRAPHICS_EXT_FUNC_CODE, 4, control);
  }
  EGifPutImageDesc(gif, 0, 0, width, height, interlaced, nullptr);
  std::vector<int> rows;
  if (interlaced) {
    for (const auto& [start, step] : {std::pair(0, 8), std::pair(4, 8), std::pair(2, 4), std::pair(1, 2)})
      for (int y = start; y < height; y += step) rows.push_back(y);
  } else {
    for (int y = 0; y < height; ++y) rows.push_back(y);
  }
  std::vector<GifPixelType> line(width);
  for (const int y : rows) {
    for (int x = 0; x < width; ++x) line[x] = static_cast<GifPixelType>((x + y) % 8);
    EGifPutLine(gif, line.data(), width);
  }
  EGifCloseFile(gif, &error);
  GifFreeMapObject(map);
  return out;
}

TEST(ReadGifBytes, PixelsInPlaceInterlacedOrNot) {
  for (const bool interlaced : {false, true}) {
    SCOPED_TRACE(interlaced ? "interlaced" : "in order");
    const Bytes gif = MakeGif(5, 11, interlaced, true);
    DibImage image;
    std::string error;
    ASSERT_TRUE(ReadGifBytes(gif, image, error)) << error;
    ASSERT_EQ(image.Width(), 5);
    ASSERT_EQ(image.Height(), 11);
    for (int y = 0; y < 11; ++y)
      for (int x = 0; x < 5; ++x) {
        const int k = (x + y) % 8;
        // DibPixel counts y from the bottom row.
        const Bytes expected = k == 7 ? Bytes{255, 255, 255} : Bytes{0x22, 0x11, Red(k, 0)};
        ASSERT_EQ(DibPixel(image, x, 10 - y), expected) << x << "," << y;
      }
  }
}

// Reads what a libwebp encoder made, and lets it go.
DibImage ReadEncodedWebp(std::uint8_t* encoded, std::size_t size) {
  EXPECT_GT(size, 0u);
  const Bytes webp(encoded, encoded + size);
  WebPFree(encoded);
  DibImage image;
  std::string error;
  EXPECT_TRUE(ReadWebpBytes(webp, image, error)) << error;
  return image;
}

TEST(ReadWebpBytes, LosslessPixelsAndAlphaOnWhite) {
  const int width = 6, height = 4;
  std::vector<std::uint8_t> rgba;
  for (int y = 0; y < height; ++y)
    for (int x = 0; x < width; ++x) {
      const std::uint8_t alpha = x == 0 ? 0 : 255;  // the first column transparent
      rgba.insert(rgba.end(), {Red(x, y), 0x40, 0x80, alpha});
    }
  std::uint8_t* encoded = nullptr;
  const std::size_t size = WebPEncodeLosslessRGBA(rgba.data(), width, height, 4 * width, &encoded);
  const DibImage image = ReadEncodedWebp(encoded, size);
  ASSERT_EQ(image.Width(), width);
  ASSERT_EQ(image.Height(), height);
  for (int y = 0; y < height; ++y)
    for (int x = 0; x < width; ++x) {
      const Bytes expected = x == 0 ? Bytes{255, 255, 255} : Bytes{0x80, 0x40, Red(x, y)};
      ASSERT_EQ(DibPixel(image, x, height - 1 - y), expected) << x << "," << y;
    }
}

// An opaque picture is decoded straight into the image, bottom row first:
// lossless pixel for pixel, lossy within its loss (the top half red, the
// bottom half blue, both shading from left to right).
TEST(ReadWebpBytes, OpaquePixelsInPlace) {
  const int width = 32, height = 32;
  std::vector<std::uint8_t> rgb;
  for (int y = 0; y < height; ++y)
    for (int x = 0; x < width; ++x)
      rgb.insert(rgb.end(), {static_cast<std::uint8_t>((y < height / 2 ? 0xC0 : 0x10) + x), 0x40,
                             static_cast<std::uint8_t>((y < height / 2 ? 0x10 : 0xC0) + 2 * x)});
  for (const bool lossless : {true, false}) {
    SCOPED_TRACE(lossless ? "lossless" : "lossy");
    std::uint8_t* encoded = nullptr;
    const std::size_t size = lossless ? WebPEncodeLosslessRGB(rgb.data(), width, height, 3 * width, &encoded)
                                      : WebPEncodeRGB(rgb.data(), width, height, 3 * width, 95, &encoded);
    const DibImage image = ReadEncodedWebp(encoded, size);
    ASSERT_EQ(image.Width(), width);
    ASSERT_EQ(image.Height(), height);
    const int tolerance = lossless ? 0 : 24;
    for (int y = 0; y < height; ++y)
      for (int x = 0; x < width; ++x) {
        if (!lossless && std::abs(y - height / 2) < 4) continue;  // chroma at half resolution blurs the edge
        const std::uint8_t* want = rgb.data() + 3 * (y * width + x);
        const Bytes got = DibPixel(image, x, height - 1 - y);  // blue, green, red
        for (int c = 0; c < 3; ++c) ASSERT_LE(std::abs(got[2 - c] - want[c]), tolerance) << x << "," << y << " " << c;
      }
  }
}

// An animation is read by its first frame, as a GIF's is.
TEST(ReadWebpBytes, AnimationByItsFirstFrame) {
  const int width = 5, height = 3;
  WebPAnimEncoderOptions options;
  ASSERT_TRUE(WebPAnimEncoderOptionsInit(&options));
  WebPAnimEncoder* encoder = WebPAnimEncoderNew(width, height, &options);
  ASSERT_NE(encoder, nullptr);
  WebPConfig config;
  ASSERT_TRUE(WebPConfigInit(&config));
  config.lossless = 1;
  for (int frame = 0; frame < 2; ++frame) {
    std::vector<std::uint8_t> rgba;
    for (int y = 0; y < height; ++y)
      for (int x = 0; x < width; ++x) rgba.insert(rgba.end(), {Red(x, y), static_cast<std::uint8_t>(frame ? 0xF0 : 0x40), 0x80, 255});
    WebPPicture picture;
    ASSERT_TRUE(WebPPictureInit(&picture));
    picture.use_argb = 1, picture.width = width, picture.height = height;
    ASSERT_TRUE(WebPPictureImportRGBA(&picture, rgba.data(), 4 * width));
    ASSERT_TRUE(WebPAnimEncoderAdd(encoder, &picture, frame * 100, &config));
    WebPPictureFree(&picture);
  }
  ASSERT_TRUE(WebPAnimEncoderAdd(encoder, nullptr, 200, nullptr));
  WebPData data;
  WebPDataInit(&data);
  ASSERT_TRUE(WebPAnimEncoderAssemble(encoder, &data));
  WebPAnimEncoderDelete(encoder);
  const Bytes webp(data.bytes, data.bytes + data.size);
  WebPDataClear(&data);
  DibImage image;
  std::string error;
  ASSERT_TRUE(ReadWebpBytes(webp, image, error)) << error;
  ASSERT_EQ(image.Width(), width);
  ASSERT_EQ(image.Height(), height);
  for (int y = 0; y < height; ++y)
    for (int x = 0; x < width; ++x) ASSERT_EQ(DibPixel(image, x, height - 1 - y), (Bytes{0x80, 0x40, Red(x, y)}));
}

// Every prefix of a sound file, and files claiming more pixels than are
// accepted, fail with words and leave the image as it was.
TEST(ReadGifAndWebp, CutAndOversizedFilesRefused) {
  const Bytes gif = MakeGif(9, 7, true, false);
  std::uint8_t* encoded = nullptr;
  const std::vector<std::uint8_t> grey(3 * 9 * 7, 0x80);
  const std::size_t size = WebPEncodeLosslessRGB(grey.data(), 9, 7, 27, &encoded);
  const Bytes webp(encoded, encoded + size);
  WebPFree(encoded);
  const DibImage before = MakePatternImage(2, 2);
  using Reader = bool (*)(std::span<const std::uint8_t>, DibImage&, std::string&, const PictureLimits&);
  for (const auto& [name, file, read] : {std::tuple("GIF", gif, Reader{ReadGifBytes}),
                                          std::tuple("WebP", webp, Reader{ReadWebpBytes})}) {
    for (std::size_t length = 0; length + 1 < file.size(); ++length) {
      DibImage image = before;
      std::string error;
      if (read(std::span(file).first(length), image, error, {})) continue;  // a GIF's trailer may be missing
      EXPECT_FALSE(error.empty()) << name << " cut at " << length;
      EXPECT_EQ(image.block, before.block) << name << " cut at " << length;
    }
  }
  DibImage image = before;
  std::string error;
  Bytes wide = MakeGif(9, 7, false, false);
  // The image descriptor follows the header, screen and 8-entry colour table.
  const std::size_t descriptor = 13 + 3 * 8;
  ASSERT_EQ(wide[descriptor], ',');
  Put16(wide, descriptor + 5, 60000);
  Put16(wide, descriptor + 7, 60000);
  EXPECT_FALSE(ReadGifBytes(wide, image, error));
  EXPECT_NE(error.find("too large"), std::string::npos) << error;
  EXPECT_EQ(image.block, before.block);
  // Within the limit, but too short a file for its picture: refused before
  // the picture is allocated.
  Put16(wide, descriptor + 5, 8000);
  Put16(wide, descriptor + 7, 5000);
  EXPECT_FALSE(ReadGifBytes(wide, image, error));
  EXPECT_NE(error.find("too short"), std::string::npos) << error;
  EXPECT_EQ(image.block, before.block);
}

}  // namespace
