// SPDX-License-Identifier: Apache-2.0
// PNG files from memory and through a file, as the BMP target.
#include "image/png_file.h"
#include "targets/fuzz_check.h"
#include "targets/fuzz_targets.h"
#include "targets/picture_checks.h"

using namespace qr2d::engine;

namespace {

void CheckMessage(PictureMessageKind, const char* caption, const char* text) {
  FuzzCheck(caption != nullptr && text != nullptr);
}

}  // namespace

bool FuzzPngReader(FuzzInput input) {
  const PictureMessageCallback messages = CheckMessage;
  DibImage image;
  // Still -1 after a refusal, which shows the reader left it alone.
  int bits = -1;
  const bool ok = ReadPngBytes(input, image, bits, messages);

  const FuzzMemoryFile file(input);
  DibImage fromFile;
  int fileBits = -1;
  // Both ways in must agree on success before either result is looked at.
  FuzzCheck(ReadPngFile(file.Path(), fromFile, fileBits, messages) == ok);

  if (!ok) {
    FuzzCheck(image.Empty() && bits == -1);
    FuzzCheck(fromFile.Empty() && fileBits == -1);
    return false;
  }
  // From 1-bit grey up to four 16-bit channels, 4 x 16 = 64.
  FuzzCheck(bits >= 1 && bits <= 64);
  FuzzCheckPictureRead(input, image);
  // Equal blocks carry the checks made on image over to fromFile.
  FuzzCheck(fromFile.block == image.block && fileBits == bits);
  return true;
}
