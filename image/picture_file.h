// SPDX-License-Identifier: Apache-2.0
// One entry for reading any picture file into a DibImage, as both front ends
// do. The file is opened once and its first bytes choose the reader: PNG by
// its signature; a name ending in ".bmp" (any case) goes to the BMP reader;
// otherwise JPEG by its start-of-image marker and BMP by "BM". Files that
// cannot be measured first (pipes, FIFOs, /dev/fd/N) are read whole, up to
// PictureStreamByteLimit.
#pragma once

#include <cstdint>
#include <filesystem>
#include <span>
#include <string>

#include "image/bmp_file.h"
#include "image/dib_image.h"
#include "image/picture_limits.h"
#include "image/picture_messages.h"

namespace qr2d::engine {

enum class PictureFormat { Bmp, Jpeg, Png, Unknown };

enum class PictureReadStatus {
  PictureOk,
  BmpOpenFailed,
  BmpHeaderReadFailed,
  BmpNotBitmap,
  BmpBadSize,
  BmpDataReadFailed,
  BmpUnsupportedDepth,
  BmpNoMemory,
  JpegReadFailed,  // a JPEG that libjpeg could not decode (its message went to the callback)
  PngReadFailed,   // a PNG that libpng could not decode (its message went to the callback)
  // Before any reader runs; systemError holds the system's reason.
  PictureNotFound,     // no such file, or a link to one that is gone
  PictureIsFolder,     // the path names a folder
  PictureUnreadable,   // the file exists but cannot be opened or read (permission denied, ...)
  // What the first bytes tell.
  PictureEmpty,          // the file holds no bytes at all
  PictureUnknownFormat,  // neither BMP, JPEG nor PNG
  PictureTooLarge,       // more pixels than PictureLimits allow (the reader's message gives the size)
};

struct PictureReadResult {
  PictureReadStatus status = PictureReadStatus::PictureOk;
  PictureFormat format = PictureFormat::Bmp;  // the reader that was used (Unknown: none)
  int bitCount = 0;                           // the file's own bits per pixel (BMP: 8 or 24)
  int systemError = 0;                        // errno of an open or read failure, else 0

  bool Ok() const { return status == PictureReadStatus::PictureOk; }
};

// The plain words the user sees for a status ("" for PictureOk): "This file
// is not a picture (or is damaged)", "There is no such file", ...
const char* PictureReadStatusText(PictureReadStatus status);

// The status's words followed, where the system gave a reason the words do
// not already tell, by that reason (strerror) after the path when one is given:
//   "The file cannot be opened: photos/x.png: Permission denied"
// Without a path (a caller that prints the path before it) the reason
// follows the words directly.
std::string PictureReadText(const PictureReadResult& result, const std::filesystem::path& path = {});

// The picture status of a BMP reader status.
PictureReadStatus ToPictureReadStatus(BmpReadStatus status);

// Reads a picture file into image. On failure image is left as it was.
// JPEG files are decoded straight into the DibImage, with the same pixels a
// temporary BMP file would have carried.
PictureReadResult ReadPictureFile(const std::filesystem::path& path, DibImage& image,
                                  const PictureMessageCallback& messages = {}, const PictureLimits& limits = {});

// Reads a picture held in memory (standard input, say), chosen by its first
// bytes alone: PNG by its signature, BMP when it starts with "BM", JPEG by
// its start-of-image marker.
PictureReadResult ReadPictureBytes(std::span<const std::uint8_t> bytes, DibImage& image,
                                   const PictureMessageCallback& messages = {}, const PictureLimits& limits = {});

}  // namespace qr2d::engine
