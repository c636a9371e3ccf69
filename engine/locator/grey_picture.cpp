// SPDX-License-Identifier: Apache-2.0
#include "engine/locator/grey_picture.h"

#include <algorithm>
#include <array>
#include <new>
#include <span>

#include "engine/locator/binarize_grey.h"
#include "engine/locator/otsu_threshold.h"

namespace qr2d::engine {

namespace {

// The threshold from every other pixel of every fourth row: as good a
// histogram for two classes, at an eighth of the cost. Counted into four
// histograms in turn: neighbouring pixels mostly share a level, and one
// counter stepped pixel after pixel would wait on itself.
std::array<std::int64_t, 256> SampledHistogram(const QrGreyPicture& picture) {
  std::array<std::array<std::uint32_t, 256>, 4> counts{};
  const std::size_t width = static_cast<std::size_t>(picture.width);
  for (std::int32_t y = 0; y < picture.height; y += 4) {
    const std::uint8_t* row = picture.StoredRow(y);
    std::size_t x = 0;
    for (; x + 6 < width; x += 8) {
      ++counts[0][row[x]], ++counts[1][row[x + 2]];
      ++counts[2][row[x + 4]], ++counts[3][row[x + 6]];
    }
    for (; x < width; x += 2) ++counts[0][row[x]];
  }
  std::array<std::int64_t, 256> histogram{};
  for (std::size_t level = 0; level < 256; ++level)
    for (const auto& c : counts) histogram[level] += c[level];
  return histogram;
}

int OtsuOfSampledRows(const QrGreyPicture& picture) { return QrOtsuThreshold(SampledHistogram(picture)); }

// One row of the half-size picture: each level the mean of 2 x 2 of the
// rows a and b.
void AverageRowPair(const std::uint8_t* a, const std::uint8_t* b, std::size_t halfWidth, std::uint8_t* out) {
  for (std::size_t x = 0; x < halfWidth; ++x)
    out[x] = static_cast<std::uint8_t>((a[2 * x] + a[2 * x + 1] + b[2 * x] + b[2 * x + 1] + 2) / 4);
}

// A colour picture's half-size picture from two rows of its luma at a time,
// so that its luma is never made whole for it.
QrResult MakeHalfFromLuma(const QrPixels& pixels, std::vector<std::uint8_t>& rows, QrGreyPicture& picture) {
  if (pixels.gridLevels.fill == nullptr || pixels.width < 2 || pixels.height < 2) return QR_ERR_UNDEFINED;
  const std::size_t w = static_cast<std::size_t>(pixels.width), hw = w / 2;
  const std::int32_t hh = pixels.height / 2;
  try {
    picture.OwnLevels(static_cast<std::int32_t>(hw), hh);
    rows.resize(2 * w);
  } catch (const std::bad_alloc&) {
    return QR_ERR_MEMORY;
  }
  // Stored rows from the bottom, as the BGR picture's: of an odd height the
  // bottom row is dropped.
  for (std::int32_t y = 0; y < hh; ++y) {
    pixels.gridLevels.fill(pixels.gridLevels.context, pixels.height % 2 + 2 * y, rows);
    AverageRowPair(rows.data(), rows.data() + w, hw, picture.grey.data() + static_cast<std::size_t>(y) * hw);
  }
  picture.threshold = OtsuOfSampledRows(picture);
  return QR_OK;
}

}  // namespace

QrResult QrMakeGreyPicture(const std::uint8_t* pixels, std::int32_t width, std::int32_t height,
                           QrGreyPicture& picture) {
  if (pixels == nullptr || width < 1 || height < 1) return QR_ERR_UNDEFINED;
  const std::size_t n = static_cast<std::size_t>(width) * static_cast<std::size_t>(height);
  try {
    picture.OwnLevels(width, height);
  } catch (const std::bad_alloc&) {
    return QR_ERR_MEMORY;
  }
  QrGreyLevelsOnly(QrBestSimdPath(), {pixels, 3 * n}, picture.grey, QrGreyWeights::kLuma);
  picture.threshold = OtsuOfSampledRows(picture);
  return QR_OK;
}

QrResult QrMakeHalfGreyPicture(const std::uint8_t* pixels, std::int32_t width, std::int32_t height,
                               std::vector<std::uint8_t>& rows, QrGreyPicture& picture) {
  if (pixels == nullptr || width < 2 || height < 2) return QR_ERR_UNDEFINED;
  const std::size_t w = static_cast<std::size_t>(width), hw = w / 2, hh = static_cast<std::size_t>(height) / 2;
  try {
    picture.OwnLevels(static_cast<std::int32_t>(hw), static_cast<std::int32_t>(hh));
    rows.resize(2 * w);
  } catch (const std::bad_alloc&) {
    return QR_ERR_MEMORY;
  }
  const QrSimdPath path = QrBestSimdPath();
  // Of an odd height the bottom row is dropped, so that every point of the
  // half picture is half the displayed point of the whole one.
  const std::uint8_t* first = pixels + (height % 2) * 3 * w;
  for (std::size_t y = 0; y < hh; ++y) {
    // Two adjacent stored rows, converted by one call.
    QrGreyLevelsOnly(path, {first + 2 * y * 3 * w, 6 * w}, rows, QrGreyWeights::kLuma);
    AverageRowPair(rows.data(), rows.data() + w, hw, picture.grey.data() + y * hw);
  }
  picture.threshold = OtsuOfSampledRows(picture);
  return QR_OK;
}

QrResult QrMakeGreyPicture(const QrPixels& pixels, QrGreyPicture& picture) {
  if (pixels.kind == QrPixelKind::kBgr) return QrMakeGreyPicture(pixels.data, pixels.width, pixels.height, picture);
  if (pixels.kind == QrPixelKind::kGreyPlanes) {
    if (pixels.gridLevels.fill == nullptr || pixels.width < 1 || pixels.height < 1) return QR_ERR_UNDEFINED;
    try {
      picture.OwnLevels(pixels.width, pixels.height);
    } catch (const std::bad_alloc&) {
      return QR_ERR_MEMORY;
    }
    pixels.gridLevels.fill(pixels.gridLevels.context, 0, picture.grey);
    picture.threshold = OtsuOfSampledRows(picture);
    return QR_OK;
  }
  if (pixels.data == nullptr || pixels.width < 1 || pixels.height < 1) return QR_ERR_UNDEFINED;
  picture.width = pixels.width;
  picture.height = pixels.height;
  picture.rows = pixels.TopRow();
  picture.rowStep = pixels.Step();
  picture.threshold = OtsuOfSampledRows(picture);
  return QR_OK;
}

QrResult QrMakeHalfGreyPicture(const QrPixels& pixels, std::vector<std::uint8_t>& rows, QrGreyPicture& picture) {
  if (pixels.kind == QrPixelKind::kBgr)
    return QrMakeHalfGreyPicture(pixels.data, pixels.width, pixels.height, rows, picture);
  if (pixels.kind == QrPixelKind::kGreyPlanes) return MakeHalfFromLuma(pixels, rows, picture);
  if (pixels.data == nullptr || pixels.width < 2 || pixels.height < 2) return QR_ERR_UNDEFINED;
  const std::int32_t hw = pixels.width / 2, hh = pixels.height / 2;
  try {
    picture.OwnLevels(hw, hh);
  } catch (const std::bad_alloc&) {
    return QR_ERR_MEMORY;
  }
  // Displayed rows 2y and 2y + 1 make row y; of an odd height the bottom row
  // is dropped.
  const std::uint8_t* top = pixels.TopRow();
  const std::ptrdiff_t step = pixels.Step();
  for (std::int32_t y = 0; y < hh; ++y) {
    const std::uint8_t* a = top + 2 * y * step;
    AverageRowPair(a, a + step, static_cast<std::size_t>(hw),
                   picture.grey.data() + static_cast<std::size_t>(hh - 1 - y) * static_cast<std::size_t>(hw));
  }
  picture.threshold = OtsuOfSampledRows(picture);
  return QR_OK;
}

QrResult QrInvertGreyPicture(const QrGreyPicture& picture, QrGreyPicture& inverted) {
  try {
    inverted.OwnLevels(picture.width, picture.height);
  } catch (const std::bad_alloc&) {
    return QR_ERR_MEMORY;
  }
  const std::size_t w = static_cast<std::size_t>(picture.width);
  for (std::int32_t r = 0; r < picture.height; ++r) {
    const std::uint8_t* from = picture.StoredRow(r);
    std::uint8_t* to = inverted.grey.data() + static_cast<std::size_t>(r) * w;
    for (std::size_t x = 0; x < w; ++x) to[x] = static_cast<std::uint8_t>(~from[x]);
  }
  // Dark was level < t; in the negative that is 255 - level > 255 - t, that is >= 256 - t: light.
  inverted.threshold = 256 - picture.threshold;
  return QR_OK;
}

int QrThresholdWithinClass(const QrGreyPicture& picture, bool light) {
  std::array<std::int64_t, 256> histogram = SampledHistogram(picture);
  for (int level = 0; level < 256; ++level)
    if ((level >= picture.threshold) != light) histogram[static_cast<std::size_t>(level)] = 0;
  return QrOtsuThreshold(histogram);
}

}  // namespace qr2d::engine
