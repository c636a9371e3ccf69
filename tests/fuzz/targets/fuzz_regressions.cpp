// SPDX-License-Identifier: Apache-2.0
#include "targets/fuzz_regressions.h"

#include "image/bmp_file.h"
#include "support/hostile_pictures.h"
#include "targets/fuzz_check.h"

using namespace qr2d::engine;

namespace {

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
  if (target == "jpeg_reader")
    return {hostile::ProgressiveScanBomb(512, 512, 20000), hostile::JpegClaiming(10000, 10000)};
  if (target == "png_reader") return {hostile::GreyPngClaiming(10000, 10000, true)};
  if (target == "bmp_reader") return {BmpClaiming(8000, 5125)};
  return {};
}
