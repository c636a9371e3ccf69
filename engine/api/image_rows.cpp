// SPDX-License-Identifier: Apache-2.0
#include "engine/api/image_rows.h"

#include <cstddef>
#include <limits>

#include "engine/locator/binarize.h"
#include "engine/locator/binarize_grey.h"
#include "engine/locator/workspace.h"

using namespace qr2d::engine;

namespace qr2d {

namespace {

// c over white by alpha a, rounded: opaque pixels keep their value.
std::uint8_t OverWhite(std::uint8_t c, std::uint8_t a) {
  // Adding 127 before the division rounds to nearest. Alpha 0 gives (65025 + 127) / 255 = 255,
  // white whatever c is; black at alpha 128 gives (32385 + 127) / 255 = 127. The sum is done in
  // int, so it can't overflow a byte on the way.
  return static_cast<std::uint8_t>((c * a + 255 * (255 - a) + 127) / 255);
}

// The grey levels of one row of pixels with alpha, over white: the
// locator's weights on blue, green and red, or luma's (the same weights on
// red, green, blue).
template <int kRed, int kBlue>
void GreyRowOverWhite(const std::uint8_t* src, int width, GreyWeighting weighting, std::uint8_t* levels) {
  // Green is at byte 1 and alpha at byte 3 in both layouts; only red and blue change places, which
  // is what the template arguments say.
  for (int x = 0; x < width; ++x, src += 4) {
    const std::uint8_t r = OverWhite(src[kRed], src[3]), g = OverWhite(src[1], src[3]), b = OverWhite(src[kBlue], src[3]);
    // QrGreyLevel weighs its arguments by position, so swapping red and blue is all that separates
    // the two weightings.
    levels[x] = static_cast<std::uint8_t>(weighting == GreyWeighting::kFirstPass ? QrGreyLevel(b, g, r)
                                                                                 : QrGreyLevel(r, g, b));
  }
}

}  // namespace

// The number of rows comes from the size of levels, which must be a multiple of the width.
// firstRow plus that number must not pass the height, or the unsigned row arithmetic below wraps
// and reads outside the view.
void ToGreyLevels(const ImageView& view, GreyWeighting weighting, std::int32_t firstRow,
                  std::span<std::uint8_t> levels) {
  const std::size_t width = static_cast<std::size_t>(view.width);
  const std::size_t height = static_cast<std::size_t>(view.height);
  const std::size_t stride = view.rowStride();
  const std::size_t first = static_cast<std::size_t>(firstRow), rows = levels.size() / width;
  const QrSimdPath path = QrBestSimdPath();
  // The locator's weights on a row of red, green, blue are luma's on the
  // pixels, and luma's are the locator's.
  const bool locatorOrder = (view.format == PixelFormat::BGR24) == (weighting == GreyWeighting::kFirstPass);
  // RGB24 with kLuma compares false with false and takes kLocator, as BGR24 with kFirstPass does;
  // the other two pairs take kLuma. The rows with alpha don't use this and go by weighting
  // instead.
  const QrGreyWeights weights = locatorOrder ? QrGreyWeights::kLocator : QrGreyWeights::kLuma;
  // The view's rows in the order they lie in memory, which its reads stream through.
  const bool topDown = view.rowOrder == RowOrder::TopDown;
  for (std::size_t i = 0; i < rows; ++i) {
    // With a top-down view of height 10, first 2 and 3 rows, r runs 4, 3, 2 and memoryRow 5, 6, 7,
    // while the output rows are filled 2, 1, 0.
    const std::size_t r = topDown ? first + rows - 1 - i : first + i;  // from the bottom
    const std::size_t memoryRow = topDown ? height - 1 - r : r;
    const std::uint8_t* src = view.data + memoryRow * stride;
    std::uint8_t* out = levels.data() + (r - first) * width;
    switch (view.format) {
      case PixelFormat::RGB24:
      case PixelFormat::BGR24:
        QrGreyLevelsOnly(path, std::span<const std::uint8_t>(src, 3 * width), std::span<std::uint8_t>(out, width),
                         weights);
        break;
      case PixelFormat::RGBA32: GreyRowOverWhite<0, 2>(src, view.width, weighting, out); break;
      case PixelFormat::BGRA32: GreyRowOverWhite<2, 0>(src, view.width, weighting, out); break;
      case PixelFormat::Grey8:
      case PixelFormat::YUYV: break;  // not colour
    }
  }
}

// Starts at the bottom row; levels of width * height bytes make it the whole picture.
void ToGreyLevels(const ImageView& view, GreyWeighting weighting, std::span<std::uint8_t> levels) {
  ToGreyLevels(view, weighting, 0, levels);
}

// 0 stands for a value outside the enum, which validate() reports as BadFormat.
std::size_t bytesPerPixel(PixelFormat format) {
  switch (format) {
    case PixelFormat::Grey8: return 1;
    case PixelFormat::YUYV: return 2;
    case PixelFormat::RGB24:
    case PixelFormat::BGR24: return 3;
    case PixelFormat::RGBA32:
    case PixelFormat::BGRA32: return 4;
  }
  return 0;
}

// The order of the checks matters: the sizes must be known positive before they are cast to
// unsigned, and the stride known to be at least one row, hence not 0, before it divides.
Error validate(const ImageView& view) {
  if (view.data == nullptr) return Error::NoPixels;
  if (view.width < 1 || view.height < 1) return Error::BadSize;
  // Widened to 64 bits before multiplying, so two large int sides can't overflow.
  if (std::int64_t{view.width} * view.height > kQrMaxPicturePixels) return Error::BadSize;
  const std::size_t pixelBytes = bytesPerPixel(view.format);
  if (pixelBytes == 0) return Error::BadFormat;
  if (view.rowOrder != RowOrder::TopDown && view.rowOrder != RowOrder::BottomUp) return Error::BadFormat;
  // YUYV packs two pixels into four bytes, so an odd width would end in half a group.
  if (view.format == PixelFormat::YUYV && view.width % 2 != 0) return Error::BadFormat;
  const std::size_t rowBytes = static_cast<std::size_t>(view.width) * pixelBytes;
  const std::size_t stride = view.rowStride();
  if (stride < rowBytes) return Error::BadStride;
  const std::size_t rows = static_cast<std::size_t>(view.height) - 1;
  // Refuses sizes whose byte count would wrap around size_t, so that the sum in the next check is
  // exact.
  if (rows > (std::numeric_limits<std::size_t>::max() - rowBytes) / stride) return Error::BufferTooSmall;
  // The last row needs its pixels but not its padding: 4 by 3 in RGB24 with a stride of 16 needs 2
  // * 16 + 12 = 44 bytes, not 48.
  if (view.size < rows * stride + rowBytes) return Error::BufferTooSmall;
  return Error::Ok;
}

bool IsGrey(const ImageView& view) { return view.format == PixelFormat::Grey8 || view.format == PixelFormat::YUYV; }

void ToBottomUpGrey(const ImageView& view, std::vector<std::uint8_t>& grey) {
  const std::size_t width = static_cast<std::size_t>(view.width);
  const std::size_t height = static_cast<std::size_t>(view.height);
  const std::size_t stride = view.rowStride();
  const std::size_t step = view.format == PixelFormat::YUYV ? 2 : 1;  // Y at every other byte
  // A buffer passed in again keeps its capacity, so later pictures of the same size or smaller
  // allocate nothing.
  grey.resize(width * height);
  for (std::size_t y = 0; y < height; ++y) {
    // y counts from the top of the picture for either row order, so the output row below is the
    // same formula for both.
    const std::size_t memoryRow = view.rowOrder == RowOrder::TopDown ? y : height - 1 - y;
    const std::uint8_t* src = view.data + memoryRow * stride;
    std::uint8_t* dst = grey.data() + (height - 1 - y) * width;
    for (std::size_t x = 0; x < width; ++x) dst[x] = src[x * step];
  }
}

}  // namespace qr2d
