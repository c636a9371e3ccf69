// SPDX-License-Identifier: Apache-2.0
#include "targets/picture_checks.h"

#include "image/picture_dimensions.h"
#include "image/picture_limits.h"
#include "targets/fuzz_check.h"

using namespace qr2d::engine;

void FuzzCheckDibImage(const DibImage& image) {
  FuzzCheck(!image.Empty());
  // Held in 64 bits so that 3 * w * h below is not computed in int.
  const std::int64_t w = image.Width();
  const std::int64_t h = image.Height();
  FuzzCheck(PictureSizeAllowed(w, h));
  FuzzCheck(image.BitCount() == 24);
  // At least, not exactly: DIB rows are padded to four bytes, so a 2 x 2 picture takes 16 bytes,
  // not 12.
  FuzzCheck(image.Pixels().size() >= static_cast<std::size_t>(3 * w * h));
}

void FuzzCheckPictureRead(FuzzInput input, const DibImage& image) {
  FuzzCheckDibImage(image);
  const auto claimed = PeekPictureDimensions(input);
  FuzzCheck(!claimed || (claimed->width >= image.Width() && claimed->height >= image.Height()));
}
