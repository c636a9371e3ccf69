// SPDX-License-Identifier: Apache-2.0
#include "support/kinds.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <span>

#include "support/draw.h"
#include "support/placing.h"

namespace corpus {
namespace {

// Draws the scenes for each kind of picture, together with the bytes a reader should find in them.
// GenerateKind gives every picture its own generator and hands it to One, or to Several for pages
// meant for two or three symbols. Both start from BaseScene, draw a symbol and a warp and place
// them through FitInto; One then adds light or colour where the kind calls for it. The helpers
// share the Draw passed down, so adding, dropping or reordering a draw changes what follows in
// that picture. A shot without expected bytes had no symbol and is left out.
struct Frame {
  int width, height;
};
constexpr Frame kCameraFrames[] = {{640, 480}, {800, 600}, {1024, 768}, {1280, 720}, {480, 640}, {720, 1280}};
constexpr Frame kSmallFrames[] = {{640, 480}, {800, 600}, {480, 640}};
constexpr Frame kLargeFrames[] = {{1280, 720}, {1600, 1200}, {1920, 1080}, {2000, 1500}, {1080, 1920}};
// Several picks with Below(4), so the count there must follow this list.
constexpr Frame kWideFrames[] = {{800, 600}, {1024, 768}, {1280, 720}, {1600, 900}};

// Curved casts this to int for Cylinder, so a fraction would be cut there but not in Bounds.
constexpr double kQuiet = 4;  // the quiet zone the standard asks for, modules

// One symbol in a frame it fits from the list (the largest, shrunk, when
// none does), or, tight, a picture cut just round a narrower quiet zone.
void PlaceOne(Draw& d, Scene& s, const Symbol& symbol, const Warp& w, std::span<const Frame> frames, bool tight) {
  const double quiet = tight ? d.Real(1.5, 3.5) : kQuiet;
  const auto b = Bounds(w, quiet);
  const double bw = b[2] - b[0], bh = b[3] - b[1];
  if (tight) {
    // The 2 pixels are the one-pixel border FitInto keeps on each side, so a picture cut to this
    // size needs no shrinking.
    s.width = static_cast<int>(std::ceil(bw)) + 2;
    s.height = static_cast<int>(std::ceil(bh)) + 2;
  } else {
    std::vector<Frame> fit;
    for (const Frame& f : frames)
      if (f.width >= bw + 2 && f.height >= bh + 2) fit.push_back(f);
    // With no frame large enough, the one of greatest area is taken and FitInto shrinks the warp.
    // A flat, upright version 6 symbol at 40 px needs (41 + 8) * 40 = 1960 px, more than the 1500
    // of a 2000x1500 frame, and ends near 31 px per module.
    const Frame f = fit.empty() ? *std::max_element(frames.begin(), frames.end(), [](Frame a, Frame c) {
      return a.width * a.height < c.width * c.height;
    })
                                : fit[d.Below(static_cast<int>(fit.size()))];
    s.width = f.width, s.height = f.height;
  }
  // Braces evaluate left to right, so FitInto's draws come before the last one on every compiler.
  s.sheets.push_back(Sheet{symbol, FitInto(d, w, quiet, 0, 0, s.width, s.height), d.Real(quiet + 1, quiet + 12)});
}

// Pixels per module the warp gives on average along the symbol's top edge.
double ModulePx(const Sheet& sheet) {
  // Averages the straight distances along both edges that meet at corner (0, 0): 100 px and 150 px
  // on a 25-module symbol give 250 / 2 / 25 = 5.
  const auto a = ToPicture(sheet.warp, 0, 0), b = ToPicture(sheet.warp, sheet.symbol.size, 0);
  const auto c = ToPicture(sheet.warp, 0, sheet.symbol.size);
  return (std::hypot(b[0] - a[0], b[1] - a[1]) + std::hypot(c[0] - a[0], c[1] - a[1])) / 2 / sheet.symbol.size;
}

std::array<double, 2> Centre(const Sheet& sheet) {
  return ToPicture(sheet.warp, sheet.symbol.size / 2.0, sheet.symbol.size / 2.0);
}

// Needs the sheet already placed, since shadow and spot are set from its centre and side in
// picture pixels. The level drawn here replaces BaseScene's.
void LightUnevenly(Draw& d, Scene& s, std::string& params) {
  const Sheet& sheet = s.sheets.front();
  const auto [cx, cy] = Centre(sheet);
  const double side = ModulePx(sheet) * sheet.symbol.size;
  Lighting& l = s.light;
  l.angle = d.Real(0, 2 * 3.14159265358979323846);
  char text[96];
  switch (d.Below(4)) {
    case 0:
      l.kind = Lighting::Kind::Gradient;
      l.level = d.Real(1.0, 1.1), l.low = d.Real(0.2, 0.45);
      std::snprintf(text, sizeof text, "gradient %.2f..%.2f", l.level, l.low);
      break;
    case 1:
      l.kind = Lighting::Kind::ShadowBand;
      l.level = d.Real(0.95, 1.1), l.low = d.Real(0.3, 0.5);
      l.x = cx + d.Real(-0.3, 0.3) * side, l.y = cy + d.Real(-0.3, 0.3) * side;
      // reach is half the band: a 200 px symbol gets 16 to 60 px, a shadow 32 to 120 px wide, and
      // the full width is what the text gives.
      l.reach = side * d.Real(0.08, 0.3), l.softness = d.Real(2, 20);
      std::snprintf(text, sizeof text, "shadow band %.2f in %.2f, %.0f px wide", l.low, l.level, 2 * l.reach);
      break;
    case 2:
      l.kind = Lighting::Kind::Spotlight;
      l.level = d.Real(1.0, 1.15), l.low = d.Real(0.1, 0.35);
      l.x = cx + d.Real(-0.4, 0.4) * side, l.y = cy + d.Real(-0.4, 0.4) * side;
      // Light falls as exp(-r * r), so at this radius it is not yet at low: level 1.1 and low 0.3
      // leave 0.3 + 0.8 * 0.37, about 0.59.
      l.reach = side * d.Real(0.5, 1.0);
      std::snprintf(text, sizeof text, "spotlight %.2f..%.2f radius %.0f px", l.level, l.low, l.reach);
      break;
    default:
      l.kind = Lighting::Kind::Vignette;
      l.level = d.Real(1.0, 1.1), l.low = d.Real(0.2, 0.4);
      std::snprintf(text, sizeof text, "vignette %.2f..%.2f", l.level, l.low);
      break;
  }
  s.noise = d.Real(2, 4);
  params += text;
}

void ColourInk(Draw& d, Scene& s, std::string& params) {
  struct Named {
    const char* name;
    Colour bgr;
  };
  static constexpr Named kInks[] = {{"blue", {150, 50, 20}},  {"red", {40, 35, 200}},    {"green", {60, 140, 20}},
                                    {"cyan", {215, 165, 0}}, {"magenta", {170, 30, 200}}};
  static constexpr Named kPapers[] = {{"white", {245, 245, 245}}, {"cream", {195, 232, 245}},
                                      {"light blue", {245, 225, 200}}, {"pink", {220, 212, 250}},
                                      {"light green", {208, 245, 215}}};
  const Named& ink = kInks[d.Below(5)];
  // White half the time, each tinted paper one time in eight. The index ranges here and for the
  // ink must follow the tables' lengths.
  const Named& paper = kPapers[d.Chance(50) ? 0 : d.Between(1, 4)];
  for (int k = 0; k < 3; ++k) {
    // Each channel drifts by itself; the clamp matters for cyan, whose red of 0 could otherwise
    // reach -15.
    s.ink[k] = std::clamp(ink.bgr[k] + d.Real(-15, 15), 0.0, 255.0);
    s.paper[k] = std::clamp(paper.bgr[k] + d.Real(-6, 6), 0.0, 255.0);
  }
  params += std::string(ink.name) + " on " + paper.name;
}

// The level indexes the string, so it must be 0 to 3 in the order L, M, Q, H.
std::string SymbolText(const Coded& c) {
  char text[64];
  std::snprintf(text, sizeof text, "%s v%d-%c %dB", c.encoder, c.symbol.Version(), "LMQH"[c.level],
                static_cast<int>(c.bytes.size()));
  return text;
}

Shot Several(Draw& d, int index) {
  Shot shot;
  Scene s = BaseScene(d);
  s.background = s.paper;  // one page with all of them
  const int n = d.Between(2, 3);
  const Frame f = kWideFrames[d.Below(4)];
  s.width = f.width, s.height = f.height;
  std::string symbols, params;
  for (int i = 0; i < n; ++i) {
    auto coded = DrawSymbol(d, 1, 10);
    // A failed draw leaves its strip empty; sheet and expected bytes are added in the same pass
    // below, so the two lists stay in step.
    if (!coded) continue;
    const double degrees = d.Real(-30, 30), tilt = d.Real(0, 25), module = d.Real(2.5, 4.5);
    const Warp w = Camera(coded->symbol.size, degrees, tilt, d.Real(0, 180), d.Real(5, 10), module, 0, 0);
    // Each symbol has its own vertical strip, 0 to 400 and 400 to 800 for two in 800 px, and
    // FitInto keeps the quiet zone inside it, so neighbours do not overlap.
    const double x0 = static_cast<double>(f.width) * i / n, x1 = static_cast<double>(f.width) * (i + 1) / n;
    s.sheets.push_back(Sheet{coded->symbol, FitInto(d, w, kQuiet, x0, 0, x1, f.height), kQuiet});
    char text[48];
    std::snprintf(text, sizeof text, "%s%.1fpx rot %.0f tilt %.0f", i ? ", " : "", ModulePx(s.sheets.back()), degrees,
                  tilt);
    params += text;
    symbols += (i ? ", " : "") + SymbolText(*coded);
    shot.expected.push_back(coded->bytes);
  }
  char head[48];
  std::snprintf(head, sizeof head, "#%d %dx%d %d symbols: ", index, s.width, s.height, n);
  shot.description = head + symbols + "; " + params;
  shot.scene = std::move(s);
  return shot;
}

Shot One(Kind kind, Draw& d, int index) {
  Shot shot;
  Scene s = BaseScene(d);
  const int minVersion = 1;
  const int maxVersion = kind == Kind::SmallModules ? 10 : kind == Kind::LargeModules ? 6 : 15;
  auto coded = DrawSymbol(d, minVersion, maxVersion);
  if (!coded) return shot;
  const int size = coded->symbol.size;
  // Drawn for every kind; the switch then replaces the values that make up the kind's trouble,
  // before the warp is built from them.
  double degrees = d.Real(-6, 6), tilt = d.Real(0, 8), distance = d.Real(5, 10), module = d.Real(3, 6);
  const double axis = d.Real(0, 180);
  bool tight = d.Chance(15);
  std::span<const Frame> frames = kCameraFrames;
  std::string params;
  char text[96];
  switch (kind) {
    // 10 to 80 degrees either way keeps clear of both upright and a quarter turn.
    case Kind::Tilt: degrees = d.Sign() * d.Real(10, 80); break;
    case Kind::Perspective:
      // The camera is nearer than the usual 5 to 10, which makes the far edge shrink more against
      // the near one.
      degrees = d.Real(-30, 30), tilt = d.Real(30, 55), distance = d.Real(2, 4), module = d.Real(3.5, 6);
      std::snprintf(text, sizeof text, "camera at %.1f half-diagonals", distance);
      params = text;
      break;
    case Kind::Blur:
      s.blur = d.Real(1, 2), module = d.Real(3, 5);
      std::snprintf(text, sizeof text, "blur sigma %.2f", s.blur);
      params = text;
      break;
    case Kind::Noise:
      s.noise = d.Real(10, 40);
      std::snprintf(text, sizeof text, "noise sigma %.1f", s.noise);
      params = text;
      break;
    case Kind::LowContrast: {
      const double paper = d.Real(150, 180), ink = d.Real(90, 120);
      // Paper and ink can come within about 30 levels, 150 against 120, before light and noise.
      s.paper = {paper - d.Real(0, 5), paper, paper + d.Real(0, 5)};
      s.ink = {ink, ink, ink};
      s.background = {paper * 0.5, paper * 0.5, paper * 0.55};
      std::snprintf(text, sizeof text, "ink %.0f on %.0f", ink, paper);
      params = text;
      break;
    }
    case Kind::SmallModules:
      module = d.Real(1.5, 2.5), s.blur = d.Real(0.3, 0.45), s.supersample = 4, frames = kSmallFrames, tight = false;
      break;
    case Kind::LargeModules:
      // The new draw replaces the 15 percent chance of a tight picture with 30.
      module = d.Real(15, 40), frames = kLargeFrames, tight = d.Chance(30), s.blur = d.Real(0.5, 1.5);
      std::snprintf(text, sizeof text, "blur sigma %.2f", s.blur);
      params = text;
      break;
    default: break;
  }
  Warp w;
  if (kind == Kind::Curved) {
    const double half = d.Real(0.4, 0.95);
    const bool across = d.Chance(50);
    // Cylinder takes no tilt, so the one drawn above is zeroed to keep the description true.
    degrees = d.Real(-10, 10), tilt = 0, module = d.Real(4, 7);
    w = Cylinder(size, static_cast<int>(kQuiet), half, across, degrees, module, 0, 0);
    std::snprintf(text, sizeof text, "cylinder %s, quiet zone's edge at %.0f degrees", across ? "across" : "upright",
                  half * 180 / 3.14159265358979323846);
    params = text;
  } else {
    w = Camera(size, degrees, tilt, axis, distance, module, 0, 0);
  }
  PlaceOne(d, s, coded->symbol, w, frames, tight);
  if (kind == Kind::UnevenLight) LightUnevenly(d, s, params);
  if (kind == Kind::ColouredInk) ColourInk(d, s, params);
  // Measured after placing, so a shrunk symbol is described by the module size it ends up with.
  std::snprintf(text, sizeof text, "#%d %dx%d%s %.1fpx rot %.0f tilt %.0f: ", index, s.width, s.height,
                tight ? " tight" : "", ModulePx(s.sheets.front()), degrees, tilt);
  shot.description = text + SymbolText(*coded) + (params.empty() ? "" : "; " + params);
  shot.expected.push_back(coded->bytes);
  shot.scene = std::move(s);
  return shot;
}

}  // namespace

// gtest takes these as parameter names, so they must be unique and hold only letters, digits and
// underscores; they also begin the dumped pictures' file names.
const char* KindName(Kind k) {
  switch (k) {
    case Kind::Tilt: return "tilt";
    case Kind::Perspective: return "perspective";
    case Kind::Blur: return "blur";
    case Kind::Noise: return "noise";
    case Kind::UnevenLight: return "uneven_light";
    case Kind::LowContrast: return "low_contrast";
    case Kind::ColouredInk: return "coloured_ink";
    case Kind::SmallModules: return "small_modules";
    case Kind::LargeModules: return "large_modules";
    case Kind::Curved: return "curved";
    case Kind::Several: return "several_symbols";
  }
  return "?";
}

std::vector<Shot> GenerateKind(Kind kind, int count, std::uint32_t seed) {
  // Each kind its own stream, so that a change to one kind leaves the others.
  Draw d(seed + 7919u * static_cast<std::uint32_t>(kind));
  std::vector<Shot> shots;
  for (int i = 0; i < count; ++i) {
    // A generator per picture keeps the draws of one from shifting the next, and makes picture i
    // the same whatever the count.
    Draw one(d.Seed());
    Shot shot = kind == Kind::Several ? Several(one, i) : One(kind, one, i);
    // The result can be shorter than count, which the test checks before reading anything.
    if (!shot.expected.empty()) shots.push_back(std::move(shot));
  }
  return shots;
}

}  // namespace corpus
