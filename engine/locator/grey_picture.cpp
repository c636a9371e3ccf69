#include "engine/locator/grey_picture.h"

#include <new>
#include <span>

#include "engine/locator/binarize.h"

bool QrGreyPicture::DarkAtPoint(double x, double y) const {
  if (!(x >= 0 && y >= 0 && x < width && y < height)) return false;  // also NaN
  return At(static_cast<std::int32_t>(x), static_cast<std::int32_t>(y)) < threshold;
}

QrResult QrMakeGreyPicture(const std::uint8_t* pixels, std::int32_t width, std::int32_t height,
                           QrGreyPicture& picture) {
  if (pixels == nullptr || width < 1 || height < 1) return QR_ERR_UNDEFINED;
  const std::size_t n = static_cast<std::size_t>(width) * static_cast<std::size_t>(height);
  try {
    picture.grey.resize(n);
  } catch (const std::bad_alloc&) {
    return QR_ERR_MEMORY;
  }
  picture.width = width;
  picture.height = height;
  // The locator's threshold marks levels at or below it dark; here dark is
  // below, hence the +1.
  picture.threshold = QrGreyLevelsAndThreshold({pixels, 3 * n}, picture.grey) + 1;
  return QR_OK;
}
