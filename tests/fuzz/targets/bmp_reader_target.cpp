// SPDX-License-Identifier: Apache-2.0
// BMP files from memory and through a file: both roads give one answer, and
// a refused file leaves the caller's image and bit count alone.
#include "image/bmp_file.h"
#include "targets/fuzz_check.h"
#include "targets/fuzz_targets.h"
#include "targets/picture_checks.h"

using namespace qr2d::engine;

bool FuzzBmpReader(FuzzInput input) {
  DibImage image;
  int bits = -1;
  const BmpReadStatus status = ReadBmpBytes(input, image, bits);
  FuzzCheck(BmpReadStatusText(status) != nullptr);

  const FuzzMemoryFile file(input);
  DibImage fromFile;
  int fileBits = -1;
  FuzzCheck(ReadBmpFile(file.Path(), fromFile, fileBits) == status);

  if (status != BmpReadStatus::BmpOk) {
    FuzzCheck(image.Empty() && bits == -1);
    FuzzCheck(fromFile.Empty() && fileBits == -1);
    return false;
  }
  FuzzCheck(bits == 1 || bits == 4 || bits == 8 || bits == 16 || bits == 24 || bits == 32);
  FuzzCheckPictureRead(input, image);
  FuzzCheck(fromFile.block == image.block && fileBits == bits);
  return true;
}
