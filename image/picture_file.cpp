// SPDX-License-Identifier: Apache-2.0
#include "image/picture_file.h"

#include <sys/stat.h>

#include <array>
#include <cctype>
#include <cerrno>
#include <cstring>
#include <new>
#include <vector>

#include "image/byte_source.h"
#include "image/file_handle.h"
#include "image/jpeg_file.h"
#include "image/png_file.h"

namespace qr2d::engine {

namespace {

// Takes a picture from a path or from memory, picks the BMP, JPEG or PNG reader by the first bytes
// and the name, and folds that reader's outcome into one PictureReadResult. ReadPictureFile hands
// a regular file on as a seekable source and first collects other streams in a vector;
// ReadPictureBytes starts from bytes already held. Both wrap their input in a PictureInput and
// meet in ReadPicture. The byte source and libjpeg share one FILE, so its position must be reset
// between them. Failures travel as results, with errno kept where the system gave one.
PictureReadResult Failed(PictureReadStatus status, PictureFormat format, int systemError = 0) {
  PictureReadResult result;
  result.status = status;
  result.format = format;
  result.systemError = systemError;
  return result;
}

// A success: status and systemError keep their defaults, PictureOk and 0.
PictureReadResult Read(PictureFormat format, int bitCount) {
  PictureReadResult result;
  result.format = format;
  result.bitCount = bitCount;
  return result;
}

// Why a file could not be opened, as the front ends tell it.
PictureReadResult OpenFailed(int error) {
  // ENOTDIR counts as not found because a parent in the path is a plain file, so nothing can exist
  // below it.
  const PictureReadStatus status = error == ENOENT || error == ENOTDIR ? PictureReadStatus::PictureNotFound
                                   : error == EISDIR                   ? PictureReadStatus::PictureIsFolder
                                                                       : PictureReadStatus::PictureUnreadable;
  return Failed(status, PictureFormat::Unknown, error);
}

// The name ends in ".bmp" in any letter case.
bool HasBmpEnding(const std::filesystem::path& path) {
  const std::string& name = path.native();
  // Without this test size() - 4 would wrap for a short name and substr would throw.
  if (name.size() < 4) return false;
  std::string ending = name.substr(name.size() - 4);
  // tolower is defined only for unsigned char values and EOF, so a negative char from a non-ASCII
  // name must be converted first.
  for (char& c : ending) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return ending == ".bmp";
}

// Little-endian and signed, whatever the host's byte order: 80 02 00 00 gives 640, FF FF FF FF
// gives -1.
std::int32_t Int32At(std::span<const std::uint8_t, 4> b) {
  return static_cast<std::int32_t>(static_cast<std::uint32_t>(b[0]) | static_cast<std::uint32_t>(b[1]) << 8 |
                                   static_cast<std::uint32_t>(b[2]) << 16 | static_cast<std::uint32_t>(b[3]) << 24);
}

// The BMP reader's BmpBadSize covers three things; the header tells which.
PictureReadStatus BadBmpSize(ByteSource& source, const PictureLimits& limits) {
  std::array<std::uint8_t, 8> size{};  // biWidth, biHeight
  // The 14-byte file header and the 4-byte biSize come before biWidth, hence 18. If the fields are
  // cut short, the reader's own verdict stands.
  if (source.ReadAt(18, size) != size.size()) return PictureReadStatus::BmpBadSize;
  // Held in 64 bits so that negating the lowest 32-bit height, -2147483648, cannot overflow.
  const std::int64_t w = Int32At(std::span(size).first<4>()), h = Int32At(std::span(size).last<4>());
  const std::int64_t rows = h < 0 ? -h : h;  // a negative height is a top-down file
  // PictureSizeAllowed also refuses sides of zero or less, so those are ruled out first. 70000 x
  // 10 breaks the 65535 side limit and is PictureTooLarge; 0 x 10 stays BmpBadSize.
  if (w > 0 && rows > 0 && !PictureSizeAllowed(w, rows, limits)) return PictureReadStatus::PictureTooLarge;
  return PictureReadStatus::BmpBadSize;
}

// The bytes of one picture file: a source for the readers that seek, and
// for libjpeg the open stream, or the same bytes in memory.
struct PictureInput {
  // All three members are borrowed: the source, the stream and the bytes must outlive the read.
  ByteSource& source;
  std::FILE* file = nullptr;               // when read from a seekable file
  std::span<const std::uint8_t> bytes;     // otherwise
};

PictureReadResult ReadBmp(const PictureInput& in, DibImage& image, const PictureLimits& limits) {
  int bitCount = 0;
  const BmpReadStatus status = ReadBmpSource(in.source, image, bitCount, limits);
  if (status == BmpReadStatus::BmpOk) return Read(PictureFormat::Bmp, bitCount);
  // Only BmpBadSize needs a second look at the header; the other statuses map one to one.
  const PictureReadStatus s =
      status == BmpReadStatus::BmpBadSize ? BadBmpSize(in.source, limits) : ToPictureReadStatus(status);
  return Failed(s, PictureFormat::Bmp);
}

PictureReadResult ReadPng(const PictureInput& in, DibImage& image, const PictureMessageCallback& messages,
                          const PictureLimits& limits) {
  int bitCount = 0;
  switch (ReadPngSource(in.source, image, bitCount, messages, limits)) {
    case PngReadStatus::PngOk: return Read(PictureFormat::Png, bitCount);
    case PngReadStatus::PngTooLarge: return Failed(PictureReadStatus::PictureTooLarge, PictureFormat::Png);
    case PngReadStatus::PngFailed: break;
  }
  // PngFailed lands here. The status is general; libpng's own words went to the messages callback.
  return Failed(PictureReadStatus::PngReadFailed, PictureFormat::Png);
}

PictureReadResult ReadJpeg(const PictureInput& in, DibImage& image, const PictureMessageCallback& messages,
                           const PictureLimits& limits) {
  JpegReadStatus status;
  if (in.file != nullptr) {
    // ReadPicture has already read the signature through this same stream, and libjpeg reads from
    // the current position, so it must be set back to the start.
    if (fseeko(in.file, 0, SEEK_SET) != 0) return Failed(PictureReadStatus::PictureUnreadable, PictureFormat::Jpeg, errno);
    status = ReadJpegImage(in.file, image, messages, limits);
  } else {
    status = ReadJpegImage(in.bytes, image, messages, limits);
  }
  switch (status) {
    // JPEG results report 24 bits whatever the file's own component count.
    case JpegReadStatus::JpegOk: return Read(PictureFormat::Jpeg, 24);
    case JpegReadStatus::JpegTooLarge: return Failed(PictureReadStatus::PictureTooLarge, PictureFormat::Jpeg);
    case JpegReadStatus::JpegFailed: break;
  }
  return Failed(PictureReadStatus::JpegReadFailed, PictureFormat::Jpeg);
}

// Chooses the reader by the first bytes: PNG and JPEG by their signatures,
// whatever the name; otherwise a ".bmp" name goes to the BMP reader, whose
// words tell what is wrong with a damaged bitmap.
PictureReadResult ReadPicture(const PictureInput& in, bool bmpName, DibImage& image,
                              const PictureMessageCallback& messages, const PictureLimits& limits) {
  std::array<std::uint8_t, 8> head{};
  const std::size_t got = in.source.ReadAt(0, head);
  // A read error also gives a short count. Unless it is caught here, a failing disk could pass for
  // an empty or unknown file.
  if (in.file != nullptr && std::ferror(in.file))
    return Failed(PictureReadStatus::PictureUnreadable, PictureFormat::Unknown, errno);
  // Cut to the bytes really read, so the zero filling of head is never compared as file content.
  const std::span<const std::uint8_t> first(head.data(), got);
  if (IsPngSignature(first)) return ReadPng(in, image, messages, limits);
  if (got >= 2 && head[0] == 0xFF && head[1] == 0xD8) return ReadJpeg(in, image, messages, limits);
  // Comes before the empty test, so an empty file named ".bmp" gets the BMP reader's verdict, not
  // PictureEmpty.
  if (bmpName) return ReadBmp(in, image, limits);
  if (got == 0) return Failed(PictureReadStatus::PictureEmpty, PictureFormat::Unknown);
  // A bitmap under another name, or one from memory, where there is no name to go by.
  if (got >= 2 && head[0] == 'B' && head[1] == 'M') return ReadBmp(in, image, limits);
  return Failed(PictureReadStatus::PictureUnknownFormat, PictureFormat::Unknown);
}

// A stream that cannot be measured first, read whole; false (errno set) on
// a read error, tooLong when it holds more than the limit.
bool ReadWholeStream(std::FILE* file, std::int64_t limit, std::vector<std::uint8_t>& bytes, bool& tooLong) {
  tooLong = false;
  std::array<std::uint8_t, 65536> chunk;
  std::size_t got = 0;
  while ((got = std::fread(chunk.data(), 1, chunk.size(), file)) > 0) {
    // Tested before the chunk is added, so bytes never grows past the limit. With the default
    // limits that is 4 * 40,000,000 + 1,048,576 = 161,048,576 bytes. The return value is true here
    // because nothing failed to read; callers must look at tooLong too.
    if (static_cast<std::int64_t>(bytes.size() + got) > limit) {
      tooLong = true;
      return true;
    }
    bytes.insert(bytes.end(), chunk.data(), chunk.data() + got);
  }
  // fread returns 0 both at the end and on an error; only ferror tells them apart.
  return !std::ferror(file);
}

}  // namespace

// Statuses that share a meaning with a BMP one borrow its words, so the two stay alike. There is
// no default case, which lets a compiler warn when a new status has no text.
const char* PictureReadStatusText(PictureReadStatus status) {
  switch (status) {
    case PictureReadStatus::PictureOk: return BmpReadStatusText(BmpReadStatus::BmpOk);
    case PictureReadStatus::BmpOpenFailed: return BmpReadStatusText(BmpReadStatus::BmpOpenFailed);
    case PictureReadStatus::BmpHeaderReadFailed: return BmpReadStatusText(BmpReadStatus::BmpHeaderReadFailed);
    case PictureReadStatus::BmpNotBitmap: return BmpReadStatusText(BmpReadStatus::BmpNotBitmap);
    case PictureReadStatus::BmpBadSize: return BmpReadStatusText(BmpReadStatus::BmpBadSize);
    case PictureReadStatus::BmpDataReadFailed: return BmpReadStatusText(BmpReadStatus::BmpDataReadFailed);
    case PictureReadStatus::BmpUnsupportedDepth: return BmpReadStatusText(BmpReadStatus::BmpUnsupportedDepth);
    case PictureReadStatus::BmpNoMemory: return BmpReadStatusText(BmpReadStatus::BmpNoMemory);
    case PictureReadStatus::JpegReadFailed: return "The JPEG picture is damaged and cannot be read";
    case PictureReadStatus::PngReadFailed: return "The PNG picture is damaged and cannot be read";
    case PictureReadStatus::PictureUnknownFormat: return BmpReadStatusText(BmpReadStatus::BmpNotBitmap);
    case PictureReadStatus::PictureNotFound: return "There is no such file";
    case PictureReadStatus::PictureIsFolder: return "This is a folder, not a picture file";
    case PictureReadStatus::PictureUnreadable: return BmpReadStatusText(BmpReadStatus::BmpOpenFailed);
    case PictureReadStatus::PictureEmpty: return "The file is empty";
    case PictureReadStatus::PictureTooLarge: return "The picture is too large";
  }
  return "";
}

std::string PictureReadText(const PictureReadResult& result, const std::filesystem::path& path) {
  std::string text = PictureReadStatusText(result.status);
  // A missing file or a folder is said in full by the words themselves.
  const bool said = result.status == PictureReadStatus::PictureNotFound || result.status == PictureReadStatus::PictureIsFolder;
  // With no system error the path is left out as well, even if the caller gave one.
  if (result.systemError == 0 || said) return text;
  text += ": ";
  if (!path.empty()) text += path.string() + ": ";
  return text + std::strerror(result.systemError);
}

PictureReadStatus ToPictureReadStatus(BmpReadStatus status) {
  switch (status) {
    case BmpReadStatus::BmpOk: return PictureReadStatus::PictureOk;
    case BmpReadStatus::BmpOpenFailed: return PictureReadStatus::BmpOpenFailed;
    case BmpReadStatus::BmpHeaderReadFailed: return PictureReadStatus::BmpHeaderReadFailed;
    case BmpReadStatus::BmpNotBitmap: return PictureReadStatus::BmpNotBitmap;
    case BmpReadStatus::BmpBadSize: return PictureReadStatus::BmpBadSize;
    case BmpReadStatus::BmpDataReadFailed: return PictureReadStatus::BmpDataReadFailed;
    case BmpReadStatus::BmpUnsupportedDepth: return PictureReadStatus::BmpUnsupportedDepth;
    case BmpReadStatus::BmpNoMemory: return PictureReadStatus::BmpNoMemory;
  }
  // Reached only by a value outside the enumerators.
  return PictureReadStatus::BmpNotBitmap;
}

PictureReadResult ReadPictureFile(const std::filesystem::path& path, DibImage& image,
                                  const PictureMessageCallback& messages, const PictureLimits& limits) {
  // Opened once: a FIFO or a /dev/fd path yields its bytes only once.
  UniqueFile file(std::fopen(path.c_str(), "rb"));
  // errno is read at once, before another library call can change it.
  if (!file) return OpenFailed(errno);
  struct stat info;
  // Asks about the open descriptor, not the path, so the answer holds for the very file opened
  // even if the path is replaced meanwhile.
  if (fstat(fileno(file.get()), &info) != 0) return OpenFailed(errno);
  // On POSIX systems opening a folder for reading can succeed and only reading it fails, so the
  // error is supplied here.
  if (S_ISDIR(info.st_mode)) return OpenFailed(EISDIR);
  const bool bmpName = HasBmpEnding(path);
  // Only regular files are taken as seekable; pipes, FIFOs and devices go through the buffer
  // below.
  if (S_ISREG(info.st_mode)) {
    FileByteSource source(file.get());
    return ReadPicture({source, file.get(), {}}, bmpName, image, messages, limits);
  }
  std::vector<std::uint8_t> bytes;
  bool tooLong = false;
  try {
    if (!ReadWholeStream(file.get(), PictureStreamByteLimit(limits), bytes, tooLong))
      return Failed(PictureReadStatus::PictureUnreadable, PictureFormat::Unknown, errno);
  } catch (const std::bad_alloc&) {
    // Covers the growth of the buffer only; the decoding below is outside this try block.
    return Failed(PictureReadStatus::BmpNoMemory, PictureFormat::Unknown);
  }
  if (tooLong) return Failed(PictureReadStatus::PictureTooLarge, PictureFormat::Unknown);
  // Made after the vector has its final size, since growth would move the storage that the source
  // and the span refer to.
  MemoryByteSource source(bytes);
  return ReadPicture({source, nullptr, bytes}, bmpName, image, messages, limits);
}

PictureReadResult ReadPictureBytes(std::span<const std::uint8_t> bytes, DibImage& image,
                                   const PictureMessageCallback& messages, const PictureLimits& limits) {
  MemoryByteSource source(bytes);
  // With no name to go by, false leaves "BM" as the only way to the BMP reader, and an empty span
  // gives PictureEmpty.
  return ReadPicture({source, nullptr, bytes}, false, image, messages, limits);
}

}  // namespace qr2d::engine
