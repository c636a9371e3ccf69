// SPDX-License-Identifier: Apache-2.0
// A program with functions of its own under names the library's internals
// use: linked against the static library, it builds only while every name
// the library defines lies in namespace qr2d (else the linker finds two of
// each). It then runs a round trip to pull in the encoder's, the decoder's
// and the picture writer's objects.
#include <qr2d/qr2d.h>

#include <cstdint>
#include <cstdio>
#include <span>
#include <vector>

bool IsValidUtf8(std::span<const std::uint8_t>) { return false; }
std::uint8_t GfMul(std::uint8_t a, std::uint8_t, int) { return a; }
int MatrixInverse(std::span<float>, std::int32_t, std::int32_t) { return 0; }
bool EncodePngRows(int, int, int, int) { return false; }
int QrDecodeMatrix() { return 0; }

int main() {
  const auto matrix = qr2d::encode("names of our own");
  if (!matrix) return 1;
  const auto png = matrix->toPng();
  if (!png || png->empty()) return 1;
  const int n = matrix->size();
  std::vector<std::uint8_t> grey(static_cast<std::size_t>(n + 8) * (n + 8), 255);
  for (int y = 0; y < n; ++y)
    for (int x = 0; x < n; ++x)
      if (matrix->dark(x, y)) grey[static_cast<std::size_t>(y + 4) * (n + 8) + x + 4] = 0;
  qr2d::Decoder decoder;
  const auto symbols = decoder.decode(qr2d::ImageView(grey.data(), grey.size(), n + 8, n + 8, qr2d::PixelFormat::Grey8));
  const bool ok = symbols && !symbols->empty() && (*symbols)[0].text == "names of our own";
  std::printf("%s\n", ok ? "read back" : "not read");
  return ok && IsValidUtf8({}) == false && GfMul(3, 5, 8) == 3 && MatrixInverse({}, 0, 0) == 0 &&
                 !EncodePngRows(0, 0, 0, 0) && QrDecodeMatrix() == 0
             ? 0
             : 1;
}
