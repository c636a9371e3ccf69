// Reading and decoding within a bound of address space: in a child process
// whose RLIMIT_AS is what it already holds plus the bound. A tiny file that
// claims a huge picture is refused from its header before anything is
// allocated; an honest 8-megapixel photo is read and searched by every
// reading attempt in 8 bytes a pixel: its own 3, at most 4 more, and one to
// spare (6.3 in all today). A reader or a reading stage that copies the
// picture once more than it should runs out of room and breaks the test.
#include <gtest/gtest.h>

#include <sys/resource.h>

#include <fstream>
#include <new>
#include <string>
#include <vector>

#include "engine/read_symbol.h"
#include "image/picture_file.h"
#include "support/hostile_files.h"
#include "support/hostile_pictures.h"
#include "support/run_program.h"

namespace {

constexpr int kPhotoWidth = 3264, kPhotoHeight = 2448;  // 8 megapixels
constexpr std::int64_t kPhotoPixels = std::int64_t{kPhotoWidth} * kPhotoHeight;
constexpr int kBytesPerPixel = 8;
// A progressive JPEG's coefficients (2 bytes a sample, 1.5 samples a pixel
// at the usual chroma subsampling) are held while it is read; a sanitizer's
// quarantine keeps them after.
constexpr int kProgressiveBytesPerPixel = kBytesPerPixel + 3;

// What the child reports.
enum ChildStatus { kWithinBound = 0, kNoLimit = 1, kOutOfMemory = 2, kEngineOutOfMemory = 3, kStatusFrom = 10 };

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
int ReadWithinBound(const std::filesystem::path& path, PictureReadStatus expected, int bytesPerPixel) {
  const std::int64_t inUse = AddressSpaceInUse();
  const auto bound = static_cast<rlim_t>(inUse + bytesPerPixel * kPhotoPixels);
  const rlimit limit{bound, bound};
  if (inUse == 0 || setrlimit(RLIMIT_AS, &limit) != 0) return kNoLimit;
  try {
    DibImage image;
    const PictureReadResult r = ReadPictureFile(path, image);
    if (r.status != expected) return kStatusFrom + static_cast<int>(r.status);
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
  PictureReadStatus status;
  int bytesPerPixel = kBytesPerPixel;
};

class MemoryBound : public testing::TestWithParam<BoundCase> {};

TEST_P(MemoryBound, ReadAndDecodeStayWithinTheBound) {
  const BoundCase& c = GetParam();
  const ScratchDir dir;
  const std::filesystem::path path = dir.Write(c.name, c.make());
  const int status = RunInChild([&] { return ReadWithinBound(path, c.status, c.bytesPerPixel); });
  EXPECT_EQ(status, kWithinBound) << "1 no limit, 2 or 3 out of memory (-1: killed, as a sanitizer does), "
                                  << kStatusFrom << "+ the status it read with instead";
}

INSTANTIATE_TEST_SUITE_P(
    Pictures, MemoryBound,
    testing::Values(
        BoundCase{"claims.jpg", [] { return hostile::JpegClaiming(10000, 10000); }, PictureReadStatus::PictureTooLarge},
        // Components of no colour space (a file may hold up to ten, each
        // buffered whole): refused from the header.
        BoundCase{"two-components.jpg", [] { return hostile::JpegClaiming(6000, 6000, 2); },
                  PictureReadStatus::JpegReadFailed},
        BoundCase{"interlaced.png", [] { return hostile::InterlacedPngClaiming(10000, 10000); },
                  PictureReadStatus::PictureTooLarge},
        BoundCase{"claims.bmp", [] { return HostileBmp(8000, 5125); }, PictureReadStatus::PictureTooLarge},
        BoundCase{"photo.jpg", [] { return hostile::ShadedJpeg(kPhotoWidth, kPhotoHeight); },
                  PictureReadStatus::PictureOk},
        BoundCase{"progressive.jpg", [] { return hostile::ShadedJpeg(kPhotoWidth, kPhotoHeight, true); },
                  PictureReadStatus::PictureOk, kProgressiveBytesPerPixel},
        BoundCase{"interlaced-photo.png", [] { return hostile::ShadedPng(kPhotoWidth, kPhotoHeight, true); },
                  PictureReadStatus::PictureOk},
        BoundCase{"interlaced-alpha.png", [] { return hostile::ShadedPng(kPhotoWidth, kPhotoHeight, true, true); },
                  PictureReadStatus::PictureOk}),
    [](const testing::TestParamInfo<BoundCase>& info) {
      std::string name = info.param.name;
      for (char& ch : name)
        if (ch == '.' || ch == '-') ch = '_';
      return name;
    });

}  // namespace
