// SPDX-License-Identifier: Apache-2.0
#include "support/rmqr_scenes.h"

#include <algorithm>
#include <array>
#include <cstdio>

#include "engine/rmqr_size_name.h"
#include "engine/rmqr_tables.h"
#include "support/placing.h"
#include "support/warp.h"

using qr2d::Symbology;

namespace rmqrscenes {

namespace {

// Builds random pictures of symbols along with the bytes they should decode to. A text is drawn
// and encoded, its modules are copied into a square sheet, and a camera warp of that sheet is
// shrunk and moved until the symbol fits its part of the picture. The random choices come from one
// Draw handed down through the functions, so adding, dropping or reordering a draw changes
// everything drawn after it for the same seed.
std::string RandomText(corpus::Draw& d, int length) {
  static const char* const kAlphabets[] = {"0123456789", "0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZ $%*+-./:",
                                        "abcdefghijklmnopqrstuvwxyz0123456789,;!?"};
  const char* alphabet = kAlphabets[d.Below(3)];
  const int n = static_cast<int>(std::char_traits<char>::length(alphabet));
  std::string text;
  for (int i = 0; i < length; ++i) text += alphabet[d.Below(n)];
  return text;
}

// Centres the symbol's rows, which needs a width no less than the height: 7 rows of 43 modules get
// top = 18 and fill rows 18 to 24. Mirroring reverses the columns only, so column 0 lands in
// column 42.
Drawn SquareOf(const qr2d::Matrix& m, bool mirrored) {
  Drawn s;
  s.width = m.width(), s.height = m.height();
  s.square.size = m.width();
  s.square.modules.assign(static_cast<std::size_t>(m.width()) * m.width(), 0);
  const int top = (m.width() - m.height()) / 2;
  for (int y = 0; y < m.height(); ++y)
    for (int x = 0; x < m.width(); ++x)
      s.square.modules[static_cast<std::size_t>((top + y) * m.width() + (mirrored ? m.width() - 1 - x : x))] =
          m.dark(x, y) ? 1 : 0;
  return s;
}

// An rMQR of a drawn size (widths up to maxWidth) and level, holding a text
// of a drawn alphabet that about fills it.
Drawn DrawRmqr(corpus::Draw& d, int maxWidth, bool mirrored) {
  using namespace qr2d::engine;
  // Sizes that are too wide are drawn again, so a maxWidth below the narrowest size, 27, would
  // never end.
  for (;;) {
    const int index = d.Below(kRmqrSizeCount);
    if (RmqrSizes[index].width > maxWidth) continue;
    const bool high = d.Chance(50);
    const int level = high ? kRmqrLevelH : kRmqrLevelM;
    // Starts at two characters a codeword and cuts a fifth after each failure, e.g. 20, 16, 12, 9,
    // 7. Each try draws a new alphabet too, and when even one character fails another size is
    // drawn.
    for (int length = 2 * RmqrDataCodewords(index, level); length >= 1; length = length * 4 / 5) {
      const std::string text = RandomText(d, length);
      const auto m = qr2d::encode(text, {.level = high ? qr2d::Level::H : qr2d::Level::M,
                                         .symbology = Symbology::RMQRCode,
                                         .version = RmqrSizeName(index)});
      if (!m) continue;
      Drawn s = SquareOf(*m, mirrored);
      // The alphabets are plain ASCII, so the text is itself the expected bytes.
      s.bytes = text;
      s.name = RmqrSizeName(index) + (high ? "-H" : "-M") + (mirrored ? " mirrored" : "");
      return s;
    }
  }
}

Drawn DrawQr(corpus::Draw& d) {
  const std::string text = RandomText(d, d.Between(10, 60));
  const auto m = qr2d::encode(text, {.level = qr2d::Level::M});
  Drawn s = SquareOf(*m, false);
  s.bytes = text, s.name = "QR " + m->versionName(), s.symbology = Symbology::QRCode;
  return s;
}

// The picture's box {minX, minY, maxX, maxY} of the symbol's own modules
// and a quiet zone of margin modules round them.
std::array<double, 4> SymbolBounds(const corpus::Warp& w, const Drawn& s, double margin) {
  // Must stay the same whole-number division as in SquareOf, or the box would miss the symbol's
  // rows.
  const double top = (s.width - s.height) / 2;
  std::array<double, 4> b{1e9, 1e9, -1e9, -1e9};
  // Four corners are enough: a pinhole view keeps straight edges straight, so the extremes lie at
  // corners.
  for (const double u : {-margin, s.width + margin})
    for (const double v : {top - margin, top + s.height + margin}) {
      const auto p = corpus::ToPicture(w, u, v);
      b = {std::min(b[0], p[0]), std::min(b[1], p[1]), std::max(b[2], p[0]), std::max(b[3], p[1])};
    }
  return b;
}

// The warp moved to a drawn place in the box (x0, y0)-(x1, y1) where the
// symbol and its quiet zone fit, shrunk about its centre where they do not.
corpus::Warp PlaceInto(corpus::Draw& d, corpus::Warp w, const Drawn& s, double x0, double y0, double x1, double y1) {
  constexpr double kQuiet = 3;
  auto b = SymbolBounds(w, s, kQuiet);
  // The 2 leaves a pixel free on each side: a symbol 600 wide in a box 800 wide and ample in
  // height gives 798 / 600, above 1, and keeps its size.
  const double k = std::min((x1 - x0 - 2) / (b[2] - b[0]), (y1 - y0 - 2) / (b[3] - b[1]));
  if (k < 1) {
    w = corpus::Scaled(w, k, 0, 0);
    b = SymbolBounds(w, s, kQuiet);
  }
  // The shift runs from touching the left edge to touching the right: bounds -100..100 in a box
  // 0..1024 give 101 to 923. After shrinking, the two ends can meet and rounding can swap them,
  // hence the max.
  const double dx = d.Real(x0 + 1 - b[0], std::max(x0 + 1 - b[0], x1 - 1 - b[2]));
  const double dy = d.Real(y0 + 1 - b[1], std::max(y0 + 1 - b[1], y1 - 1 - b[3]));
  return corpus::Moved(w, dx, dy);
}

}  // namespace

Shot MakeShot(Trouble kind, corpus::Draw& d) {
  Shot shot;
  corpus::Scene s = corpus::BaseScene(d);
  s.width = 1024, s.height = 768;
  char text[128];
  if (kind == Trouble::Several) {
    // An rMQR, a QR symbol and another rMQR side by side on one page.
    s.width = 1600, s.height = 900;
    s.background = s.paper;
    shot.symbols = {DrawRmqr(d, 77, false), DrawQr(d), DrawRmqr(d, 77, d.Chance(30))};
    for (std::size_t i = 0; i < shot.symbols.size(); ++i) {
      const Drawn& sym = shot.symbols[i];
      const double module = d.Real(2.5, 4.5), degrees = d.Real(-20, 20);
      const corpus::Warp w =
          corpus::Camera(sym.square.size, degrees, d.Real(0, 20), d.Real(0, 180), d.Real(5, 10), module, 0, 0);
      const double x0 = s.width * i / 3.0, x1 = s.width * (i + 1) / 3.0;
      // Placed by the whole square sheet, so that no sheet covers another.
      Drawn sheet = sym;
      // With height equal to width, SymbolBounds takes top as 0 and measures the full square.
      sheet.height = sheet.width;
      s.sheets.push_back({sym.square, PlaceInto(d, w, sheet, x0, 0, x1, s.height), 3});
      std::snprintf(text, sizeof text, "%s%s %.1fpx rot %.0f", i ? ", " : "", sym.name.c_str(), module, degrees);
      shot.description += text;
    }
    shot.scene = std::move(s);
    return shot;
  }
  Drawn sym = DrawRmqr(d, 139, kind == Trouble::Mirrored);
  // Mild defaults that each kind below overrides in part; they are drawn even where they are then
  // replaced.
  double degrees = d.Real(-6, 6), tilt = d.Real(0, 8), distance = d.Real(5, 10), module = d.Real(3, 5.5);
  std::string params;
  switch (kind) {
    // Turns the symbol in its plane to any angle; the camera's own tilt stays at the default 0 to
    // 8 degrees.
    case Trouble::Tilt:
    case Trouble::Mirrored: degrees = d.Real(-180, 180); break;
    case Trouble::Perspective:
      degrees = d.Real(-30, 30), tilt = d.Real(30, 50), distance = d.Real(2.5, 4), module = d.Real(3.5, 6);
      std::snprintf(text, sizeof text, "; camera at %.1f half-diagonals", distance);
      params = text;
      break;
    case Trouble::Blur:
      s.blur = d.Real(1, 2), module = d.Real(3.5, 5);
      std::snprintf(text, sizeof text, "; blur sigma %.2f", s.blur);
      params = text;
      break;
    case Trouble::SmallModules:
      // The picture size has to change before PlaceInto reads it below.
      module = d.Real(1.6, 2.5), s.blur = d.Real(0.3, 0.45), s.supersample = 4, s.width = 640, s.height = 480;
      break;
    case Trouble::UnevenLight: {
      corpus::Lighting& l = s.light;
      l.angle = d.Real(0, 2 * 3.14159265358979323846);
      if (d.Chance(50)) {
        l.kind = corpus::Lighting::Kind::Gradient, l.level = d.Real(1.0, 1.1), l.low = d.Real(0.25, 0.45);
        std::snprintf(text, sizeof text, "; gradient %.2f..%.2f", l.level, l.low);
      } else {
        l.kind = corpus::Lighting::Kind::Vignette, l.level = d.Real(1.0, 1.1), l.low = d.Real(0.2, 0.4);
        std::snprintf(text, sizeof text, "; vignette %.2f..%.2f", l.level, l.low);
      }
      params = text;
      break;
    }
    case Trouble::Several: break;
  }
  const corpus::Warp w = corpus::Camera(sym.square.size, degrees, tilt, d.Real(0, 180), distance, module, 0, 0);
  s.sheets.push_back({sym.square, PlaceInto(d, w, sym, 0, 0, s.width, s.height), d.Real(3, 8)});
  // Gives the module size as drawn, before any shrinking in PlaceInto. The name is read here
  // because sym is moved away below.
  std::snprintf(text, sizeof text, "%s %.1fpx rot %.0f tilt %.0f", sym.name.c_str(), module, degrees, tilt);
  shot.description = text + params;
  shot.symbols.push_back(std::move(sym));
  shot.scene = std::move(s);
  return shot;
}

}  // namespace rmqrscenes
