// SPDX-License-Identifier: Apache-2.0
// Reading and decoding within a bound of address space: in a child process
// whose RLIMIT_AS is what it already holds plus the bound. A tiny file that
// claims a huge picture is refused from its header before anything is
// allocated; an honest 8-megapixel photo is read and searched by every
// reading attempt in 8 bytes a pixel: its own 3, at most 4 more, and one to
// spare (6.3 in all today). A reader or a reading stage that copies the
// picture once more than it should runs out of room and breaks the test.
// A file that cannot hold the picture it claims is refused before the
// picture is allocated.
#include <gtest/gtest.h>

#include <sys/resource.h>

#include <cstring>
#include <fstream>
#include <new>
#include <string>
#include <vector>

#include "engine/read_symbol.h"
#include "image/any_picture.h"
#include "support/hostile_files.h"
#include "support/hostile_pictures.h"
#include "support/run_program.h"

using namespace qr2d::engine;

namespace {

constexpr int kPhotoWidth = 3264, kPhotoHeight = 2448;  // 8 megapixels
constexpr std::int64_t kPhotoPixels = std::int64_t{kPhotoWidth} * kPhotoHeight;
constexpr int kBytesPerPixel = 8;
// A progressive JPEG's coefficients (2 bytes a sample, 1.5 samples a pixel
// at the usual chroma subsampling) are held while it is read; a sanitizer's
// quarantine keeps them after.
constexpr int kProgressiveBytesPerPixel = kBytesPerPixel + 3;
// A lossless WebP: libwebp's frame (4 bytes a pixel) beside the picture;
// with alpha, beside a blue-green-red-alpha copy (4 more) before the
// picture is made from it. A sanitizer's quarantine keeps the frame after.
#if defined(__SANITIZE_ADDRESS__)
constexpr int kQuarantineBytesPerPixel = 4;
#else
constexpr int kQuarantineBytesPerPixel = 0;
#endif
constexpr int kWebpBytesPerPixel = kBytesPerPixel + kQuarantineBytesPerPixel;
constexpr int kWebpAlphaBytesPerPixel = kWebpBytesPerPixel + 1;

// What the child reports.
enum ChildStatus {
  kWithinBound = 0,
  kNoLimit = 1,
  kOutOfMemory = 2,
  kEngineOutOfMemory = 3,
  kOtherWords = 4,
  kStatusFrom = 10
};

// The address space this process holds (VmSize), in bytes; 0 if unknown.
std::int64_t AddressSpaceInUse() {
  std::ifstream status("/proc/self/status");
  for (std::string line; std::getline(status, line);)
    if (line.rfind("VmSize:", 0) == 0) return std::stoll(line.substr(7)) * 1024;
  return 0;
}

// Reads the picture with the default limits and, when it reads, runs the
// whole reading ladder over it, all within bytesPerPixel x kPhotoPixels more
// address space.
int ReadWithinBound(const std::filesystem::path& path, PictureReadStatus expected, const std::string& words,
                    int bytesPerPixel) {
  const std::int64_t inUse = AddressSpaceInUse();
  const auto bound = static_cast<rlim_t>(inUse + bytesPerPixel * kPhotoPixels);
  const rlimit limit{bound, bound};
  if (inUse == 0 || setrlimit(RLIMIT_AS, &limit) != 0) return kNoLimit;
  bool outOfMemory = false;  // a reader that says so in its words ("Not enough memory", libjpeg's "Insufficient memory")
  const PictureMessageCallback watch = [&outOfMemory](PictureMessageKind, const char*, const char* text) {
    if (std::strstr(text, "memory") != nullptr) outOfMemory = true;
  };
  try {
    DibImage image;
    const AnyPictureRead r = ReadAnyPictureFile(path, image, watch);
    if (outOfMemory) return kOutOfMemory;
    if (r.picture.status != expected) return kStatusFrom + static_cast<int>(r.picture.status);
    if (r.error != words) return kOtherWords;
    if (!r.Ok()) return kWithinBound;
    QrDecodeWorkspace ws;
    std::vector<QrSymbolRead> symbols;
    const QrResult rc =
        QrReadSymbols(ws, image.Pixels().data(), image.Width(), image.Height(), kQrOutputText, symbols);
    return rc == QR_ERR_MEMORY ? kEngineOutOfMemory : kWithinBound;
  } catch (const std::bad_alloc&) {
    return kOutOfMemory;
  }
}

struct BoundCase {
  const char* name;
  std::function<Bytes()> make;
  PictureReadStatus status;  // BMP, JPEG and PNG: their reader's status
  int bytesPerPixel = kBytesPerPixel;
  const char* words = "";    // GIF and WebP: their reader's words, none when it reads
};

void PrintTo(const BoundCase& c, std::ostream* os) { *os << c.name; }

class MemoryBound : public testing::TestWithParam<BoundCase> {};

TEST_P(MemoryBound, ReadAndDecodeStayWithinTheBound) {
  const BoundCase& c = GetParam();
  const ScratchDir dir;
  const std::filesystem::path path = dir.Path() / c.name;
  // Made in a child of its own: memory the making frees stays in this
  // process's heap, where the reading child would find it to spare.
  ASSERT_EQ(RunInChild([&] {
              try {
                return dir.Write(c.name, c.make()), 0;
              } catch (const std::exception&) {
                return 1;
              }
            }),
            0);
  const int status = RunInChild([&] { return ReadWithinBound(path, c.status, c.words, c.bytesPerPixel); });
  EXPECT_EQ(status, kWithinBound) << "1 no limit, 2 or 3 out of memory (-1: killed, as a sanitizer does), "
                                  << "4 other words, " << kStatusFrom << "+ the status it read with instead";
}

INSTANTIATE_TEST_SUITE_P(
    Pictures, MemoryBound,
    testing::Values(
        BoundCase{"claims.jpg", [] { return hostile::JpegClaiming(10000, 10000); }, PictureReadStatus::PictureTooLarge},
        // Components of no colour space (a file may hold up to ten, each
        // buffered whole): refused from the header.
        BoundCase{"two-components.jpg", [] { return hostile::JpegClaiming(6000, 6000, 2); },
                  PictureReadStatus::JpegReadFailed},
        BoundCase{"interlaced.png", [] { return hostile::GreyPngClaiming(10000, 10000, true); },
                  PictureReadStatus::PictureTooLarge},
        // Within the pixel limit, but the file cannot hold its picture.
        BoundCase{"claims.png", [] { return hostile::GreyPngClaiming(8000, 5000, false); },
                  PictureReadStatus::PngReadFailed},
        BoundCase{"claims.webp", [] { return hostile::WebpClaiming(8000, 5000); }, PictureReadStatus::PictureOk,
                  kBytesPerPixel, "damaged WebP file: too short for its picture"},
        // Progressive, four full-resolution components: 320 MB of
        // coefficients for 40 megapixels, refused from the header.
        BoundCase{"progressive-cmyk.jpg", [] { return hostile::JpegClaiming(8000, 5000, 4, true); },
                  PictureReadStatus::PictureTooLarge},
        BoundCase{"claims.bmp", [] { return HostileBmp(8000, 5125); }, PictureReadStatus::PictureTooLarge},
        BoundCase{"photo.jpg", [] { return hostile::ShadedJpeg(kPhotoWidth, kPhotoHeight); },
                  PictureReadStatus::PictureOk},
        BoundCase{"progressive.jpg", [] { return hostile::ShadedJpeg(kPhotoWidth, kPhotoHeight, true); },
                  PictureReadStatus::PictureOk, kProgressiveBytesPerPixel},
        BoundCase{"interlaced-photo.png", [] { return hostile::ShadedPng(kPhotoWidth, kPhotoHeight, true); },
                  PictureReadStatus::PictureOk},
        BoundCase{"interlaced-alpha.png", [] { return hostile::ShadedPng(kPhotoWidth, kPhotoHeight, true, true); },
                  PictureReadStatus::PictureOk},
        BoundCase{"lossless.webp", [] { return hostile::ShadedWebp(kPhotoWidth, kPhotoHeight); },
                  PictureReadStatus::PictureOk, kWebpBytesPerPixel},
        BoundCase{"lossless-alpha.webp", [] { return hostile::ShadedWebp(kPhotoWidth, kPhotoHeight, true); },
                  PictureReadStatus::PictureOk, kWebpAlphaBytesPerPixel}),
    [](const testing::TestParamInfo<BoundCase>& info) {
      std::string name = info.param.name;
      for (char& ch : name)
        if (ch == '.' || ch == '-') ch = '_';
      return name;
    });

}  // namespace
