#include "targets/fuzz_regressions.h"

#include <zlib.h>

#include "image/bmp_file.h"
#include "support/hostile_pictures.h"
#include "targets/fuzz_check.h"

namespace {

void PutBigEndian(FuzzSeed& b, std::size_t at, std::uint32_t v, int bytes) {
  for (int i = 0; i < bytes; ++i) b[at + i] = static_cast<std::uint8_t>(v >> (8 * (bytes - 1 - i)));
}

// A small grey JPEG whose frame header claims width x height.
FuzzSeed JpegClaiming(std::uint16_t width, std::uint16_t height) {
  FuzzSeed jpeg = hostile::ProgressiveScanBomb(16, 16, 1);
  for (std::size_t i = 2; i + 8 < jpeg.size(); ++i)
    if (jpeg[i] == 0xFF && (jpeg[i + 1] == 0xC0 || jpeg[i + 1] == 0xC2)) {
      PutBigEndian(jpeg, i + 5, height, 2);
      PutBigEndian(jpeg, i + 7, width, 2);
      return jpeg;
    }
  FuzzFail("no frame header", __FILE__, __LINE__);
}

// A small interlaced PNG whose IHDR claims width x height, CRC made right.
FuzzSeed InterlacedPngClaiming(std::uint32_t width, std::uint32_t height) {
  FuzzSeed png = hostile::InterlacedPngBomb(8, 8);
  constexpr std::size_t kType = 12, kData = 16;  // IHDR follows the signature
  PutBigEndian(png, kData, width, 4);
  PutBigEndian(png, kData + 4, height, 4);
  const auto crc = static_cast<std::uint32_t>(crc32(0, png.data() + kType, 4 + 13));
  PutBigEndian(png, kData + 13, crc, 4);
  return png;
}

// A BMP header claiming width x height, with no pixels after it.
FuzzSeed BmpClaiming(std::int32_t width, std::int32_t height) {
  DibImage image;
  FuzzSeed bmp;
  FuzzCheck(CreateDibImage(image, 1, 1) && WriteBmpBytes(image, bmp));
  bmp.resize(54);
  for (int i = 0; i < 4; ++i) {
    bmp[18 + i] = static_cast<std::uint8_t>(static_cast<std::uint32_t>(width) >> (8 * i));
    bmp[22 + i] = static_cast<std::uint8_t>(static_cast<std::uint32_t>(height) >> (8 * i));
  }
  return bmp;
}

}  // namespace

std::vector<FuzzSeed> MakeFuzzRegressions(std::string_view target) {
  // 20000 scans of 512 x 512 pixels: many seconds unbounded, a fraction of one within the bound.
  if (target == "jpeg_reader") return {hostile::ProgressiveScanBomb(512, 512, 20000), JpegClaiming(10000, 10000)};
  if (target == "png_reader") return {InterlacedPngClaiming(10000, 10000)};
  if (target == "bmp_reader") return {BmpClaiming(8000, 5125)};
  return {};
}
