// SPDX-License-Identifier: Apache-2.0
// JPEG files written through libjpeg, of every kind the readers meet, for
// the tests, the fuzz seeds and the benchmark.
#pragma once

#include <cstdint>
#include <functional>
#include <vector>

namespace hostile {

struct JpegKind {
  int components = 3;       // 1 grey, 3 RGB, 4 CMYK; 2 of no colour space
  int quality = 75;
  bool progressive = false;
  bool arithmetic = false;  // arithmetic coding instead of Huffman
  int restartInterval = 0;  // MCUs between restart markers, 0 for none
  bool fullChroma = false;  // 4:4:4 instead of the default 4:2:0
};

// A width x height JPEG of the kind; row(y, samples) fills row y (from the
// top) with width x components samples. Throws std::runtime_error when
// libjpeg refuses.
std::vector<std::uint8_t> WriteJpeg(int width, int height, const JpegKind& kind,
                                    const std::function<void(int, std::uint8_t*)>& row);

}  // namespace hostile
