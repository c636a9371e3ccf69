// SPDX-License-Identifier: Apache-2.0
// Camera-like pictures of Micro QR symbols (tilt, perspective, blur, small
// modules, uneven light, mirrored, several with a QR symbol on one page),
// generated from a fixed seed and read through qr2d::Decoder: each kind
// reads at least its floor of the symbols drawn, and nothing read is other
// bytes than the picture holds.
#include <gtest/gtest.h>

#include <algorithm>
#include <ostream>
#include <cstdio>
#include <string>
#include <vector>

#include "qr2d/qr2d.h"
#include "support/micro_shots.h"

namespace {

using microtest::CameraKind;

constexpr std::uint32_t kSeed = 20270104;
constexpr int kShotsPerKind = 30;

struct Floor {
  CameraKind kind;
  double share;  // of the symbols drawn
};

// Somewhat below the rates measured at this seed (of 30 pictures: tilt,
// mirrored 30; perspective, small modules, uneven light 29; blur 18, where
// the finder scans lose the most blurred finders; several 102 of 103
// symbols), so that a change that loses reads of a kind shows.
const Floor kFloors[] = {
    {CameraKind::Tilt, 0.9},         {CameraKind::Perspective, 0.9}, {CameraKind::Blur, 0.5},
    {CameraKind::SmallModules, 0.85}, {CameraKind::UnevenLight, 0.9}, {CameraKind::Mirrored, 0.9},
    {CameraKind::Several, 0.9},
};

void PrintTo(const Floor& f, std::ostream* out) {
  *out << microtest::CameraKindName(f.kind) << ", floor " << f.share;
}

class MicroCameraPictures : public ::testing::TestWithParam<Floor> {};

TEST_P(MicroCameraPictures, ReadAboveTheFloorAndNothingElse) {
  const Floor floor = GetParam();
  qr2d::Decoder decoder;
  std::size_t drawn = 0, read = 0;
  for (const microtest::MicroShot& shot : microtest::MicroShots(floor.kind, kShotsPerKind, kSeed)) {
    SCOPED_TRACE(shot.description);
    const render::Picture p = corpus::Render(shot.scene);
    const auto symbols = decoder.decode(qr2d::ImageView(p.pixels.data(), p.pixels.size(), p.width, p.height,
                                                        qr2d::PixelFormat::BGR24, 0, qr2d::RowOrder::BottomUp));
    std::vector<std::string> unread = shot.expected;
    drawn += unread.size();
    if (!symbols) continue;
    for (const qr2d::Symbol& s : *symbols) {
      const std::string bytes(s.bytes.begin(), s.bytes.end());
      const auto it = std::find(unread.begin(), unread.end(), bytes);
      // Each symbol once, and only the symbols drawn.
      ASSERT_NE(it, unread.end()) << "read \"" << bytes << "\", which the picture does not hold (or twice)";
      unread.erase(it);
      ++read;
    }
  }
  const double share = drawn == 0 ? 0 : static_cast<double>(read) / drawn;
  std::printf("%s: %zu of %zu symbols read (%.0f %%)\n", microtest::CameraKindName(floor.kind), read, drawn,
              100 * share);
  ASSERT_GT(drawn, 0u);
  EXPECT_GE(share, floor.share);
}

INSTANTIATE_TEST_SUITE_P(Kinds, MicroCameraPictures, ::testing::ValuesIn(kFloors), [](const auto& info) {
  std::string name = microtest::CameraKindName(info.param.kind);
  std::replace(name.begin(), name.end(), ' ', '_');
  return name;
});

}  // namespace
