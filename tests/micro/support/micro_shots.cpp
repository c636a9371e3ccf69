// SPDX-License-Identifier: Apache-2.0
#include "support/micro_shots.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <optional>

#include "qr2d/qr2d.h"
#include "support/placing.h"

namespace microtest {

namespace {

using corpus::BaseScene;
using corpus::Draw;
using corpus::FitInto;
using corpus::Scene;
using corpus::Sheet;
using corpus::Warp;

// Draws random symbols and places them in scenes that each show one kind of camera trouble.
// MicroShots seeds one generator per kind and calls One or Several for each index; these encode a
// payload, lay the symbol out through a camera warp and record the bytes a reader should return.
// All random values come from that one generator in turn, so adding, removing or moving a draw
// changes the shots that follow. A shot without expected bytes means that no symbol could be
// encoded, and it is dropped.
constexpr double kQuiet = 2;  // Micro QR's quiet zone, modules

// A symbol with the payload it was made from, which becomes the expected reading, and the label
// used in the shot's description.
struct Coded {
  qrtest::Symbol symbol;
  std::string bytes;
  std::string name;  // "M3-L 9B", "QR 2-M 20B"
};

// Characters of a drawn kind: digits, the alphanumeric set, or bytes of
// lower-case text.
std::string Payload(Draw& d, int kind, int length) {
  static constexpr char kAlnum[] = "0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZ $%*+-./:";
  static constexpr char kText[] = "abcdefghijklmnopqrstuvwxyz0123456789 -";
  std::string s;
  for (int i = 0; i < length; ++i) {
    switch (kind) {
      case 0: s += static_cast<char>('0' + d.Below(10)); break;
      // `sizeof` counts the terminating null as well, so one is taken off to keep it out of the
      // payload.
      case 1: s += kAlnum[d.Below(static_cast<int>(sizeof kAlnum) - 1)]; break;
      default: s += kText[d.Below(static_cast<int>(sizeof kText) - 1)]; break;
    }
  }
  return s;
}

// Empty when the encoder refuses, for instance because the payload is too long; DrawMicro relies
// on this to find a length that fits.
std::optional<Coded> Encoded(const std::string& bytes, const qr2d::EncodeOptions& options, const std::string& name) {
  const auto matrix = qr2d::encode(bytes, options);
  if (!matrix) return std::nullopt;
  qrtest::Symbol symbol{matrix->size(), std::vector<std::uint8_t>(matrix->modules().begin(), matrix->modules().end())};
  char text[64];
  std::snprintf(text, sizeof text, "%s %zuB", name.c_str(), bytes.size());
  return Coded{std::move(symbol), bytes, text};
}

// A Micro QR symbol of a drawn version and level, its payload as long as
// the symbol holds of a drawn length (M1: digits only).
std::optional<Coded> DrawMicro(Draw& d) {
  const int version = d.Between(1, 4);
  const qr2d::Level levels[] = {qr2d::Level::L, qr2d::Level::M, qr2d::Level::Q};
  // Counts how many entries of `levels` the version may use, from the front, so the order L, M, Q
  // matters: M1 takes the first, M2 and M3 the first two, M4 all three.
  const int levelCount = version == 1 ? 1 : version == 4 ? 3 : 2;
  const qr2d::Level level = levels[d.Below(levelCount)];
  // M1 holds digits only and M2 adds the alphanumeric set; byte text needs M3 or M4.
  const int kind = version == 1 ? 0 : d.Below(version == 2 ? 2 : 3);
  const std::string name = "M" + std::to_string(version) + (version == 1 ? "" : std::string("-") + qr2d::levelName(level));
  const qr2d::EncodeOptions options{.level = level, .symbology = qr2d::Symbology::MicroQRCode,
                                    .version = "M" + std::to_string(version)};
  // Shortens the payload from the end until it fits instead of drawing a new one, so retries use
  // up no random values. M1 holds five digits, so a draw of 24 fails at 24 down to 6 and succeeds
  // at 5.
  for (std::string bytes = Payload(d, kind, d.Between(3, 24)); !bytes.empty(); bytes.pop_back())
    if (auto coded = Encoded(bytes, options, name)) return coded;
  return std::nullopt;
}

std::optional<Coded> DrawQr(Draw& d) {
  const std::string bytes = Payload(d, 2, d.Between(8, 30));
  return Encoded(bytes, {.level = qr2d::Level::M}, "QR");
}

// The symbol seen from behind: its mirror image is its transposed matrix, turned.
void Mirror(qrtest::Symbol& s) {
  // A second buffer is needed, since transposing in place this way would overwrite modules not yet
  // read.
  std::vector<std::uint8_t> t(s.modules.size());
  for (int r = 0; r < s.size; ++r)
    for (int c = 0; c < s.size; ++c)
      t[static_cast<std::size_t>(c) * s.size + r] = s.modules[static_cast<std::size_t>(r) * s.size + c];
  s.modules = std::move(t);
}

MicroShot Several(Draw& d, int index) {
  MicroShot shot;
  Scene s = BaseScene(d);
  s.background = s.paper;  // one page with all of them
  s.width = 1024, s.height = 768;
  const int micro = d.Between(2, 3), n = micro + 1;
  // Exactly one of the places holds the QR symbol, so its position among the Micro QR symbols
  // varies.
  const int qrAt = d.Below(n);
  std::string names;
  for (int i = 0; i < n; ++i) {
    auto coded = i == qrAt ? DrawQr(d) : DrawMicro(d);
    // A symbol that could not be encoded leaves its strip empty and adds nothing to the expected
    // bytes.
    if (!coded) continue;
    const double degrees = d.Real(-30, 30), tilt = d.Real(0, 20), module = d.Real(3, 5);
    const Warp w = corpus::Camera(coded->symbol.size, degrees, tilt, d.Real(0, 180), d.Real(5, 10), module, 0, 0);
    // Each symbol gets its own vertical strip, which keeps them apart: with n = 3 the second runs
    // from about 341 to 683 pixels.
    const double x0 = static_cast<double>(s.width) * i / n, x1 = static_cast<double>(s.width) * (i + 1) / n;
    // A QR symbol needs a quiet zone of 4 modules, twice that of Micro QR.
    s.sheets.push_back(Sheet{coded->symbol, FitInto(d, w, kQuiet, x0, 0, x1, s.height), i == qrAt ? 4.0 : kQuiet});
    names += (names.empty() ? "" : ", ") + coded->name;
    shot.expected.push_back(coded->bytes);
  }
  char head[64];
  std::snprintf(head, sizeof head, "#%d %dx%d %d symbols: ", index, s.width, s.height, n);
  shot.description = head + names;
  shot.scene = std::move(s);
  return shot;
}

MicroShot One(CameraKind kind, Draw& d, int index) {
  MicroShot shot;
  Scene s = BaseScene(d);
  auto coded = DrawMicro(d);
  // The shot still has no expected bytes here, so MicroShots leaves it out.
  if (!coded) return shot;
  // Mild defaults, drawn for every kind; the switch then replaces only the values that make up the
  // trouble in question.
  double degrees = d.Real(-6, 6), tilt = d.Real(0, 8), distance = d.Real(5, 10), module = d.Real(3, 6);
  const double axis = d.Real(0, 180);
  std::string params;
  switch (kind) {
    // The random sign turns the symbol either way, always by at least 10 degrees.
    case CameraKind::Tilt: degrees = d.Sign() * d.Real(10, 80); break;
    case CameraKind::Perspective:
      degrees = d.Real(-30, 30), tilt = d.Real(30, 55), distance = d.Real(2, 4), module = d.Real(3.5, 6);
      break;
    case CameraKind::Blur:
      s.blur = d.Real(1, 2), module = d.Real(3, 5);
      break;
    case CameraKind::SmallModules:
      module = d.Real(1.8, 2.6), s.blur = d.Real(0.3, 0.5);
      break;
    case CameraKind::UnevenLight:
      s.light.angle = d.Real(0, 2 * 3.14159265358979323846);
      if (d.Chance(50)) {
        s.light.kind = corpus::Lighting::Kind::Gradient, s.light.level = d.Real(1.0, 1.1), s.light.low = d.Real(0.3, 0.5);
        params = " gradient";
      } else {
        s.light.kind = corpus::Lighting::Kind::Vignette, s.light.level = d.Real(1.0, 1.1), s.light.low = d.Real(0.25, 0.45);
        params = " vignette";
      }
      break;
    case CameraKind::Mirrored:
      // Must happen before the symbol is copied into its sheet. The transposed matrix differs from
      // the mirror image by a quarter turn, which the full range of rotation below absorbs.
      Mirror(coded->symbol);
      degrees = d.Real(-180, 180), tilt = d.Real(0, 20);
      break;
    // MicroShots sends this kind to Several(), so the case only completes the switch.
    case CameraKind::Several: break;
  }
  s.width = 640, s.height = 480;
  const Warp w = corpus::Camera(coded->symbol.size, degrees, tilt, axis, distance, module, 0, 0);
  // The fit reserves two modules around the symbol, while the sheet itself reaches 2 to 10 modules
  // beyond it.
  s.sheets.push_back(Sheet{coded->symbol, FitInto(d, w, kQuiet, 0, 0, s.width, s.height), d.Real(kQuiet, kQuiet + 8)});
  char text[160];
  std::snprintf(text, sizeof text, "#%d %s: %s, %.1f px, turn %.0f, tilt %.0f at %.1f, blur %.1f%s", index,
                CameraKindName(kind), coded->name.c_str(), module, degrees, tilt, distance, s.blur, params.c_str());
  shot.description = text;
  shot.expected.push_back(coded->bytes);
  shot.scene = std::move(s);
  return shot;
}

}  // namespace

// Without a default case, compilers can warn when a new kind has no name here; the final return
// covers values outside the enumeration.
const char* CameraKindName(CameraKind kind) {
  switch (kind) {
    case CameraKind::Tilt: return "tilt";
    case CameraKind::Perspective: return "perspective";
    case CameraKind::Blur: return "blur";
    case CameraKind::SmallModules: return "small modules";
    case CameraKind::UnevenLight: return "uneven light";
    case CameraKind::Mirrored: return "mirrored";
    case CameraKind::Several: return "several";
  }
  return "?";
}

std::vector<MicroShot> MicroShots(CameraKind kind, int count, std::uint32_t seed) {
  // The offset gives each kind its own sequence from the same seed: seed 1 with Blur, whose value
  // is 2, starts from 1 + 15838 = 15839.
  Draw d(seed + 7919 * static_cast<std::uint32_t>(kind));
  std::vector<MicroShot> shots;
  for (int i = 0; i < count; ++i) {
    MicroShot shot = kind == CameraKind::Several ? Several(d, i) : One(kind, d, i);
    // The result can hold fewer than `count` shots, and the index in a description is that of the
    // attempt, not the position in the result.
    if (!shot.expected.empty()) shots.push_back(std::move(shot));
  }
  return shots;
}

}  // namespace microtest
