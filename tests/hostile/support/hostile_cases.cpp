// SPDX-License-Identifier: Apache-2.0
#include "support/hostile_cases.h"

#include <sys/stat.h>

#include <fstream>
#include <stdexcept>

#include "image/jpeg_file.h"
#include "image/png_file.h"
#include "support/hostile_pictures.h"

using namespace qr2d::engine;

namespace {

using Maker = std::function<void(const std::filesystem::path&)>;

// The closure keeps its own copy of the bytes, so the table can be built before a scratch folder
// exists; nothing is written until a test calls make with the full path.
Maker File(Bytes bytes) {
  return [bytes](const std::filesystem::path& path) {
    std::ofstream out(path, std::ios::binary);
    // For an empty vector the count is 0, and opening the stream has already created the
    // zero-length file that the Empty cases need.
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    if (!out) throw std::runtime_error("cannot write " + path.string());
  };
}

// A folder can carry a picture's extension, as pictures.bmp does, so one row checks that the name
// alone does not make it a file.
Maker Folder() {
  return [](const std::filesystem::path& path) { std::filesystem::create_directory(path); };
}

// A good picture that its owner has made unreadable to everyone.
Maker Locked(Bytes bytes) {
  return [bytes](const std::filesystem::path& path) {
    File(bytes)(path);
    // The mode is dropped only after the write, since an ordinary user could not open a mode 0
    // file for writing. Removing the file later depends on the folder's permissions, so the
    // scratch folder can still be emptied.
    chmod(path.c_str(), 0);
  };
}

// An empty std::function would throw when called, and the tests call make for each case without
// checking it, so a missing file needs a maker that does nothing.
Maker Nothing() {
  return [](const std::filesystem::path&) {};
}

// A symbolic link to a file that is not there.
Maker Dangling() {
  // For dangling.jpg the target is dangling.jpg.gone in the same folder, a name that no maker
  // creates.
  return [](const std::filesystem::path& path) { std::filesystem::create_symlink(path.string() + ".gone", path); };
}

}  // namespace

// Each row follows the field order of HostileCase, and trailing fields left out keep their
// defaults. The names must be unique and alphanumeric because GoogleTest builds test names from
// them. The qr2d test also picks the exit status by name: "Folder" anywhere, "Missing" or
// "Unreadable" at the start, or exactly "DanglingLink". Renaming a row can therefore change what
// is expected of it.
std::vector<HostileCase> HostileCases() {
  using S = PictureReadStatus;
  // A row of two 24-bit pixels is 6 bytes, padded to 8, so two rows need exactly these 16 bytes
  // and the picture is complete.
  const Bytes goodBmp = HostileBmp(2, 2, 0, 16);
  constexpr const char* kMissing = "No such file or directory";
  constexpr const char* kFolder = "Is a directory";
  constexpr const char* kDenied = "Permission denied";
  return {
      {"EmptyBmp", "empty.bmp", File({}), S::BmpHeaderReadFailed},
      {"EmptyJpeg", "empty.jpg", File({}), S::PictureEmpty},
      {"EmptyPng", "empty.png", File({}), S::PictureEmpty},  // no "JPEG Fatal Error" for it
      {"OneByteBmp", "one.bmp", File({'B'}), S::BmpHeaderReadFailed},
      {"OneByteJpeg", "one.jpg", File({0xFF}), S::PictureUnknownFormat},
      {"OneBytePng", "one.png", File({0x89}), S::PictureUnknownFormat},
      {"TextNamedJpeg", "notes.jpg", File({'h', 'e', 'l', 'l', 'o', '\n'}), S::PictureUnknownFormat},
      {"CutJpeg", "cut.jpg", File({0xFF, 0xD8, 0xFF}), S::JpegReadFailed, kJpegFatalErrorCaption},
      // 46341 x 46341 is just over 2^31 pixels, each side within the limits.
      {"BmpClaims2To31Pixels", "huge.bmp", File(HostileBmp(46341, 46341)), S::PictureTooLarge},
      {"BmpClaims41Megapixels", "large.bmp", File(HostileBmp(8000, 5125)), S::PictureTooLarge},
      {"BmpClaimsNegativeWidth", "negative.bmp", File(HostileBmp(-640, 480, 0, 64)), S::BmpBadSize},
      {"TopDownBmpClaims41Megapixels", "top-down.bmp", File(HostileBmp(8000, -5125)), S::PictureTooLarge},
      {"BmpPixelOffsetPastTheEnd", "offset.bmp", File(HostileBmp(2, 2, 0xFFFFFF00u, 16)), S::BmpDataReadFailed},
      {"BmpPixelOffsetAtTheEnd", "offset-end.bmp", File(HostileBmp(2, 2, 54 + 16, 16)), S::BmpDataReadFailed},
      {"JpegDecompressionBomb", "bomb.jpg", File(hostile::JpegClaiming(60000, 60000)), S::PictureTooLarge,
       kJpegFatalErrorCaption},
      {"JpegClaims100Megapixels", "claims.jpg", File(hostile::JpegClaiming(10000, 10000)), S::PictureTooLarge,
       kJpegFatalErrorCaption},
      // 40 megapixels within the limit, but four full-resolution components
      // held whole as coefficients: 320 MB for 702 bytes.
      {"ProgressiveCmykJpegClaims40Megapixels", "cmyk.jpg", File(hostile::JpegClaiming(8000, 5000, 4, true)),
       S::PictureTooLarge, kJpegFatalErrorCaption},
      {"JpegScanBomb", "scans.jpg", File(hostile::ProgressiveScanBomb(256, 256, 2006)), S::JpegReadFailed,
       kJpegFatalErrorCaption},
      {"PngWrongCrc", "crc.png", File(PngWithWrongCrc()), S::PngReadFailed, kPngFatalErrorCaption},
      {"PngHugeDimensions", "huge.png", File(PngClaiming(60000, 60000)), S::PictureTooLarge, kPngFatalErrorCaption},
      {"InterlacedPngClaims100Megapixels", "interlaced.png", File(hostile::GreyPngClaiming(10000, 10000, true)),
       S::PictureTooLarge, kPngFatalErrorCaption},
      {"PngNegativeWidth", "negative.png", File(PngClaiming(0x80000000u, 16)), S::PngReadFailed,
       kPngFatalErrorCaption},
      {"FolderNamedBmp", "pictures.bmp", Folder(), S::PictureIsFolder, nullptr, false, kFolder},
      {"Folder", "pictures", Folder(), S::PictureIsFolder, nullptr, false, kFolder},
      {"UnreadableBmp", "locked.bmp", Locked(goodBmp), S::PictureUnreadable, nullptr, true, kDenied},
      {"UnreadableJpeg", "locked.jpg", Locked(hostile::JpegClaiming(16, 16)), S::PictureUnreadable, nullptr, true, kDenied},
      {"MissingFile", "missing.bmp", Nothing(), S::PictureNotFound, nullptr, false, kMissing},
      {"MissingPng", "missing.png", Nothing(), S::PictureNotFound, nullptr, false, kMissing},
      {"DanglingLink", "dangling.jpg", Dangling(), S::PictureNotFound, nullptr, false, kMissing},
  };
}

// GoogleTest finds this overload through the argument's type and uses it instead of dumping the
// raw bytes of the struct.
void PrintTo(const HostileCase& c, std::ostream* os) { *os << c.file; }
