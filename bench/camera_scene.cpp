// SPDX-License-Identifier: Apache-2.0
#include "bench/camera_scene.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <random>
#include <vector>

namespace {

// Paints a desk seen by a camera on a plane of floating-point grey levels, then converts it to a
// three-channel picture stored bottom row first. CameraScene runs the painters from back to front,
// each drawing over what is there, and then applies light, blur and noise to the whole frame. One
// generator is passed through them in turn, so adding, removing or moving a draw changes what
// follows it. Positions are fractions of the frame and object sizes are multiples of a common
// unit, which keeps the layout alike at different resolutions.
constexpr double kPi = 3.14159265358979323846;

// Draws from a fixed seed by the generator's own numbers, the same on every
// standard library (the std distributions are not).
struct Random {
  std::mt19937 rng;
  double Real(double lo, double hi) { return lo + (hi - lo) * (rng() / 4294967296.0); }
  int Below(int n) { return static_cast<int>(rng() % static_cast<std::uint32_t>(n)); }
  double Normal() {
    // u lies strictly between 0 and 1, so the logarithm below stays finite. Each normal value uses
    // up two draws.
    const double u = (rng() + 1.0) / 4294967297.0, v = rng() / 4294967296.0;
    return std::sqrt(-2 * std::log(u)) * std::cos(2 * kPi * v);
  }
};

// Grey levels, top row first.
struct Plane {
  int width = 0, height = 0;
  std::vector<double> level;
  // Does no bounds check; the painters clamp their loops to the plane first.
  double& At(int x, int y) { return level[static_cast<std::size_t>(y) * width + x]; }
};

// A smooth random field: random values a cell apart, bilinear between them.
struct Field {
  int columns = 0;
  double cell = 1;
  std::vector<double> values;
};

Field MakeField(Random& r, int width, int height, double cell) {
  Field f;
  f.cell = cell;
  // The two extra columns let Sample read the value to the right of the last cell: width 640 and
  // cell 60 give 12 columns, and x = 639 reads columns 10 and 11. The rows get the same margin.
  f.columns = static_cast<int>(width / cell) + 2;
  f.values.resize(static_cast<std::size_t>(f.columns) * (static_cast<int>(height / cell) + 2));
  for (double& v : f.values) v = r.Real(-1, 1);
  return f;
}

double Sample(const Field& f, double x, double y) {
  const double gx = x / f.cell, gy = y / f.cell;
  // Truncation equals rounding down only from zero up, so x and y must not be negative.
  const int ix = static_cast<int>(gx), iy = static_cast<int>(gy);
  const double fx = gx - ix, fy = gy - iy;
  const double* row = &f.values[static_cast<std::size_t>(iy) * f.columns + ix];
  // row[f.columns] is the value one row further down, the lower neighbour of row[0].
  const double top = row[0] + fx * (row[1] - row[0]), bottom = row[f.columns] + fx * (row[f.columns + 1] - row[f.columns]);
  return top + fy * (bottom - top);
}

// A rectangle turned by angle (radians) about its centre, in pixels.
struct Box {
  double cx = 0, cy = 0, halfWidth = 0, halfHeight = 0, angle = 0;
};

// Every pixel whose centre lies in the box becomes paint(u, v, level), with
// (u, v) the centre in the box's own axes from its middle.
template <typename Paint>
void Fill(Plane& p, const Box& b, Paint&& paint) {
  const double c = std::cos(b.angle), s = std::sin(b.angle);
  // Half the width and height of the upright rectangle around the turned box. Clamping it to the
  // plane leaves an empty loop for a box that lies wholly outside.
  const double ex = std::abs(c) * b.halfWidth + std::abs(s) * b.halfHeight;
  const double ey = std::abs(s) * b.halfWidth + std::abs(c) * b.halfHeight;
  const int x0 = std::max(0, static_cast<int>(b.cx - ex)), x1 = std::min(p.width - 1, static_cast<int>(b.cx + ex) + 1);
  const int y0 = std::max(0, static_cast<int>(b.cy - ey)), y1 = std::min(p.height - 1, static_cast<int>(b.cy + ey) + 1);
  for (int y = y0; y <= y1; ++y)
    for (int x = x0; x <= x1; ++x) {
      const double dx = x + 0.5 - b.cx, dy = y + 0.5 - b.cy;
      // Turns the offset back by the box's angle. After a quarter turn, a pixel 5 below the centre
      // has u = 5 and v = 0.
      const double u = dx * c + dy * s, v = -dx * s + dy * c;
      // paint also gets the old level, so a painter can darken what is there instead of replacing
      // it.
      if (std::abs(u) <= b.halfWidth && std::abs(v) <= b.halfHeight) p.At(x, y) = paint(u, v, p.At(x, y));
    }
}

void FillLevel(Plane& p, const Box& b, double level) {
  Fill(p, b, [level](double, double, double) { return level; });
}

// The part of box b from (u0, v0) to (u1, v1) in its own axes.
Box Part(const Box& b, double u0, double v0, double u1, double v1) {
  // The part's middle is turned into picture axes and added to the box's centre. The angle is
  // kept, so a part can be divided again, as the book titles are.
  const double u = (u0 + u1) / 2, v = (v0 + v1) / 2, c = std::cos(b.angle), s = std::sin(b.angle);
  return {b.cx + u * c - v * s, b.cy + u * s + v * c, (u1 - u0) / 2, (v1 - v0) / 2, b.angle};
}

// A soft-edged shadow below and to the right of the box, as from a light up
// on the left.
void Shadow(Plane& p, Box b, double scale) {
  // The shift is along the picture's axes, not the box's, so shadows fall the same way however an
  // object is turned. The object must be painted afterwards to cover the middle.
  b.cx += 5 * scale, b.cy += 7 * scale;
  const double soft = 6 * scale;
  b.halfWidth += soft / 2, b.halfHeight += soft / 2;
  Fill(p, b, [&](double u, double v, double level) {
    // Rises from 0 at the rim to 1 at soft pixels inside. At scale 1, a pixel 3 inside gives 0.5,
    // and its level is multiplied by 0.825.
    const double edge = std::min(b.halfWidth - std::abs(u), b.halfHeight - std::abs(v)) / soft;
    return level * (1 - 0.35 * std::clamp(edge, 0.0, 1.0));
  });
}

// Lines of print: words of letters made of strokes, as small type shows
// them to a camera (stems, bowls, bars, dots), a heading in bold.
void Print(Plane& p, Random& r, const Box& paper, double charHeight, double ink) {
  const double margin = paper.halfWidth * 0.12;
  double v = -paper.halfHeight + margin;
  bool heading = true;
  while (v + charHeight < paper.halfHeight - margin) {
    const double h = heading ? charHeight * 1.5 : charHeight;
    // Strokes are kept at least a pixel wide, since thinner ones could pass between pixel centres
    // and vanish.
    const double stroke = std::max(1.0, h * (heading ? 0.22 : 0.13)), width = h * 0.6, xh = h * 0.62;
    double u = -paper.halfWidth + margin;
    // Each line stops at a random distance from the right margin, which gives a ragged edge; a
    // heading loses at least 0.3 of the paper's half width.
    const double end = paper.halfWidth - margin - (heading ? paper.halfWidth * r.Real(0.3, 0.9) : r.Real(0, 4 * width));
    while (u + width < end) {
      const int letters = 2 + r.Below(8);
      // Fit is tested again before each letter, so a word may be cut short but a letter does not
      // start unless its width fits.
      for (int k = 0; k < letters && u + width < end; ++k, u += width + stroke) {
        const double base = v + h;
        const auto stem = [&](double at, double top) { FillLevel(p, Part(paper, at, top, at + stroke, base), ink); };
        const auto bar = [&](double at) { FillLevel(p, Part(paper, u, at, u + width, at + stroke), ink); };
        switch (r.Below(6)) {
          case 0: stem(u, v); break;                                                    // l
          case 1: stem(u, base - xh), stem(u + width - stroke, base - xh), bar(base - xh); break;  // n
          case 2: stem(u, base - xh), stem(u + width - stroke, base - xh), bar(base - xh), bar(base - stroke); break;  // o
          case 3: stem(u, base - xh), bar(base - xh), bar(base - xh / 2), bar(base - stroke); break;  // e
          case 4: stem(u + width / 2, base - xh), FillLevel(p, Part(paper, u + width / 2, v, u + width / 2 + stroke, v + stroke), ink); break;  // i
          default: stem(u, v), bar(base - xh), stem(u + width - stroke, base - xh); break;  // h
        }
      }
      u += width * 1.2;  // the space between words
    }
    v += h * 1.9;
    heading = false;
  }
}

struct Scale {
  int width, height;
  double unit;  // pixels that a pixel of a 640 x 480 frame becomes
  // x and y place the centre as fractions of the frame; w and h are full sizes in 640 x 480
  // pixels. In a 1280 x 960 frame the unit is 2, so w = 130 gives a half width of 130.
  Box At(double x, double y, double w, double h, double degrees) const {
    return {x * width, y * height, w * unit / 2, h * unit / 2, degrees * kPi / 180};
  }
};

// Writes every pixel of the plane, so it has to run before the painters that blend with or cover
// the background.
void Wall(Plane& p, Random& r, const Scale& s, std::vector<double>& horizon) {
  const double y0 = s.height * r.Real(0.25, 0.31), slope = r.Real(-0.04, 0.04);
  const Field coarse = MakeField(r, s.width, s.height, 60 * s.unit), fine = MakeField(r, s.width, s.height, 2.5 * s.unit);
  const double grainAngle = r.Real(-0.08, 0.08), period = r.Real(6, 10) * s.unit;
  const double wall = r.Real(160, 185), desk = r.Real(105, 135);
  horizon.resize(static_cast<std::size_t>(s.width));
  // The line tilts about the middle column: a slope of 0.04 across 640 pixels moves the ends by
  // about 13 pixels.
  for (int x = 0; x < s.width; ++x) horizon[x] = y0 + slope * (x - s.width / 2.0);
  for (int y = 0; y < p.height; ++y)
    for (int x = 0; x < p.width; ++x) {
      double level;
      if (y < horizon[x]) {
        // y is never negative, so y < horizon[x] also means that the divisor is above zero.
        level = wall + 20 * (y / horizon[x] - 0.5) + 6 * Sample(coarse, x, y);
      } else {
        const double across = y * std::cos(grainAngle) + x * std::sin(grainAngle);
        // The coarse field shifts the sine's phase by up to 3 radians, which makes the grain lines
        // waver instead of running straight.
        level = desk + 14 * std::sin(2 * kPi * across / period + 3 * Sample(coarse, x, y)) + 5 * Sample(fine, x, y);
      }
      p.At(x, y) = level;
    }
  // The desk's front edge against the wall: a dark line.
  for (int x = 0; x < s.width; ++x)
    for (int y = std::max(0, static_cast<int>(horizon[x])); y < std::min(p.height, static_cast<int>(horizon[x] + 3 * s.unit)); ++y)
      p.At(x, y) *= 0.55;
}

void Window(Plane& p, Random& r, const Scale& s) {
  const Box glass = s.At(r.Real(0.1, 0.25), r.Real(0.08, 0.12), 130, 80, 0);
  // Runs from 238 at the left to 258 at the right. Levels above 255 are allowed here because
  // clamping comes only at the end, after the light has been applied.
  Fill(p, glass, [&](double u, double, double) { return 248 + 10 * u / glass.halfWidth; });
  const double bar = 3 * s.unit;
  FillLevel(p, Part(glass, -bar, -glass.halfHeight, bar, glass.halfHeight), 70);
  FillLevel(p, Part(glass, -glass.halfWidth, -bar, glass.halfWidth, bar), 70);
}

void Cloth(Plane& p, Random& r, const Scale& s) {
  const Box cloth = s.At(r.Real(0.1, 0.2), r.Real(0.8, 0.9), 200, 110, r.Real(-15, 15));
  const double period = r.Real(4.5, 6) * s.unit, level = r.Real(120, 160);
  Shadow(p, cloth, s.unit);
  Fill(p, cloth, [&](double u, double v, double) {
    // The product of the two sines makes a fine check of lighter and darker patches, at most 28
    // from the mean.
    return level + 28 * std::sin(2 * kPi * u / period) * std::sin(2 * kPi * v / period);
  });
}

void Books(Plane& p, Random& r, const Scale& s) {
  for (int i = 0; i < 2; ++i) {
    // The second book is smaller, 130 by 95 units, and is moved right and down so that it lies
    // partly over the first.
    const Box book = s.At(0.78 + i * 0.04, 0.42 + i * 0.06, 150 - 20 * i, 105 - 10 * i, r.Real(-8, 8));
    Shadow(p, book, s.unit);
    FillLevel(p, book, r.Real(55, 120));
    const double spine = book.halfWidth * 0.18;
    FillLevel(p, Part(book, -book.halfWidth, -book.halfHeight, -book.halfWidth + spine, book.halfHeight), r.Real(30, 60));
    // The title: a few thick strokes.
    Print(p, r, Part(book, -book.halfWidth * 0.5, -book.halfHeight * 0.6, book.halfWidth * 0.8, -book.halfHeight * 0.1),
          9 * s.unit, r.Real(190, 230));
  }
}

void Device(Plane& p, Random& r, const Scale& s) {
  const Box body = s.At(r.Real(0.38, 0.44), r.Real(0.5, 0.56), 70, 130, r.Real(-25, 25));
  Shadow(p, body, s.unit);
  FillLevel(p, body, 24);
  const Box screen = Part(body, -body.halfWidth * 0.85, -body.halfHeight * 0.82, body.halfWidth * 0.85, body.halfHeight * 0.8);
  // Its glass reflects the room: a soft diagonal sheen.
  Fill(p, screen, [&](double u, double v, double) {
    // The sheen peaks at 75 along a diagonal slightly off the middle and fades to 40 on both
    // sides.
    return 40 + 35 * std::exp(-std::pow((u + v) / (screen.halfWidth * 0.6) - 0.3, 2));
  });
}

void Mug(Plane& p, Random& r, const Scale& s) {
  const double cx = s.width * r.Real(0.86, 0.92), cy = s.height * r.Real(0.82, 0.88), radius = 34 * s.unit;
  const int x0 = std::max(0, static_cast<int>(cx - radius)), x1 = std::min(p.width - 1, static_cast<int>(cx + radius));
  const int y0 = std::max(0, static_cast<int>(cy - radius)), y1 = std::min(p.height - 1, static_cast<int>(cy + radius));
  for (int y = y0; y <= y1; ++y)
    for (int x = x0; x <= x1; ++x) {
      const double d = std::hypot(x + 0.5 - cx, y + 0.5 - cy) / radius;
      if (d <= 1) p.At(x, y) = d > 0.86 ? 205 : 60 + 30 * d;  // the rim, then the coffee
    }
}

void Papers(Plane& p, Random& r, const Scale& s) {
  for (int i = 0; i < 3; ++i) {
    // Centres are about 0.17 of the width apart, some 109 pixels at 640, while a sheet is 160
    // wide, so later sheets overlap earlier ones.
    const Box paper = s.At(0.12 + 0.17 * i + r.Real(-0.02, 0.02), 0.55 + r.Real(-0.06, 0.1), 160, 210, r.Real(-20, 20));
    Shadow(p, paper, s.unit);
    FillLevel(p, paper, r.Real(212, 236));
    Print(p, r, paper, r.Real(5, 7) * s.unit, r.Real(35, 80));
  }
}

void Label(Plane& p, const SceneLabel& label) {
  // Only the geometry is taken from these options; blur and noise come later with the rest of the
  // scene.
  render::Options o;
  o.moduleSize = label.modulePx;
  o.rotation = label.rotation;
  o.perspective = label.perspective;
  const double edge = o.quietZone + 1;  // paper a module beyond the quiet zone
  // Moves the mapped symbol by the label's fractions of the frame: x = 0.6 in a 640-pixel frame
  // shifts it 384 pixels.
  const render::Mat3 forward = render::Multiply(render::Mat3{1, 0, label.x * p.width, 0, 1, label.y * p.height, 0, 0, 1},
                                                render::SymbolToPicture(label.size, o));
  // The painting loop goes from pixel to module, which leaves no gaps; the forward mapping only
  // serves to find the area to visit.
  const render::Mat3 backward = render::Inverse(forward);
  double minX = 1e300, maxX = -1e300, minY = 1e300, maxY = -1e300;
  const double far = label.size + edge;
  // The mapping keeps straight edges straight, so the four corners are enough to bound the paper.
  for (const auto& [u, v] : std::array<std::array<double, 2>, 4>{{{-edge, -edge}, {far, -edge}, {-edge, far}, {far, far}}}) {
    const auto q = render::Apply(forward, u, v);
    minX = std::min(minX, q[0]), maxX = std::max(maxX, q[0]), minY = std::min(minY, q[1]), maxY = std::max(maxY, q[1]);
  }
  constexpr int kSamples = 3;
  const int x0 = std::max(0, static_cast<int>(minX)), x1 = std::min(p.width - 1, static_cast<int>(maxX) + 1);
  const int y0 = std::max(0, static_cast<int>(minY)), y1 = std::min(p.height - 1, static_cast<int>(maxY) + 1);
  for (int y = y0; y <= y1; ++y)
    for (int x = x0; x <= x1; ++x) {
      double sum = 0;
      for (int i = 0; i < kSamples; ++i)
        for (int j = 0; j < kSamples; ++j) {
          // Nine points per pixel, at 1/6, 1/2 and 5/6 along each axis, smooth the module edges.
          const auto m = render::Apply(backward, x + (j + 0.5) / kSamples, y + (i + 0.5) / kSamples);
          if (m[0] < -edge || m[1] < -edge || m[0] >= label.size + edge || m[1] >= label.size + edge) {
            // Points off the paper keep the scene's level, so the rim blends in: three at 100 and
            // six at 232 average to 188.
            sum += p.At(x, y);
            continue;
          }
          // Rounds down rather than towards zero: -0.5 must become -1, or a strip of the quiet
          // zone would take the colour of module 0.
          const int mx = static_cast<int>(std::floor(m[0])), my = static_cast<int>(std::floor(m[1]));
          const bool dark = mx >= 0 && my >= 0 && mx < label.size && my < label.size &&
                            label.modules[static_cast<std::size_t>(my) * label.size + mx] != 0;
          sum += dark ? 28 : 232;
        }
      p.At(x, y) = sum / (kSamples * kSamples);
    }
}

// Light from the window's side falling off across the frame, and a lens
// that darkens the corners.
void Light(Plane& p, Random& r) {
  const double angle = r.Real(-0.5, 0.5), fall = r.Real(0.25, 0.4);
  const double c = std::cos(angle), s = std::sin(angle);
  // Scales the distance along the light's direction by the frame's extent in that direction. At
  // angle 0, along runs from 0 at the left to nearly 1 at the right.
  const double reach = std::abs(c) * p.width + std::abs(s) * p.height;
  for (int y = 0; y < p.height; ++y)
    for (int x = 0; x < p.width; ++x) {
      const double along = (x * c + y * s) / reach;
      const double dx = (x - p.width / 2.0) / p.width, dy = (y - p.height / 2.0) / p.height;
      // The second factor is 1 in the middle and 0.75 in the corners, where dx and dy are both a
      // half.
      p.At(x, y) *= (1.08 - fall * along) * (1 - 0.5 * (dx * dx + dy * dy));
    }
}

}  // namespace

