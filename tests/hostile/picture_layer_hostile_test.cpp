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
#include "support/run_program.h"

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
