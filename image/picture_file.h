// One entry for reading any picture file into a DibImage, as both front ends
// do: PNG by its first bytes; otherwise a name ending in ".bmp" (any case)
// goes to the BMP reader and everything else to the JPEG reader.
#pragma once

#include <cstdint>
#include <filesystem>
#include <span>

#include "image/bmp_file.h"
#include "image/dib_image.h"
#include "image/picture_messages.h"

enum class PictureFormat { Bmp, Jpeg, Png };

enum class PictureReadStatus {
  PictureOk,
  BmpOpenFailed,
  BmpHeaderReadFailed,
  BmpNotBitmap,
  BmpBadSize,
  BmpDataReadFailed,
  BmpUnsupportedDepth,
  BmpNoMemory,
  JpegReadFailed,  // CDibFile::LoadJpeg failed (its message went to the callback)
  PngReadFailed,   // the PNG reader failed (its message went to the callback)
};

struct PictureReadResult {
  PictureReadStatus status = PictureReadStatus::PictureOk;
  PictureFormat format = PictureFormat::Bmp;  // the reader that was used
  int bitCount = 0;                           // the file's own bits per pixel (BMP: 8 or 24)

  bool Ok() const { return status == PictureReadStatus::PictureOk; }
};

// The words the user sees for a status ("" for PictureOk); the BMP statuses
// have the texts of BmpReadStatusText, JPEG and PNG failures "Unknow File Format".
const char* PictureReadStatusText(PictureReadStatus status);

// The picture status of a BMP reader status.
PictureReadStatus ToPictureReadStatus(BmpReadStatus status);

// Reads a picture file into image. On failure image is left as it was. JPEG
// files are decoded with CDibFile and handed over in memory, with the same
// pixels a temporary BMP file would have carried.
PictureReadResult ReadPictureFile(const std::filesystem::path& path, DibImage& image,
                                  const PictureMessageCallback& messages = {});

// Reads a picture held in memory (standard input, say): PNG by its signature,
// BMP when it starts with "BM", JPEG otherwise.
PictureReadResult ReadPictureBytes(std::span<const std::uint8_t> bytes, DibImage& image,
                                   const PictureMessageCallback& messages = {});
