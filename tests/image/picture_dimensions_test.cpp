// SPDX-License-Identifier: Apache-2.0
// The size a header claims, read before any reader runs: for files the
// libraries wrote, the size their reader then gives, from memory and from a
// file; for a header cut short anywhere, no claim or the right one, never
// another; for damage and other kinds, no claim.
#include <gif_lib.h>
#include <webp/encode.h>
#include <webp/mux.h>

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "image/any_picture.h"
#include "image/file_handle.h"
#include "image/picture_dimensions.h"
#include "support/fixtures.h"

using namespace qr2d::engine;

namespace {

int AppendGifBytes(GifFileType* gif, const GifByteType* data, int length) {
  auto* out = static_cast<Bytes*>(gif->UserData);
  out->insert(out->end(), data, data + length);
  return length;
}

// A GIF whose screen is larger than its first image, with a comment of
// several sub-blocks before it: the image's size is the one read.
Bytes GifWithComment(int width, int height) {
  Bytes out;
  int error = 0;
  GifFileType* gif = EGifOpen(&out, AppendGifBytes, &error);
  ColorMapObject* map = GifMakeMapObject(2, nullptr);
  EGifSetGifVersion(gif, true);
  EGifPutScreenDesc(gif, width + 40, height + 3, 2, 0, map);
  EGifPutComment(gif, std::string(700, 'c').c_str());
  EGifPutImageDesc(gif, 0, 0, width, height, false, nullptr);
  std::vector<GifPixelType> line(static_cast<std::size_t>(width), 1);
  for (int y = 0; y < height; ++y) EGifPutLine(gif, line.data(), width);
  EGifCloseFile(gif, &error);
  GifFreeMapObject(map);
  return out;
}

Bytes Webp(int width, int height, bool lossless, std::uint8_t alpha) {
  const Bytes rgba(static_cast<std::size_t>(4 * width * height), alpha);
  std::uint8_t* encoded = nullptr;
  const std::size_t size = lossless ? WebPEncodeLosslessRGBA(rgba.data(), width, height, 4 * width, &encoded)
                                    : WebPEncodeRGBA(rgba.data(), width, height, 4 * width, 90, &encoded);
  Bytes out(encoded, encoded + size);
  WebPFree(encoded);
  return out;
}

// A two-frame animation: the extended format's canvas.
Bytes AnimatedWebp(int width, int height) {
  WebPAnimEncoderOptions options;
  WebPAnimEncoderOptionsInit(&options);
  WebPAnimEncoder* encoder = WebPAnimEncoderNew(width, height, &options);
  WebPConfig config;
  WebPConfigInit(&config);
  for (int frame = 0; frame < 2; ++frame) {
    const Bytes rgba(static_cast<std::size_t>(4 * width * height), static_cast<std::uint8_t>(frame == 0 ? 255 : 90));
    WebPPicture picture;
    WebPPictureInit(&picture);
    picture.width = width;
    picture.height = height;
    WebPPictureImportRGBA(&picture, rgba.data(), 4 * width);
    WebPAnimEncoderAdd(encoder, &picture, frame * 100, &config);
    WebPPictureFree(&picture);
  }
  WebPAnimEncoderAdd(encoder, nullptr, 200, nullptr);
  WebPData data;
  WebPDataInit(&data);
  WebPAnimEncoderAssemble(encoder, &data);
  WebPAnimEncoderDelete(encoder);
  Bytes out(data.bytes, data.bytes + data.size);
  WebPDataClear(&data);
  return out;
}

// A JPEG with an application segment and a fill byte before its own first
// segment: the frame header lies further on.
Bytes JpegWithSegments(int width, int height) {
  Bytes jpeg = EncodeJpeg(width, height, 1, Bytes(static_cast<std::size_t>(width * height), 128));
  Bytes segment = {0xFF, 0xE1, 0x01, 0x02};  // 256 bytes of data
  segment.resize(2 + 0x102, 'x');
  segment.push_back(0xFF);  // a fill byte before the next marker
  jpeg.insert(jpeg.begin() + 2, segment.begin(), segment.end());
  return jpeg;
}

Bytes Png(int width, int height) {
  PngFixture fixture;
  fixture.width = width;
  fixture.height = height;
  fixture.colourType = 0;
  fixture.rows.assign(static_cast<std::size_t>(width * height), 200);
  return EncodePng(fixture);
}

// A negative height: rows from the top down.
Bytes Bmp(int width, int height) {
  BmpFixture fixture;
  fixture.width = width;
  fixture.height = height;
  if (width > 0) fixture.pixels = Make24BitRows(width, height < 0 ? -height : height);
  return MakeBmp(fixture);
}

std::optional<PictureDimensions> PeekFile(const ScratchDir& dir, const Bytes& bytes) {
  const UniqueFile file = OpenFile(dir.Write("peeked", bytes), "rb");
  FileByteSource source(file.get());
  return PeekPictureDimensions(source);
}

TEST(PeekPictureDimensions, TheSizeTheReaderThenGives) {
  struct Case {
    const char* name;
    Bytes bytes;
    PictureDimensions size;
  };
  const std::vector<Case> cases = {
      {"PNG", Png(300, 7), {300, 7}},
      {"JPEG", EncodeJpeg(5, 260, 1, Bytes(5 * 260, 9)), {5, 260}},
      {"JPEG with segments before its frame", JpegWithSegments(33, 17), {33, 17}},
      {"BMP", Bmp(258, 3), {258, 3}},
      {"BMP top-down", Bmp(4, -9), {4, 9}},
      {"GIF", GifWithComment(270, 5), {270, 5}},
      {"WebP lossy", Webp(290, 6, false, 255), {290, 6}},
      {"WebP lossless", Webp(7, 301, true, 255), {7, 301}},
      {"WebP extended (alpha)", Webp(12, 280, false, 100), {12, 280}},
      {"WebP animation", AnimatedWebp(266, 4), {266, 4}},
  };
  ScratchDir dir;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(PeekPictureDimensions(c.bytes), c.size);
    EXPECT_EQ(PeekFile(dir, c.bytes), c.size);
    DibImage image;
    const AnyPictureRead read = ReadAnyPictureBytes(c.bytes, image);
    ASSERT_TRUE(read.Ok()) << read.error;
    EXPECT_EQ((PictureDimensions{image.Width(), image.Height()}), c.size);
    for (std::size_t cut = 0; cut < c.bytes.size(); ++cut) {
      const auto claim = PeekPictureDimensions(std::span(c.bytes).first(cut));
      if (claim) {
        ASSERT_EQ(*claim, c.size) << "cut at " << cut;
      }
    }
  }
}

