// SPDX-License-Identifier: Apache-2.0
// JPEG files: ReadJpegBytes from memory, CDibFile::LoadJpeg through a file,
// ReadJpegImage and ReadPictureFile straight into a DibImage. All must
// agree: the CDibFile bitmap is the decoded picture turned into padded
// bottom-up blue-green-red rows, and the DibImage those rows unpadded.
#include <cstddef>

#include "image/dib_file.h"
#include "image/jpeg_file.h"
#include "image/picture_file.h"
#include "image/picture_limits.h"
#include "targets/fuzz_check.h"
#include "targets/fuzz_targets.h"
#include "targets/picture_checks.h"

using namespace qr2d::engine;

namespace {

// Each input is read four times; with pictures of at most 512 x 512 pixels
// even the most scans allowed cost a fraction of a second, so a slow input
// means a bound was lost.
constexpr PictureLimits kLimits{512 * 512};

void CheckMessage(PictureMessageKind, const char* caption, const char* text) {
  FuzzCheck(caption != nullptr && text != nullptr);
}

// The bitmap holds rgb (top-down red-green-blue) in BMP file order.
void CheckBitmapMatches(const CDibFile& dib, const std::vector<std::uint8_t>& rgb, int width, int height) {
  const BITMAPINFOHEADER& h = dib.Header();
  FuzzCheck(h.biWidth == width && h.biHeight == height && h.biBitCount == 24 && h.biCompression == 0);
  const std::size_t stride = (static_cast<std::size_t>(width) * 24 + 31) / 32 * 4;
  FuzzCheck(h.biSizeImage == stride * height);
  const auto pixels = dib.Pixels();
  FuzzCheck(pixels.size() == stride * height);
  for (int y = 0; y < height; ++y) {
    const std::uint8_t* file = pixels.data() + static_cast<std::size_t>(height - 1 - y) * stride;
    const std::uint8_t* top = rgb.data() + static_cast<std::size_t>(y) * width * 3;
    for (int x = 0; x < width; ++x)
      FuzzCheck(file[3 * x] == top[3 * x + 2] && file[3 * x + 1] == top[3 * x + 1] && file[3 * x + 2] == top[3 * x]);
  }
}

}  // namespace

bool FuzzJpegReader(FuzzInput input) {
  const PictureMessageCallback messages = CheckMessage;
  int width = -1;
  int height = -1;
  const std::vector<std::uint8_t> rgb = ReadJpegBytes(input, width, height, messages, kLimits);

  const FuzzMemoryFile file(input);
  CDibFile dib;
  const bool ok = dib.LoadJpeg(file.Path(), messages, kLimits);
  FuzzCheck(ok == !rgb.empty());

  DibImage direct;
  const JpegReadStatus directStatus = ReadJpegImage(input, direct, messages, kLimits);
  FuzzCheck((directStatus == JpegReadStatus::JpegOk) == ok);
  // The picture layer takes files that start as a JPEG to the same reader.
  const bool startsAsJpeg = input.size() >= 2 && input[0] == 0xFF && input[1] == 0xD8;
  DibImage picture;
  const PictureReadResult read = ReadPictureFile(file.Path(), picture, messages, kLimits);
  if (startsAsJpeg) FuzzCheck(read.Ok() == ok && picture.block == direct.block);
  if (!startsAsJpeg) FuzzCheck(!ok);  // libjpeg wants the start-of-image marker first

  if (!ok) {
    FuzzCheck(width == 0 && height == 0);
    FuzzCheck(dib.Empty());
    FuzzCheck(direct.Empty());
    return false;
  }
  FuzzCheck(PictureSizeAllowed(width, height, kLimits));
  FuzzCheck(rgb.size() == static_cast<std::size_t>(width) * height * 3);
  CheckBitmapMatches(dib, rgb, width, height);

  DibImage image;
  FuzzCheck(dib.CopyToDibImage(image));
  FuzzCheckPictureRead(input, image);
  FuzzCheck(image.Width() == width && image.Height() == height);
  FuzzCheck(direct.block == image.block);
  return true;
}
