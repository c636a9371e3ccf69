#include "engine/locator/grey_picture.h"

#include <array>
#include <cmath>
#include <new>

#include "engine/locator/binarize.h"

bool QrGreyPicture::DarkAtPoint(double x, double y) const {
  if (!(x >= 0 && y >= 0 && x < width && y < height)) return false;  // also NaN
  return At(static_cast<std::int32_t>(x), static_cast<std::int32_t>(y)) < threshold;
}

QrResult QrMakeGreyPicture(const std::uint8_t* pixels, std::int32_t width, std::int32_t height,
                           QrGreyPicture& picture) {
  if (pixels == nullptr || width < 1 || height < 1) return QR_ERR_UNDEFINED;
  const std::size_t w = static_cast<std::size_t>(width), h = static_cast<std::size_t>(height);
  try {
    picture.grey.resize(w * h);
  } catch (const std::bad_alloc&) {
    return QR_ERR_MEMORY;
  }
  picture.width = width;
  picture.height = height;
  std::array<std::int64_t, 256> histogram{};
  for (std::size_t y = 0; y < h; ++y) {
    const std::uint8_t* in = pixels + 3 * w * (h - 1 - y);  // stored bottom-up
    std::uint8_t* out = picture.grey.data() + w * y;
    for (std::size_t x = 0; x < w; ++x, in += 3) {
      out[x] = static_cast<std::uint8_t>(QrGreyLevel(in[0], in[1], in[2]));
      ++histogram[out[x]];
    }
  }
  // The locator's threshold marks levels at or below it dark; here dark is
  // below, hence the +1.
  picture.threshold = QrIterateThreshold(histogram) + 1;
  return QR_OK;
}
