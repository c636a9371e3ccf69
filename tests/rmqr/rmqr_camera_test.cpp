// SPDX-License-Identifier: Apache-2.0
// rMQR in camera-like pictures, generated from a fixed seed with the
// corpus's scenes (a sheet seen by a pinhole camera, lens blur, sensor noise,
// uneven light): per kind of trouble a read-rate floor, and never a read of
// other bytes than the picture holds. QR_RMQR_CAMERA_PRINT=1 lists every
// picture and what was read of it.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <ostream>
#include <string>
#include <vector>

#include "qr2d/qr2d.h"
#include "support/rmqr_scenes.h"

using qr2d::Symbology;

namespace {

using rmqrscenes::Drawn;
using rmqrscenes::Shot;
using rmqrscenes::Trouble;

// Draws a seeded series of pictures for each kind of trouble, decodes them and holds the results
// to two standards. A read that matches no symbol in its picture, or repeats one, fails at once,
// while a missed symbol only lowers the rate. After the last picture the share of rMQR symbols
// read is compared with the kind's floor. Each entry at the end of the file becomes one test with
// its own picture count and floor.
struct KindCase {
  Trouble kind;
  const char* name;
  int count;
  double floor;  // share of its rMQR symbols read
};

// GoogleTest finds this by argument-dependent lookup and shows the name instead of the struct's
// raw bytes.
void PrintTo(const KindCase& c, std::ostream* os) { *os << c.name; }

class RmqrCamera : public ::testing::TestWithParam<KindCase> {};

TEST_P(RmqrCamera, ReadsAtLeastTheFloorAndNothingElse) {
  const KindCase& c = GetParam();
  const bool print = std::getenv("QR_RMQR_CAMERA_PRINT") != nullptr;
  // Each kind has its own seed, so running one alone or changing its count leaves the pictures of
  // the others as they were.
  corpus::Draw d(0x524D5152u + static_cast<std::uint32_t>(c.kind));
  qr2d::Decoder decoder;
  int rmqrDrawn = 0, rmqrRead = 0;
  for (int i = 0; i < c.count; ++i) {
    const Shot shot = rmqrscenes::MakeShot(c.kind, d);
    const render::Picture p = corpus::Render(shot.scene);
    const qr2d::ImageView view(p.pixels.data(), p.pixels.size(), p.width, p.height, qr2d::PixelFormat::BGR24, 0,
                               qr2d::RowOrder::BottomUp);
    // A decode that returns no value is not a failure here: the symbols of that picture count as
    // missed.
    const auto symbols = decoder.decode(view);
    std::vector<bool> found(shot.symbols.size(), false);
    if (symbols)
      for (const qr2d::Symbol& s : *symbols) {
        const std::string bytes(s.bytes.begin(), s.bytes.end());
        bool known = false;
        for (std::size_t k = 0; k < shot.symbols.size(); ++k)
          if (shot.symbols[k].bytes == bytes && shot.symbols[k].symbology == s.symbology) {
            EXPECT_FALSE(found[k]) << "#" << i << " read twice: " << shot.description;
            found[k] = known = true;
          }
        EXPECT_TRUE(known) << "#" << i << " read bytes it does not hold: " << shot.description;
      }
    std::string marks;
    for (std::size_t k = 0; k < shot.symbols.size(); ++k) {
      marks += found[k] ? '+' : '-';
      // Symbols of other kinds show in the marks and may be read, but stay out of the rate.
      if (shot.symbols[k].symbology != Symbology::RMQRCode) continue;
      ++rmqrDrawn;
      rmqrRead += found[k];
    }
    if (print) std::printf("%s #%d %s %s\n", c.name, i, marks.c_str(), shot.description.c_str());
  }
  // At least one rMQR symbol must have been drawn: 0 / 0 is NaN, which fails the comparison with
  // the floor.
  const double rate = static_cast<double>(rmqrRead) / rmqrDrawn;
  std::printf("rMQR %s: %d of %d read (%.0f%%)\n", c.name, rmqrRead, rmqrDrawn, 100 * rate);
  // With 24 symbols drawn, a floor of 0.9 needs 22 reads, since 21 give 0.875.
  EXPECT_GE(rate, c.floor);
}

INSTANTIATE_TEST_SUITE_P(Kinds, RmqrCamera,
                         ::testing::Values(KindCase{Trouble::Tilt, "tilt", 24, 0.9},
                                           KindCase{Trouble::Perspective, "perspective", 24, 0.8},
                                           KindCase{Trouble::Blur, "blur", 24, 0.85},
                                           KindCase{Trouble::SmallModules, "small modules", 24, 0.4},
                                           KindCase{Trouble::UnevenLight, "uneven light", 24, 0.75},
                                           KindCase{Trouble::Mirrored, "mirrored", 24, 0.9},
                                           KindCase{Trouble::Several, "several", 16, 0.85}),
                         [](const auto& info) {
                           // Test names may hold no spaces, so "small modules" becomes
                           // small_modules.
                           std::string name = info.param.name;
                           std::replace(name.begin(), name.end(), ' ', '_');
                           return name;
                         });

}  // namespace
