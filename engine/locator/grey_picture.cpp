#include "engine/locator/grey_picture.h"

#include <array>
#include <new>
#include <span>

#include "engine/locator/binarize_grey.h"
#include "engine/locator/otsu_threshold.h"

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
  QrGreyLevels(QrBestSimdPath(), {pixels, 3 * n}, picture.grey, QrGreyWeights::kLuma);
  // The threshold from every other pixel of every fourth row: as good a
  // histogram for two classes, at an eighth of the cost.
  std::array<std::int64_t, 256> histogram{};
  for (std::size_t y = 0; y < static_cast<std::size_t>(height); y += 4) {
    const std::uint8_t* row = picture.grey.data() + y * static_cast<std::size_t>(width);
    for (std::size_t x = 0; x < static_cast<std::size_t>(width); x += 2) ++histogram[row[x]];
  }
  picture.threshold = QrOtsuThreshold(histogram);
  return QR_OK;
}

QrResult QrInvertGreyPicture(const QrGreyPicture& picture, QrGreyPicture& inverted) {
  try {
    inverted.grey.resize(picture.grey.size());
  } catch (const std::bad_alloc&) {
    return QR_ERR_MEMORY;
  }
  inverted.width = picture.width, inverted.height = picture.height;
  for (std::size_t i = 0; i < picture.grey.size(); ++i) inverted.grey[i] = static_cast<std::uint8_t>(255 - picture.grey[i]);
  // Dark was level < t; in the negative that is 255 - level > 255 - t, that is >= 256 - t: light.
  inverted.threshold = 256 - picture.threshold;
  return QR_OK;
}
