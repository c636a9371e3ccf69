// SPDX-License-Identifier: Apache-2.0
// The first pass's finders handed to the grid: in the grid picture's
// coordinates (y down, at its scale), where the symbol's finders are, turned
// as the grid turns its own triples.
#include "engine/locator/first_pass_finders.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "engine/locator/locate_symbol.h"
#include "support/render.h"
#include "support/symbols.h"

using namespace qr2d::engine;

namespace {

// Renders a version 5 symbol in four poses, locates it, and compares the finder triple with
// centres projected through the renderer's own transform. QrFirstPassFinders receives no pixels,
// only the workspace, so QrLocateSymbol has to run on that same workspace first. The blank picture
// follows the same order and expects both calls to report that nothing was found.
struct Case {
  const char* name;
  double rotation, perspective;
};

TEST(FirstPassFinders, LieOnTheSymbolsFindersAtEitherScale) {
  const TestSymbol s = EncodeVersion(5, 1);
  const Case cases[] = {{"upright", 0, 0}, {"turned 30", 30, 0}, {"turned 120", 120, 0}, {"turned -70, in perspective", -70, 0.1}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    render::Options o;
    o.moduleSize = 5, o.rotation = c.rotation, o.perspective = c.perspective;
    o.width = 300, o.height = 260, o.offsetX = 9, o.offsetY = -7;
    const render::Picture pic = render::RenderSymbol(s.matrix, s.size, o);
    // Where the renderer put the finders' centres.
    const render::Mat3 forward = render::Multiply({1, 0, o.width / 2.0 + o.offsetX, 0, 1, o.height / 2.0 + o.offsetY, 0, 0, 1},
                                                  render::SymbolToPicture(s.size, o));
    // A finder is 7 modules wide, so its centre lies 3.5 modules in from the symbol's edges;
    // version 5 has 37 modules a side, which puts the far centres at 33.5.
    const double near = 3.5, far = s.size - 3.5;
    const auto topLeft = render::Apply(forward, near, near), topRight = render::Apply(forward, far, near),
               bottomLeft = render::Apply(forward, near, far);

    QrLocatorWorkspace ws;
    std::vector<std::uint8_t> matrix;
    ASSERT_GT(QrLocateSymbol(ws, pic.pixels.data(), pic.width, pic.height, matrix), 0);
    for (const double scale : {1.0, 2.0}) {
      QrFinderTriple t;
      ASSERT_TRUE(QrFirstPassFinders(ws, pic.height, scale, t)) << scale;
      const auto expectAt = [&](const QrFinderCandidate& f, std::array<double, 2> at, const char* which) {
        // Multiplying by the scale returns to picture pixels: at scale 2 a centre at 100 is
        // expected as 50. The tolerance is half a module, 2.5 pixels.
        EXPECT_LT(std::hypot(f.centre.x * scale - at[0], f.centre.y * scale - at[1]), 0.5 * o.moduleSize)
            << which << " at scale " << scale << ": " << f.centre.x * scale << ", " << f.centre.y * scale
            << " for " << at[0] << ", " << at[1];
        EXPECT_NEAR(f.module * scale, o.moduleSize, 0.15 * o.moduleSize) << which << " at scale " << scale;
      };
      // The roles follow the symbol, not the picture, so the right three points under swapped
      // names fail once the symbol is turned.
      expectAt(t.topLeft, topLeft, "top-left");
      expectAt(t.topRight, topRight, "top-right");
      expectAt(t.bottomLeft, bottomLeft, "bottom-left");
    }
  }
}

TEST(FirstPassFinders, NoneWhereThePassMeasuredNoSymbol) {
  render::Picture blank;
  blank.width = 64, blank.height = 48;
  blank.pixels.assign(3 * 64 * 48, 255);
  QrLocatorWorkspace ws;
  std::vector<std::uint8_t> matrix;
  EXPECT_LT(QrLocateSymbol(ws, blank.pixels.data(), blank.width, blank.height, matrix), 0);
  QrFinderTriple t;
  EXPECT_FALSE(QrFirstPassFinders(ws, blank.height, 1, t));
}

}  // namespace
