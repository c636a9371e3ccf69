// SPDX-License-Identifier: Apache-2.0
// The grid's sampling against the map it samples through: each module is
// dark exactly where the pixel holding map.Apply of its centre is, and the
// centres it reports are those points.
#include "engine/locator/symbol_grid.h"

#include <gtest/gtest.h>

#include <random>
#include <vector>

using namespace qr2d::engine;

TEST(SymbolGridSampling, EveryModuleWhereTheMapPutsItsCentre) {
  std::mt19937 rng(41);
  std::uniform_real_distribution<double> unit(-1, 1);
  QrGreyPicture pic;
  pic.width = 97, pic.height = 83, pic.threshold = 128;
  pic.grey.resize(static_cast<std::size_t>(pic.width) * pic.height);
  for (std::uint8_t& level : pic.grey) level = static_cast<std::uint8_t>(rng() % 256);
  for (const int size : {21, 25, 57, 177})
    for (int trial = 0; trial < 4; ++trial) {
      // Turned, scaled and in perspective; the larger symbols reach beyond
      // the picture, whose outside reads light.
      QrHomography map;
      const double scale = 80.0 / size * (1 + 0.3 * unit(rng));
      map.h = {scale * (1 + 0.2 * unit(rng)), scale * 0.3 * unit(rng), 10 + 5 * unit(rng),
               scale * 0.3 * unit(rng),       scale * (1 + 0.2 * unit(rng)), 8 + 5 * unit(rng),
               0.004 * unit(rng),              0.004 * unit(rng)};
      std::vector<std::uint8_t> matrix(static_cast<std::size_t>(size) * size, 7);
      std::vector<QrPointF> centres;
      QrSampleGrid(pic, map, size, matrix, &centres);
      ASSERT_EQ(centres.size(), matrix.size());
      for (int r = 0; r < size; ++r)
        for (int c = 0; c < size; ++c) {
          const std::size_t i = static_cast<std::size_t>(r) * size + c;
          const QrPointF p = map.Apply(c + 0.5, r + 0.5);
          ASSERT_EQ(centres[i].x, p.x) << size << ": module " << r << ", " << c;
          ASSERT_EQ(centres[i].y, p.y) << size << ": module " << r << ", " << c;
          ASSERT_EQ(matrix[i], pic.DarkAtPoint(p.x, p.y) ? 1 : 0) << size << ": module " << r << ", " << c;
        }
    }
}
