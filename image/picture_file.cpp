#include "image/picture_file.h"

#include <array>
#include <cctype>
#include <string>

#include "image/dib_file.h"
#include "image/file_handle.h"
#include "image/png_file.h"

namespace {

// The JPEG road: decode with CDibFile, then drop its row padding.
PictureReadResult FromDibFile(bool loaded, const CDibFile& dib, DibImage& image) {
  PictureReadResult result;
  result.format = PictureFormat::Jpeg;
  if (!loaded || !dib.CopyToDibImage(image)) {
    result.status = PictureReadStatus::JpegReadFailed;
    return result;
  }
  result.bitCount = 24;
  return result;
}

PictureReadResult FromPng(bool loaded, int bitCount) {
  PictureReadResult result;
  result.format = PictureFormat::Png;
  result.status = loaded ? PictureReadStatus::PictureOk : PictureReadStatus::PngReadFailed;
  result.bitCount = loaded ? bitCount : 0;
  return result;
}

PictureReadResult FromBmp(BmpReadStatus status, int bitCount) {
  PictureReadResult result;
  result.format = PictureFormat::Bmp;
  result.status = ToPictureReadStatus(status);
  result.bitCount = status == BmpReadStatus::BmpOk ? bitCount : 0;
  return result;
}

// True when the file can be opened and starts with the PNG signature.
bool StartsAsPng(const std::filesystem::path& path) {
  UniqueFile file = OpenFile(path, "rb");
  if (!file) return false;
  std::array<std::uint8_t, 8> head{};
  return std::fread(head.data(), 1, head.size(), file.get()) == head.size() && IsPngSignature(head);
}

// The name ends in ".bmp" in any letter case.
bool HasBmpEnding(const std::filesystem::path& path) {
  const std::string& name = path.native();
  if (name.size() < 4) return false;
  std::string ending = name.substr(name.size() - 4);
  for (char& c : ending) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return ending == ".bmp";
}

}  // namespace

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
    case PictureReadStatus::JpegReadFailed:
    case PictureReadStatus::PngReadFailed: return "Unknow File Format";
  }
  return "";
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
  return PictureReadStatus::BmpNotBitmap;
}

PictureReadResult ReadPictureFile(const std::filesystem::path& path, DibImage& image,
                                  const PictureMessageCallback& messages) {
  if (StartsAsPng(path)) {
    int bitCount = 0;
    const bool loaded = ReadPngFile(path, image, bitCount, messages);
    return FromPng(loaded, bitCount);
  }
  if (HasBmpEnding(path)) {
    int bitCount = 0;
    const BmpReadStatus status = ReadBmpFile(path, image, bitCount);
    return FromBmp(status, bitCount);
  }
  CDibFile dib;
  const bool loaded = dib.LoadJpeg(path, messages);
  return FromDibFile(loaded, dib, image);
}

PictureReadResult ReadPictureBytes(std::span<const std::uint8_t> bytes, DibImage& image,
                                   const PictureMessageCallback& messages) {
  if (IsPngSignature(bytes)) {
    int bitCount = 0;
    const bool loaded = ReadPngBytes(bytes, image, bitCount, messages);
    return FromPng(loaded, bitCount);
  }
  if (bytes.size() >= 2 && bytes[0] == 'B' && bytes[1] == 'M') {
    int bitCount = 0;
    const BmpReadStatus status = ReadBmpBytes(bytes, image, bitCount);
    return FromBmp(status, bitCount);
  }
  CDibFile dib;
  const bool loaded = dib.LoadJpegBytes(bytes, messages);
  return FromDibFile(loaded, dib, image);
}
