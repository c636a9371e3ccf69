// SPDX-License-Identifier: Apache-2.0
// The picture layer on hostile files: ReadPictureFile gives the status the
// front ends turn into words, reports a fatal reader message where there is
// one, and leaves the caller's picture as it was. A large picture of noise
// reads and the locator refuses it with a clear code.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "engine/decode_image.h"
#include "engine/decoder.h"
#include "support/hostile_cases.h"
#include "support/hostile_files.h"
#include "support/jpeg_writer.h"
#include "support/run_program.h"

using namespace qr2d::engine;

namespace {

struct Message {
  PictureMessageKind kind;
  std::string caption;
};

DibImage SmallPicture() {
  DibImage image;
  EXPECT_TRUE(CreateDibImage(image, 2, 2));
  std::fill(image.Pixels().begin(), image.Pixels().end(), 0x77);
  return image;
}

class PictureLayerHostile : public testing::TestWithParam<HostileCase> {};

TEST_P(PictureLayerHostile, RefusesWithItsStatusAndKeepsThePicture) {
  const HostileCase& c = GetParam();
  const ScratchDir dir;
  const std::filesystem::path path = dir.Path() / c.file;
  c.make(path);

  if (c.unreadable) {
    // Permissions bind only another user than root; the child reports the status.
    const int status = RunUnprivileged([&path] {
      DibImage image = SmallPicture();
      const DibImage before = image;
      const PictureReadResult r = ReadPictureFile(path, image);
      return image.block == before.block ? static_cast<int>(r.status) : 100;
    });
    EXPECT_EQ(status, static_cast<int>(c.status));
    return;
  }

  std::vector<Message> messages;
  const PictureMessageCallback collect = [&messages](PictureMessageKind kind, const char* caption, const char*) {
    messages.push_back({kind, caption});
  };
  DibImage image = SmallPicture();
  const DibImage before = image;
  const PictureReadResult r = ReadPictureFile(path, image, collect);
  EXPECT_EQ(r.status, c.status);
  EXPECT_EQ(image.block, before.block);
  if (c.caption != nullptr) {
    EXPECT_TRUE(std::any_of(messages.begin(), messages.end(), [&c](const Message& m) {
      return m.kind == PictureMessageKind::FatalError && m.caption == c.caption;
    }));
  } else {
    // No reader ran, or one that reports through its status only.
    EXPECT_TRUE(messages.empty()) << messages.front().caption;
  }
}

INSTANTIATE_TEST_SUITE_P(Files, PictureLayerHostile, testing::ValuesIn(HostileCases()),
                         [](const testing::TestParamInfo<HostileCase>& info) { return info.param.name; });

TEST(PictureLayerHostileInput, NoisePictureReadsAndTheLocatorRefusesIt) {
  const ScratchDir dir;
  const std::filesystem::path path = dir.Write("noise.bmp", NoiseBmp(kNoiseWidth, kNoiseHeight));
  DibImage image;
  ASSERT_TRUE(ReadPictureFile(path, image).Ok());
  ASSERT_EQ(image.Width(), kNoiseWidth);
  ASSERT_EQ(image.Height(), kNoiseHeight);

  constexpr std::int32_t kUntouched = -7;
  QrSymbolInfo info{kUntouched, kUntouched, kUntouched, kUntouched, {kUntouched}};
  std::vector<std::uint8_t> out(static_cast<std::size_t>(QrRequiredOutputLength(kQrMaxVersion, kQrOutputText)));
  std::int32_t outLength = static_cast<std::int32_t>(out.size());
  const QrResult rc =
      QrDecodeImage(info, image.Pixels().data(), image.Width(), image.Height(), kQrOutputText, out.data(), outLength);
  EXPECT_LT(rc, 0);
  if (rc == QR_ERR_FINDER || rc == QR_ERR_ALIGNMENT) {
    EXPECT_EQ(info.version, kUntouched);
  }
}

}  // namespace

