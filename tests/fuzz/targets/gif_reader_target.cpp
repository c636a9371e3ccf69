// SPDX-License-Identifier: Apache-2.0
// GIF pictures from memory: read, or refused with words and the picture
// left as it was.
#include "image/gif_file.h"
#include "targets/fuzz_check.h"
#include "targets/fuzz_targets.h"
#include "targets/picture_checks.h"

using namespace qr2d::engine;

bool FuzzGifReader(FuzzInput input) {
  DibImage image;
  std::string error;
  if (!ReadGifBytes(input, image, error)) {
    FuzzCheck(!error.empty() && image.Empty());
    return false;
  }
  FuzzCheckPictureRead(input, image);
  return true;
}
