/*
 * Checks a caller's ImageView and copies its pixels into the engine's unpadded bottom-up rows,
 * either as BGR triples or as single grey bytes. validate has to accept the view first, because
 * the converters do no bounds checks of their own. Both converters walk the picture from its top
 * row, find that row in memory through the stride and row order, and write it at the mirrored
 * place in the output.
 */
#include "engine/api/image_rows.h"

#include <cstddef>
#include <limits>

#include "engine/locator/workspace.h"

namespace qr2d {

namespace {

// c over white by alpha a, rounded: opaque pixels keep their value.
std::uint8_t OverWhite(std::uint8_t c, std::uint8_t a) {
  // Adding 127 before the division rounds to nearest. For c = 100 and a = 128 the sum is 12800 +
  // 32385 + 127 = 45312, which gives 177; a = 0 gives 255 whatever c is.
  return static_cast<std::uint8_t>((c * a + 255 * (255 - a) + 127) / 255);
}

void ConvertRow(PixelFormat format, const std::uint8_t* src, int width, std::uint8_t* dst) {
  // dst is captured by reference, so each call moves the output on by one pixel. Arguments go in
  // blue, green, red order, which is why the RGB cases pass their bytes reversed.
  const auto put = [&dst](std::uint8_t b, std::uint8_t g, std::uint8_t r) {
    dst[0] = b, dst[1] = g, dst[2] = r;
    dst += 3;
  };
  switch (format) {
    case PixelFormat::Grey8:
      for (int x = 0; x < width; ++x) put(src[x], src[x], src[x]);
      return;
    case PixelFormat::YUYV:  // Y at every even byte
      for (int x = 0; x < width; ++x) put(src[2 * x], src[2 * x], src[2 * x]);
      return;
    case PixelFormat::RGB24:
      for (int x = 0; x < width; ++x, src += 3) put(src[2], src[1], src[0]);
      return;
    case PixelFormat::BGR24:
      for (int x = 0; x < width; ++x, src += 3) put(src[0], src[1], src[2]);
      return;
    case PixelFormat::RGBA32:
      for (int x = 0; x < width; ++x, src += 4)
        put(OverWhite(src[2], src[3]), OverWhite(src[1], src[3]), OverWhite(src[0], src[3]));
      return;
    case PixelFormat::BGRA32:
      for (int x = 0; x < width; ++x, src += 4)
        put(OverWhite(src[0], src[3]), OverWhite(src[1], src[3]), OverWhite(src[2], src[3]));
      return;
  }
}

}  // namespace

std::size_t bytesPerPixel(PixelFormat format) {
  switch (format) {
    case PixelFormat::Grey8: return 1;
    case PixelFormat::YUYV: return 2;
    case PixelFormat::RGB24:
    case PixelFormat::BGR24: return 3;
    case PixelFormat::RGBA32:
    case PixelFormat::BGRA32: return 4;
  }
  // A format outside the enum gives 0, which validate takes as the sign of an unknown format.
  return 0;
}

Error validate(const ImageView& view) {
  if (view.data == nullptr) return Error::NoPixels;
  if (view.width < 1 || view.height < 1) return Error::BadSize;
  // The product is taken in 64 bits, because two int sides can overflow 32: 65536 x 65536 is
  // already 2^32.
  if (std::int64_t{view.width} * view.height > kQrMaxPicturePixels) return Error::BadSize;
  const std::size_t pixelBytes = bytesPerPixel(view.format);
  if (pixelBytes == 0) return Error::BadFormat;
  if (view.rowOrder != RowOrder::TopDown && view.rowOrder != RowOrder::BottomUp) return Error::BadFormat;
  // YUYV stores pixels in pairs that share their colour bytes, so an odd width would end in the
  // middle of a pair.
  if (view.format == PixelFormat::YUYV && view.width % 2 != 0) return Error::BadFormat;
  const std::size_t rowBytes = static_cast<std::size_t>(view.width) * pixelBytes;
  const std::size_t stride = view.rowStride();
  // Past this test stride is at least rowBytes, hence at least 1, and the division below cannot be
  // by zero.
  if (stride < rowBytes) return Error::BadStride;
  const std::size_t rows = static_cast<std::size_t>(view.height) - 1;
  // Tests by division that rows * stride + rowBytes fits in size_t, so the sum in the next check
  // cannot wrap round to a small number.
  if (rows > (std::numeric_limits<std::size_t>::max() - rowBytes) / stride) return Error::BufferTooSmall;
  // The last row needs no padding after it. An RGB24 picture 10 wide and 3 high with stride 32
  // needs 2 * 32 + 30 = 94 bytes, not 96.
  if (view.size < rows * stride + rowBytes) return Error::BufferTooSmall;
  return Error::Ok;
}

void ToBottomUpBgr(const ImageView& view, std::vector<std::uint8_t>& bgr) {
  const std::size_t width = static_cast<std::size_t>(view.width);
  const std::size_t height = static_cast<std::size_t>(view.height);
  const std::size_t stride = view.rowStride();
  bgr.resize(3 * width * height);
  for (std::size_t y = 0; y < height; ++y) {
    // Row y from the top of the picture; the engine stores the top row last.
    const std::size_t memoryRow = view.rowOrder == RowOrder::TopDown ? y : height - 1 - y;
    ConvertRow(view.format, view.data + memoryRow * stride, view.width, bgr.data() + (height - 1 - y) * 3 * width);
  }
}

bool IsGrey(const ImageView& view) { return view.format == PixelFormat::Grey8 || view.format == PixelFormat::YUYV; }

void ToBottomUpGrey(const ImageView& view, std::vector<std::uint8_t>& grey) {
  const std::size_t width = static_cast<std::size_t>(view.width);
  const std::size_t height = static_cast<std::size_t>(view.height);
  const std::size_t stride = view.rowStride();
  const std::size_t step = view.format == PixelFormat::YUYV ? 2 : 1;  // Y at every other byte
  grey.resize(width * height);
  for (std::size_t y = 0; y < height; ++y) {
    // For a bottom-up view memoryRow equals the output row, so the row order is kept; for a
    // top-down view of height 3, memory row 0 goes to output row 2.
    const std::size_t memoryRow = view.rowOrder == RowOrder::TopDown ? y : height - 1 - y;
    const std::uint8_t* src = view.data + memoryRow * stride;
    std::uint8_t* dst = grey.data() + (height - 1 - y) * width;
    for (std::size_t x = 0; x < width; ++x) dst[x] = src[x * step];
  }
}

}  // namespace qr2d
