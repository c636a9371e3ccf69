// SPDX-License-Identifier: Apache-2.0
#include "support/case_table.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <random>

#include "support/clean_symbols.h"

namespace clean {
namespace {

// Uniform integers from the generator's raw output, the same on every
// standard library (the std distributions are not).
struct Draw {
  // The standard fixes mt19937's output for a given seed, so the same seed repeats the same draws.
  // GenerateTable also takes one raw value from it as a case's data seed.
  std::mt19937 rng;
  explicit Draw(std::uint32_t seed) : rng(seed) {}
  // Gives 0 to n - 1. n must be positive: the remainder by zero is undefined.
  int Below(int n) { return static_cast<int>(rng() % static_cast<std::uint32_t>(n)); }
  // Both ends are included: Between(2, 8) is 2 + Below(7). lo must not exceed hi.
  int Between(int lo, int hi) { return lo + Below(hi - lo + 1); }
  bool Chance(int percent) { return Below(100) < percent; }
};

// Width and height in pixels. GenerateTable draws an index among the frames that fit, in this
// order, so reordering or adding entries changes the generated table.
constexpr std::array<std::array<int, 2>, 14> kFrames = {{{200, 200},
                                                         {320, 240},
                                                         {240, 320},
                                                         {400, 400},
                                                         {640, 480},
                                                         {480, 640},
                                                         {800, 600},
                                                         {600, 800},
                                                         {1024, 768},
                                                         {768, 1024},
                                                         {1280, 720},
                                                         {720, 1280},
                                                         {1920, 1080},
                                                         {1080, 1920}}};
// None is a multiple of 90, so each of these goes through RenderTurned and gets a widened
// footprint.
constexpr std::array<double, 8> kAngles = {4, 15, 30, 45, 63, 110, 200, 333};

// Bytes and Text share type 4. GenerateTable sizes our segments with the same number that Encode
// passes on, so the length drawn and the segment made agree.
int CodingType(Data d) { return d == Data::Numeric ? 1 : d == Data::Alphanumeric ? 2 : 4; }

bool QuarterTurn(double degrees) { return std::fmod(std::abs(degrees), 90.0) == 0; }

// Side of a turned square's bounding box relative to the square's own: 1.414 at 45 degrees.
// Quarter turns return exactly 1, because the computed cosine of 90 degrees is not quite zero and
// would leak into the rounding up in BuildCase.
double Spread(double degrees) {
  const double t = degrees * std::acos(-1.0) / 180.0;
  return QuarterTurn(degrees) ? 1.0 : std::abs(std::cos(t)) + std::abs(std::sin(t));
}

// Pixels per side of the symbol with its margin as drawn (its bounding box
// when turned).
double Footprint(int version, int moduleSize, int margin, double degrees) {
  // Version 1 has 21 modules a side; with margin 4 at 4 pixels per module that is 29 * 4 = 116
  // pixels unturned.
  return (4 * version + 17 + 2 * margin) * moduleSize * Spread(degrees);
}

// Each character takes one draw, so with the same seed a longer string begins with the shorter
// one. BuildCase relies on the seed to change only the end of the data when it moves the length.
std::string MakeData(Data d, int length, std::uint32_t seed) {
  static constexpr char kAlnum[] = "0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZ $%*+-./:";
  Draw draw(seed);
  std::string s(static_cast<std::size_t>(length), ' ');
  for (char& ch : s) {
    switch (d) {
      // All 256 values occur, zero included, so the result must be handled by its length and not
      // as a C string.
      case Data::Bytes: ch = static_cast<char>(draw.Below(256)); break;
      case Data::Text: ch = static_cast<char>(draw.Between(32, 126)); break;
      case Data::Numeric: ch = static_cast<char>('0' + draw.Below(10)); break;
      case Data::Alphanumeric: ch = kAlnum[draw.Below(45)]; break;
    }
  }
  return s;
}

std::optional<Symbol> Encode(const Case& c, const std::string& data) {
  // Our encoder is given no version, so the length decides it; libqrencode is handed the version
  // aimed at.
  if (c.encoder == Encoder::Ours) return EncodeOurs(data, c.level, CodingType(c.data));
  return EncodeQrencode(data, c.version, c.level, c.data == Data::Text);
}

}  // namespace

const char* EncoderName(Encoder e) { return e == Encoder::Ours ? "ours" : "qrencode"; }
const char* DataName(Data d) {
  switch (d) {
    case Data::Bytes: return "bytes";
    case Data::Text: return "text";
    case Data::Numeric: return "numeric";
    case Data::Alphanumeric: return "alnum";
  }
  return "?";
}
const char* PlacementName(Placement p) {
  switch (p) {
    case Placement::Centre: return "centre";
    case Placement::Corner: return "corner";
    case Placement::Edge: return "edge";
    case Placement::Crop: return "crop";
  }
  return "?";
}

// The order of draws is part of the table: adding, dropping or moving one changes what follows it.
// A smaller count gives the beginning of the longer table.
std::vector<Case> GenerateTable(int count, std::uint32_t seed) {
  Draw draw(seed);
  std::vector<int> versions;
  std::vector<Case> table;
  for (int i = 0; i < count; ++i) {
    if (versions.empty()) {  // every version once per 40 cases, in a drawn order
      for (int v = 40; v >= 1; --v) versions.push_back(v);
      // A Fisher-Yates shuffle: position k swaps with one of 0 to k, itself included.
      for (int k = 39; k > 0; --k) std::swap(versions[k], versions[draw.Below(k + 1)]);
    }
    Case c;
    c.index = i;
    c.version = versions.back();
    versions.pop_back();
    c.encoder = draw.Chance(60) ? Encoder::Ours : Encoder::Qrencode;
    if (c.encoder == Encoder::Ours) {
      // Out of 100: 40 bytes, 30 text, 15 numeric and 15 alphanumeric.
      const int d = draw.Below(100);
      c.data = d < 40 ? Data::Bytes : d < 70 ? Data::Text : d < 85 ? Data::Numeric : Data::Alphanumeric;
    } else {
      c.data = draw.Chance(50) ? Data::Bytes : Data::Text;
    }
    c.level = draw.Below(4);
    const int type = c.encoder == Encoder::Ours ? CodingType(c.data) : 4;
    // One more than the version below holds, so the data needs this version. If version 1 held 14
    // bytes and version 2 held 26, version 2 would draw from 15 to 26.
    const int lo = c.version == 1 ? 1 : SegmentCapacity(c.version - 1, c.level, type) + 1;
    const int hi = SegmentCapacity(c.version, c.level, type);
    // The min keeps the range from being empty should lo come out above hi.
    c.length = draw.Between(std::min(lo, hi), hi);
    c.moduleSize = draw.Between(2, 8);
    c.margin = draw.Between(0, 4);
    // Four cases in five get 0, 90, 180 or 270 degrees, the rest one of kAngles.
    c.rotation = draw.Chance(80) ? 90.0 * draw.Below(4) : kAngles[draw.Below(static_cast<int>(kAngles.size()))];
    c.mirrored = draw.Chance(25);
    const int p = draw.Below(100);
    c.placement = p < 20 ? Placement::Crop : p < 50 ? Placement::Centre : p < 75 ? Placement::Corner : Placement::Edge;
    c.where = draw.Below(4);
    // The data gets a generator of its own, so its length does not shift the draws of later cases.
    c.seed = static_cast<std::uint32_t>(draw.rng());
    if (c.placement != Placement::Crop) {
      // A frame the symbol fits; smaller modules when none does; a crop when
      // even two pixels per module do not fit.
      for (;;) {
        // Version 40 unturned with margin 4 is 185 modules. At 8 pixels it needs 1482 and fits no
        // frame; the size steps down to 5, where 927 fits the two 1920 by 1080 frames.
        const double f = Footprint(c.version, c.moduleSize, c.margin, c.rotation) + 2;
        std::vector<std::array<int, 2>> fit;
        for (const auto& fr : kFrames)
          if (fr[0] >= f && fr[1] >= f) fit.push_back(fr);
        if (!fit.empty()) {
          const auto& fr = fit[draw.Below(static_cast<int>(fit.size()))];
          c.width = fr[0], c.height = fr[1];
          break;
        }
        if (c.moduleSize == 2) {
          c.placement = Placement::Crop;
          break;
        }
        --c.moduleSize;
      }
    }
    table.push_back(c);
  }
  return table;
}

Built BuildCase(const Case& c) {
  Built b;
  // The aimed-at version: a length that lands elsewhere (our encoder's choice
  // differs by a bit from the standard's count) is moved a step at a time.
  int length = c.length;
  std::optional<Symbol> symbol;
  // Bytes and symbol are set in the same attempt, so they match even when the tries run out at
  // another version. A length of zero skips the loop and leaves no symbol.
  for (int attempt = 0; attempt < 8 && length > 0; ++attempt) {
    b.bytes = MakeData(c.data, length, c.seed);
    symbol = Encode(c, b.bytes);
    if (!symbol || symbol->Version() > c.version) {
      --length;
    } else if (symbol->Version() < c.version && c.encoder == Encoder::Ours && c.version > 1) {
      ++length;
    } else {
      break;
    }
  }
  if (!symbol) return b;
  b.version = symbol->Version();
  // Mirroring comes before turning; the other order would give a different picture.
  Symbol s = c.mirrored ? Transpose(*symbol) : *symbol;
  const int px = c.moduleSize, n = s.size;
  const bool quarter = QuarterTurn(c.rotation);
  const double box = Footprint(b.version, px, c.margin, c.rotation);
  // The small subtraction keeps a rounding error just above a whole number from adding a pixel.
  const int side = static_cast<int>(std::ceil(box - 1e-9));
  const int w = c.placement == Placement::Crop ? side : c.width;
  const int h = c.placement == Placement::Crop ? side : c.height;
  if (w < side || h < side) return b;
  // Centred by default. An edge placement then replaces one coordinate and keeps the other
  // centred.
  int bx = (w - side) / 2, by = (h - side) / 2;
  if (c.placement == Placement::Corner) {
    bx = c.where == 1 || c.where == 2 ? w - side : 0;
    by = c.where >= 2 ? h - side : 0;
  } else if (c.placement == Placement::Edge) {
    if (c.where == 0) by = 0;
    if (c.where == 1) bx = w - side;
    if (c.where == 2) by = h - side;
    if (c.where == 3) bx = 0;
  }
  if (quarter) {
    s = Turn(s, static_cast<int>(std::lround(c.rotation / 90.0)));
    const int left = bx + c.margin * px, top = by + c.margin * px;
    b.picture = RenderAxis(s, px, w, h, left, top);
    // The narrowest of the four gaps in whole modules. Version 1 at 4 pixels, margin 4, centred in
    // 320 by 240 has 78 pixels above it, so 19.
    b.clearance = std::min(std::min(left, top), std::min(w - left - n * px, h - top - n * px)) / px;
  } else {
    const double cx = bx + side / 2.0, cy = by + side / 2.0;
    b.picture = RenderTurned(s, px, c.rotation, w, h, cx, cy);
    const double reach = n * px * Spread(c.rotation) / 2;
    // Measured from the corners of the turned symbol. A cropped version 1 at 45 degrees, 4 pixels
    // and margin 4 leaves 23 whole pixels, so 5 modules.
    b.clearance = static_cast<int>(std::floor(std::min(std::min(cx, cy), std::min(w - cx, h - cy)) - reach) / px);
  }
  return b;
}

std::string Describe(const Case& c, const Built& b) {
  char where[16] = "";
  // Same order as the tests on where in BuildCase; the index must be 0 to 3.
  static constexpr const char* kCorners[] = {"-tl", "-tr", "-br", "-bl"};
  static constexpr const char* kEdges[] = {"-top", "-right", "-bottom", "-left"};
  if (c.placement == Placement::Corner) std::snprintf(where, sizeof where, "%s", kCorners[c.where]);
  if (c.placement == Placement::Edge) std::snprintf(where, sizeof where, "%s", kEdges[c.where]);
  char line[256];
  std::snprintf(line, sizeof line,
                "%s%s %s/%s %c v%d (aimed %d) n=%d %dpx margin %d (clear %d) %dx%d %s%s rot %g%s", c.index >= 0 ? "#" : "",
                c.index >= 0 ? std::to_string(c.index).c_str() : c.name.c_str(), EncoderName(c.encoder),
                DataName(c.data), "LMQH"[c.level], b.version, c.version, static_cast<int>(b.bytes.size()),
                c.moduleSize, c.margin, b.clearance, b.picture.width, b.picture.height, PlacementName(c.placement),
                where, c.rotation, c.mirrored ? " mirrored" : "");
  return line;
}

}  // namespace clean
