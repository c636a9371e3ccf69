#include "support/hostile_cases.h"

#include <sys/stat.h>

#include <fstream>
#include <stdexcept>

#include "image/jpeg_file.h"
#include "image/png_file.h"

namespace {

using Maker = std::function<void(const std::filesystem::path&)>;

Maker File(Bytes bytes) {
  return [bytes](const std::filesystem::path& path) {
    std::ofstream out(path, std::ios::binary);
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    if (!out) throw std::runtime_error("cannot write " + path.string());
  };
}

Maker Folder() {
  return [](const std::filesystem::path& path) { std::filesystem::create_directory(path); };
}

// A good picture that its owner has made unreadable to everyone.
Maker Locked(Bytes bytes) {
  return [bytes](const std::filesystem::path& path) {
    File(bytes)(path);
    chmod(path.c_str(), 0);
  };
}

Maker Nothing() {
  return [](const std::filesystem::path&) {};
}

}  // namespace

std::vector<HostileCase> HostileCases() {
  using S = PictureReadStatus;
  const Bytes goodBmp = HostileBmp(2, 2, 0, 16);
  return {
      {"EmptyBmp", "empty.bmp", File({}), S::BmpHeaderReadFailed},
      {"EmptyJpeg", "empty.jpg", File({}), S::JpegReadFailed, kJpegFatalErrorCaption},
      {"EmptyPng", "empty.png", File({}), S::JpegReadFailed, kJpegFatalErrorCaption},  // no signature
      {"OneByteBmp", "one.bmp", File({'B'}), S::BmpHeaderReadFailed},
      {"OneByteJpeg", "one.jpg", File({0xFF}), S::JpegReadFailed, kJpegFatalErrorCaption},
      {"OneBytePng", "one.png", File({0x89}), S::JpegReadFailed, kJpegFatalErrorCaption},
      // 46341 x 46341 is just over 2^31 pixels, each side within the limits.
      {"BmpClaims2To31Pixels", "huge.bmp", File(HostileBmp(46341, 46341)), S::BmpBadSize},
      {"BmpClaimsNegativeWidth", "negative.bmp", File(HostileBmp(-640, 480, 0, 64)), S::BmpBadSize},
      {"BmpPixelOffsetPastTheEnd", "offset.bmp", File(HostileBmp(2, 2, 0xFFFFFF00u, 16)), S::BmpDataReadFailed},
      {"BmpPixelOffsetAtTheEnd", "offset-end.bmp", File(HostileBmp(2, 2, 54 + 16, 16)), S::BmpDataReadFailed},
      {"JpegDecompressionBomb", "bomb.jpg", File(JpegClaiming(60000, 60000)), S::JpegReadFailed,
       kJpegFatalErrorCaption},
      {"PngWrongCrc", "crc.png", File(PngWithWrongCrc()), S::PngReadFailed, kPngFatalErrorCaption},
      {"PngHugeDimensions", "huge.png", File(PngClaiming(60000, 60000)), S::PngReadFailed, kPngFatalErrorCaption},
      {"PngNegativeWidth", "negative.png", File(PngClaiming(0x80000000u, 16)), S::PngReadFailed,
       kPngFatalErrorCaption},
      {"FolderNamedBmp", "pictures.bmp", Folder(), S::BmpOpenFailed},
      {"Folder", "pictures", Folder(), S::JpegReadFailed},
      {"UnreadableBmp", "locked.bmp", Locked(goodBmp), S::BmpOpenFailed, nullptr, true},
      {"UnreadableJpeg", "locked.jpg", Locked(JpegClaiming(16, 16)), S::JpegReadFailed, nullptr, true},
      {"MissingFile", "missing.bmp", Nothing(), S::BmpOpenFailed},
  };
}

void PrintTo(const HostileCase& c, std::ostream* os) { *os << c.file; }