namespace {

// Every scan of a progressive JPEG is a pass over all its blocks: up to
// 1000 of them in a small picture, fewer in a large one so that scans times
// pixels stays within the budget, never fewer than an honest file has.
TEST(JpegScanLimit, BoundsScansTimesPixels) {
  const std::pair<std::int64_t, int> cases[] = {
      {1, kMaxJpegScans},           {640 * 480, kMaxJpegScans}, {2'000'000, kMaxJpegScans},
      {4'000'000, 500},             {20'000'000, 100},          {kDefaultMaxPicturePixels, kMinJpegScanLimit},
      {kMaxPicturePixels, kMinJpegScanLimit},
  };
  for (const auto& [pixels, scans] : cases) EXPECT_EQ(JpegScanLimit(pixels), scans) << pixels;
}

// A progressive JPEG's coefficients are held whole while it is read; they may
// take what a colour photo's would at the pixel limit. Honest 4:2:0 and grey
// files up to the limit read, whatever their padding to whole blocks; full
// chroma reads up to half the limit, four full-resolution components up to
// three eighths of it; a raised limit raises the budget.
TEST(JpegCoefficientBudget, RefusesWhatAColourPhotoAtTheLimitWouldNotNeed) {
  struct Case {
    int width, height, components;
    bool fullChroma;
    std::int64_t maxPixels;
    PictureReadStatus status;
  };
  const Case cases[] = {
      {1000, 1000, 3, false, 1'000'000, PictureReadStatus::PictureOk},
      {1001, 999, 3, false, 1001 * 999, PictureReadStatus::PictureOk},  // padded to 1008 x 1008
      {1000, 1000, 1, false, 1'000'000, PictureReadStatus::PictureOk},
      {700, 700, 3, true, 1'000'000, PictureReadStatus::PictureOk},  // 490 000 pixels of 6 bytes
      {720, 720, 3, true, 1'000'000, PictureReadStatus::PictureTooLarge},
      {1000, 1000, 3, true, 1'000'000, PictureReadStatus::PictureTooLarge},
      {1000, 1000, 3, true, 2'000'000, PictureReadStatus::PictureOk},
      {1000, 1000, 4, false, 1'000'000, PictureReadStatus::PictureTooLarge},
      {600, 600, 4, false, 1'000'000, PictureReadStatus::PictureOk},  // 360 000 pixels of 8 bytes
  };
  const std::vector<std::uint8_t> grey(1000 * 4, 128);
  for (const Case& c : cases) {
    hostile::JpegKind kind;
    kind.components = c.components, kind.progressive = true, kind.fullChroma = c.fullChroma;
    const std::vector<std::uint8_t> jpeg = hostile::WriteJpeg(
        c.width, c.height, kind, [&grey, &c](int, std::uint8_t* s) { std::copy_n(grey.data(), c.width * c.components, s); });
    DibImage image;
    EXPECT_EQ(ReadPictureBytes(jpeg, image, {}, PictureLimits{c.maxPixels}).status, c.status)
        << c.width << " x " << c.height << ", " << c.components << " components" << (c.fullChroma ? " 4:4:4" : "")
        << ", limit " << c.maxPixels;
  }
  EXPECT_EQ(JpegCoefficientBudget(8000, 4992), 3 * kDefaultMaxPicturePixels);
  EXPECT_EQ(JpegCoefficientBudget(8000, 5001), 3 * 8000 * 5008);  // its own blocks beyond the limit
}

// A caller may raise the pixel limit: the same file then reads.
TEST(PictureLimits, ARaisedLimitLetsALargePictureThrough) {
  const ScratchDir dir;
  const std::filesystem::path path = dir.Write("symbol.png", SymbolPng());
  DibImage image;
  EXPECT_EQ(ReadPictureFile(path, image, {}, PictureLimits{100}).status, PictureReadStatus::PictureTooLarge);
  EXPECT_TRUE(image.Empty());
  EXPECT_TRUE(ReadPictureFile(path, image, {}, PictureLimits{1'000'000}).Ok());
}

}  // namespace