TEST(PeekPictureDimensions, NoClaimFromDamageOrOtherKinds) {
  Bytes notIhdr = Png(3, 3);
  notIhdr[12] = 'X';  // the first chunk is not the header
  Bytes jpegJunk = EncodeJpeg(3, 3, 1, Bytes(9, 9));
  jpegJunk[2] = 0x00;  // no marker where a marker belongs
  const std::vector<std::pair<const char*, Bytes>> cases = {
      {"PNG whose first chunk is another", notIhdr},
      {"JPEG segment shorter than its length field", {0xFF, 0xD8, 0xFF, 0xE0, 0x00, 0x01}},
      {"JPEG scan before any frame",
       {0xFF, 0xD8, 0xFF, 0xDA, 0x00, 0x02, 0xFF, 0xC0, 0x00, 0x0B, 8, 0, 3, 0, 3, 1}},
      {"JPEG frame of no rows (the height in a DNL)", {0xFF, 0xD8, 0xFF, 0xC0, 0x00, 0x0B, 8, 0, 0, 0, 3, 1}},
      {"JPEG with junk where a marker belongs", jpegJunk},
      {"GIF that ends before any image", {'G', 'I', 'F', '8', '9', 'a', 3, 0, 3, 0, 0, 0, 0, 0x3B}},
      {"BMP of negative width", Bmp(-4, 4)},
      {"TIFF", {'I', 'I', '*', 0, 8, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0}},
      {"text", {'h', 'e', 'l', 'l', 'o'}},
      {"nothing", {}},
  };
  for (const auto& [name, bytes] : cases) EXPECT_EQ(PeekPictureDimensions(bytes), std::nullopt) << name;
}

}  // namespace