render::Picture CameraScene(int width, int height, std::uint32_t seed, const std::optional<SceneLabel>& label) {
  Random r{std::mt19937(seed)};
  // The square root of the area ratio, so 1280 x 960 gives 2 and other aspect ratios get a
  // matching mean scale.
  const Scale s{width, height, std::sqrt(static_cast<double>(width) * height / (640.0 * 480.0))};
  Plane p{width, height, std::vector<double>(static_cast<std::size_t>(width) * height)};
  std::vector<double> horizon;
  Wall(p, r, s, horizon);
  Window(p, r, s);
  Cloth(p, r, s);
  Books(p, r, s);
  Papers(p, r, s);
  Device(p, r, s);
  Mug(p, r, s);
  // Painted after the objects so that none covers the symbol, and before the light, blur and noise
  // so that it gets them too.
  if (label) Label(p, *label);
  Light(p, r);
  // Grows with the frame but is at least 1: a unit of 1 would round to 0, and a unit of 6 gives 2.
  render::BoxBlur(p.level, width, height, std::max(1, static_cast<int>(std::lround(s.unit / 3))));
  render::Picture picture{width, height, {}};
  picture.pixels.resize(static_cast<std::size_t>(width) * height * 3);
  for (int y = 0; y < height; ++y)
    for (int x = 0; x < width; ++x) {
      // Noise is added after the blur, which would otherwise smooth it away and tie neighbouring
      // pixels together.
      const double level = p.At(x, y) + 2.5 * r.Normal();
      // Flips the rows for the bottom-up picture: in a frame of 480 rows, y = 0 goes to row 479.
      std::uint8_t* px = &picture.pixels[(static_cast<std::size_t>(height - 1 - y) * width + x) * 3];
      // Clamped before the narrowing cast, which would turn a level of 260 into 4.
      px[0] = px[1] = px[2] = static_cast<std::uint8_t>(std::clamp(std::lround(level), 0L, 255L));
    }
  return picture;
}
