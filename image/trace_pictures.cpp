// SPDX-License-Identifier: Apache-2.0
#include "image/trace_pictures.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdio>
#include <new>

#include "image/png_writer.h"
#include "image/symbol_bitmap.h"

namespace qr2d::engine {

namespace {

// A picture being drawn; marks that fall outside are clipped.
class Canvas {
 public:
  // Every pixel starts as fill, so the drawing functions need to paint only what differs from it,
  // such as the matrix picture's white margin.
  Canvas(std::int32_t width, std::int32_t height, RgbColour fill) {
    picture_.width = width;
    picture_.height = height;
    picture_.rgb.resize(static_cast<std::size_t>(width) * height * 3);
    for (std::size_t i = 0; i < picture_.rgb.size(); i += 3) Store(i, fill);
  }

  // The shapes below all draw through here, so they may pass negative or too large coordinates; a
  // mark across the edge loses just its outer part.
  void Put(long x, long y, RgbColour c) {
    if (x < 0 || y < 0 || x >= picture_.width || y >= picture_.height) return;
    // Widened before multiplying, so the offset is not computed in 32 bits. In a picture 10 wide,
    // pixel (2, 1) is number 12 and starts at byte 36.
    Store((static_cast<std::size_t>(y) * picture_.width + x) * 3, c);
  }

  void FillRect(long x, long y, long w, long h, RgbColour c) {
    for (long j = y; j < y + h; ++j)
      for (long i = x; i < x + w; ++i) Put(i, j, c);
  }

  // Pixels whose centres lie within [inner, outer] of (cx, cy).
  void Annulus(double cx, double cy, double inner, double outer, RgbColour c) {
    const long x0 = static_cast<long>(std::floor(cx - outer)), x1 = static_cast<long>(std::ceil(cx + outer));
    const long y0 = static_cast<long>(std::floor(cy - outer)), y1 = static_cast<long>(std::ceil(cy + outer));
    // The bounding box is cut to the picture before the loop, so a huge ring costs no more than a
    // pass over the whole picture.
    for (long y = std::max(y0, 0L); y <= std::min<long>(y1, picture_.height - 1); ++y)
      for (long x = std::max(x0, 0L); x <= std::min<long>(x1, picture_.width - 1); ++x) {
        // A pixel's centre is half a pixel in from its corner: for a ring around (10, 10), pixel
        // (12, 10) is measured at (12.5, 10.5), a distance of about 2.55.
        const double d = std::hypot(x + 0.5 - cx, y + 0.5 - cy);
        if (d >= inner && d <= outer) Put(x, y, c);
      }
  }

  void Disc(double cx, double cy, double r, RgbColour c) {
    Annulus(cx, cy, 0, r, c);
    // With r = 0.5 around a pixel corner such as (10, 10), the nearest pixel centres are 0.71 away
    // and the ring test takes none; this pixel still marks the spot.
    Put(static_cast<long>(std::floor(cx)), static_cast<long>(std::floor(cy)), c);  // never nothing
  }

  void Cross(double cx, double cy, double arm, RgbColour c) {
    const long x = static_cast<long>(std::floor(cx)), y = static_cast<long>(std::floor(cy));
    // An arm of at least one pixel keeps the mark a cross; the full width is 2a + 1, so an arm of
    // 3.4 gives 7 pixels.
    const long a = std::max(1L, std::lround(arm));
    for (long d = -a; d <= a; ++d) {
      Put(x + d, y, c);
      Put(x, y + d, c);
    }
  }

  // Must be the last call on a canvas: the pixels move out while width and height stay, so a later
  // Put would pass its bounds check and index an emptied vector.
  RgbPicture Take() { return std::move(picture_); }

 private:
  // Does no bounds check: at must be the offset of a pixel's red byte inside the buffer, which Put
  // and the constructor ensure.
  void Store(std::size_t at, RgbColour c) {
    picture_.rgb[at] = c.r;
    picture_.rgb[at + 1] = c.g;
    picture_.rgb[at + 2] = c.b;
  }

  RgbPicture picture_;
};

// A grey value of the engine's pictures (0 dark .. 255 light) in the pictures' greys.
RgbColour Grey(std::uint8_t v) {
  // Linear from 0 at kTraceDark to 255 at kTraceLight, dividing last to keep precision: 128 gives
  // 70 + 145 * 128 / 255 = 142. Red stands for all channels because both end colours are greys.
  const auto g = static_cast<std::uint8_t>(kTraceDark.r + (kTraceLight.r - kTraceDark.r) * v / 255);
  return {g, g, g};
}

// Checks the sizes before the cast, so a negative one never becomes a huge count. Surplus bytes
// are accepted; a short buffer makes the drawing functions return an empty picture.
bool HoldsPicture(std::int32_t width, std::int32_t height, const std::vector<std::uint8_t>& picture) {
  return width > 0 && height > 0 && picture.size() >= static_cast<std::size_t>(width) * height;
}

// A bottom-up picture drawn upright, each pixel a scale x scale block.
Canvas UprightGrey(std::int32_t width, std::int32_t height, const std::vector<std::uint8_t>& picture, int scale) {
  Canvas canvas(width * scale, height * scale, kTraceLight);
  for (std::int32_t row = 0; row < height; ++row) {
    // Row 0 of the canvas comes from the last stored row: at height 3, rows 0, 1, 2 read stored
    // rows 2, 1, 0.
    const std::uint8_t* stored = picture.data() + static_cast<std::size_t>(height - 1 - row) * width;
    for (std::int32_t x = 0; x < width; ++x) canvas.FillRect(x * scale, row * scale, scale, scale, Grey(stored[x]));
  }
  return canvas;
}

// A point of a bottom-up picture in the upright, magnified one.
struct Spot {
  double x, y;
};
Spot Upright(QrTracePoint p, std::int32_t height, int scale) {
  // Uses height - y, not height - 1 - y, because points are continuous positions and not row
  // numbers. At height 100, y = 30.5, the middle of stored row 30, becomes 69.5, the middle of
  // upright row 69.
  return {static_cast<double>(p.x) * scale, (height - static_cast<double>(p.y)) * scale};
}

// The size of the candidate at p (the nearest one, when p lies within its
// size), else the candidates' mean size, else a finder of three-pixel modules.
float SizeNear(const QrTrace& trace, QrTracePoint p) {
  float nearest = 0, nearestDistance = 0, sum = 0;
  for (const QrTraceFinder& f : trace.candidates) {
    const float d = std::hypot(f.centre.x - p.x, f.centre.y - p.y);
    // A nearest of 0 means no usable candidate yet, so one with size 0 gives way to whichever
    // follows it.
    if (nearest == 0 || d < nearestDistance) nearest = f.size, nearestDistance = d;
    sum += f.size;
  }
  if (nearest > 0 && nearestDistance <= nearest) return nearest;
  if (sum > 0) return sum / static_cast<float>(trace.candidates.size());
  return 21;
}

std::string Format(const char* format, double a, double b = 0, double c = 0) {
  // snprintf cuts longer text at 127 characters and still terminates it. The formats may hold
  // floating-point conversions only, since the arguments are passed as doubles; those a format
  // does not use are ignored.
  char line[128];
  std::snprintf(line, sizeof line, format, a, b, c);
  return line;
}

std::string PointText(QrTracePoint p, std::int32_t height) {
  // Flips y as Upright does but without magnification, so the text gives positions in the original
  // picture's pixels. With no height known, y stays as stored.
  return Format("(%.1f, %.1f)", p.x, height > 0 ? height - p.y : p.y);
}

// Each run of other characters becomes one '-', with none at either end: index 0 and "Grid 2
// (fine)" give "attempt1-grid-2-fine". The number counts from 1, as in the figures text, and keeps
// attempts of equal name apart.
std::string AttemptFileName(std::size_t index, const std::string& name) {
  std::string word;
  for (const unsigned char ch : name) {
    // The unsigned type keeps bytes above 127 valid for isalnum, and the 0x80 test keeps out
    // letters that a locale might add.
    if (std::isalnum(ch) && ch < 0x80)
      word += static_cast<char>(std::tolower(ch));
    else if (!word.empty() && word.back() != '-')
      word += '-';
  }
  while (!word.empty() && word.back() == '-') word.pop_back();
  if (word.empty()) word = "grid";
  if (word == "matrix") word = "matrix-grid";  // not the matrix picture's name
  return "attempt" + std::to_string(index + 1) + "-" + word;
}

// Reads width * 3 bytes for every row without checking, so the buffer must be full size;
// BuildRgbPng tests that first.
bool EncodeRgbPng(const RgbPicture& picture, std::vector<std::uint8_t>& out) {
  const std::size_t stride = static_cast<std::size_t>(picture.width) * 3;
  // Compression 3: large pictures quickly, still small files.
  return EncodePngRows(picture.width, picture.height, PngColour::Rgb, 3, [&](int y, std::span<std::uint8_t> row) {
    std::copy_n(picture.rgb.begin() + static_cast<std::ptrdiff_t>(y * stride), stride, row.begin());
  }, out);
}

// These words repeat the colour constants of the header by hand, so a change there needs one here.
constexpr char kColourKey[] =
    "colours: finder candidates orange; chosen top-left red, top-right green, bottom-left blue; "
    "grid positions magenta where sampled dark, cyan where sampled light; "
    "matrix modules framed in red were changed by error correction\n";

}  // namespace

int TraceMagnification(std::int32_t width, std::int32_t height, float pitch) {
  const long longSide = std::max(width, height);
  if (longSide <= 0) return 1;
  // Rounds up to reach the minimum: a long side of 300 gives 1099 / 300 = 3, hence 900 pixels.
  long scale = (kTraceMinLongSide + longSide - 1) / longSide;
  // A pitch can only raise the factor: 1.5 pixels a module asks for at least 4.
  if (pitch > 0) scale = std::max(scale, static_cast<long>(std::ceil(kTraceMinModulePixels / pitch)));
  // The cap comes after both raises and so wins over them. For a side beyond the maximum it
  // divides to 0, which the final max turns back into 1.
  scale = std::min(scale, kTraceMaxLongSide / longSide);
  return static_cast<int>(std::max(scale, 1L));
}

RgbPicture DrawTraceBinary(const QrTrace& trace) {
  if (!HoldsPicture(trace.width, trace.height, trace.binary)) return {};
  const int scale = TraceMagnification(trace.width, trace.height);
  Canvas canvas = UprightGrey(trace.width, trace.height, trace.binary, scale);
  for (const QrTraceFinder& f : trace.candidates) {
    const Spot s = Upright(f.centre, trace.height, scale);
    // size is the full width of a finder, seven modules, so r is 3.5 modules: size 21 at scale 4
    // gives r = 42 and a cross arm of 12, one module.
    const double r = f.size * scale / 2.0;
    canvas.Annulus(s.x, s.y, r - 1, r + 1, kTraceCandidate);
    canvas.Cross(s.x, s.y, std::max(3.0, r / 3.5), kTraceCandidate);  // one module
  }
  // Drawn after the candidates so that the chosen marks lie on top; the limit of 3 also keeps i
  // inside kTraceChosen.
  for (std::size_t i = 0; i < trace.chosen.size() && i < 3; ++i) {
    const Spot s = Upright(trace.chosen[i], trace.height, scale);
    // A chosen point carries no size of its own, so one is borrowed from the candidates.
    const double r = SizeNear(trace, trace.chosen[i]) * scale / 2.0;
    canvas.Annulus(s.x, s.y, r - 2, r + 2, kTraceChosen[i]);
    canvas.Disc(s.x, s.y, std::max(3.0, r * 3 / 7), kTraceChosen[i]);  // the centre's three modules
  }
  return canvas.Take();
}

RgbPicture DrawTraceAttemptPicture(const QrTraceAttempt& attempt) {
  if (!HoldsPicture(attempt.width, attempt.height, attempt.picture)) return {};
  const int scale = TraceMagnification(attempt.width, attempt.height, attempt.pitch);
  Canvas canvas = UprightGrey(attempt.width, attempt.height, attempt.picture, scale);
  const std::size_t n = static_cast<std::size_t>(std::max(attempt.size, 0));
  // The matrix colours the dots only if the grid has exactly n * n points, because the loop uses
  // one index for both.
  const bool sampled = n > 0 && attempt.grid.size() == n * n && attempt.matrix.size() >= n * n;
  const double module = (attempt.pitch > 0 ? attempt.pitch : 1.0f) * scale;
  // A dot's diameter is two fifths of a module, leaving the picture visible around it: pitch 3 at
  // scale 4 gives a module of 12 and r = 2.4. Below 4 pixels a module, the dot shrinks to about a
  // single pixel.
  const double r = module >= 4 ? module / 5 : 0.5;
  for (std::size_t i = 0; i < attempt.grid.size(); ++i) {
    const QrTracePoint p = attempt.grid[i];
    bool dark;
    if (sampled) {
      dark = attempt.matrix[i] != 0;
    } else {
      // A grid point may lie off the picture; it then takes the nearest edge pixel. The lookup
      // uses stored, bottom-up rows, so y is not flipped here, only for drawing.
      const long x = std::clamp(static_cast<long>(std::floor(p.x)), 0L, static_cast<long>(attempt.width) - 1);
      const long y = std::clamp(static_cast<long>(std::floor(p.y)), 0L, static_cast<long>(attempt.height) - 1);
      dark = attempt.picture[static_cast<std::size_t>(y) * attempt.width + x] < 128;
    }
    const Spot s = Upright(p, attempt.height, scale);
    canvas.Disc(s.x, s.y, r, dark ? kTraceSampledDark : kTraceSampledLight);
  }
  return canvas.Take();
}

RgbPicture DrawTraceMatrix(const QrTraceAttempt& attempt) {
  const std::int32_t n = attempt.size;
  if (n <= 0 || attempt.matrix.size() < static_cast<std::size_t>(n) * n) return {};
  const bool withChanged = attempt.changed.size() >= static_cast<std::size_t>(n) * n;
  // Version 1 with 21 modules gives (21 + 4) * 8 = 200 pixels a side.
  const int side = (n + 2 * kTraceMatrixMargin) * kTraceModulePixels;
  Canvas canvas(side, side, RgbColour{255, 255, 255});
  constexpr int kRing = 2;
  for (std::int32_t row = 0; row < n; ++row)
    for (std::int32_t col = 0; col < n; ++col) {
      const std::size_t at = static_cast<std::size_t>(row) * n + col;
      const RgbColour value = attempt.matrix[at] != 0 ? RgbColour{0, 0, 0} : RgbColour{255, 255, 255};
      const int x = (col + kTraceMatrixMargin) * kTraceModulePixels;
      const int y = (row + kTraceMatrixMargin) * kTraceModulePixels;
      if (withChanged && attempt.changed[at] != 0) {
        // The whole module is painted first and its value over the middle, 4 x 4 of the 8 x 8
        // pixels; the reverse order would hide the value.
        canvas.FillRect(x, y, kTraceModulePixels, kTraceModulePixels, kTraceChanged);
        canvas.FillRect(x + kRing, y + kRing, kTraceModulePixels - 2 * kRing, kTraceModulePixels - 2 * kRing, value);
      } else {
        canvas.FillRect(x, y, kTraceModulePixels, kTraceModulePixels, value);
      }
    }
  return canvas.Take();
}

std::string TraceFiguresText(const QrTrace& trace, const TraceResultWords& words) {
  std::string t;
  auto line = [&t](const std::string& s) { t += s + "\n"; };
  if (trace.width > 0 && trace.height > 0)
    line("picture: " + std::to_string(trace.width) + " x " + std::to_string(trace.height));
  else
    line("picture: none recorded");
  line("threshold: " + (trace.threshold >= 0 ? std::to_string(trace.threshold) : std::string("unknown")));
  line("finder candidates: " + std::to_string(trace.candidates.size()));
  for (std::size_t i = 0; i < trace.candidates.size(); ++i) {
    const QrTraceFinder& f = trace.candidates[i];
    line("  candidate " + std::to_string(i + 1) + ": centre " + PointText(f.centre, trace.height) +
         Format(", size %.1f", f.size));
  }
  static constexpr const char* kCorners[3] = {"top-left", "top-right", "bottom-left"};
  for (std::size_t i = 0; i < trace.chosen.size() && i < 3; ++i)
    line(std::string("chosen ") + kCorners[i] + ": " + PointText(trace.chosen[i], trace.height));
  line("attempts: " + std::to_string(trace.attempts.size()));
  for (std::size_t i = 0; i < trace.attempts.size(); ++i) {
    const QrTraceAttempt& a = trace.attempts[i];
    line("attempt " + std::to_string(i + 1) + ": " + a.name);
    char code[16];
    std::snprintf(code, sizeof code, "0x%08x", static_cast<unsigned>(a.result));
    // Calling an empty std::function throws, so without words the code stands alone.
    const std::string said = words ? words(a.result) : std::string();
    line(std::string("  result: ") + code + (said.empty() ? "" : " " + said));
    line("  version estimate: " + std::to_string(a.versionEstimate));
    line("  version tried: " + (a.versionTried > 0 ? std::to_string(a.versionTried) : std::string("none")));
    line(Format("  pitch: %.2f", a.pitch));
    line(std::string("  transposed: ") + (a.transposed ? "yes" : "no"));
    if (a.width > 0 && a.height > 0)
      line("  picture: " + std::to_string(a.width) + " x " + std::to_string(a.height));
    if (a.size > 0)
      line("  grid: " + std::to_string(a.size) + " x " + std::to_string(a.size) +
           (a.grid.empty() ? " (no sample positions recorded)" : ""));
    if (!a.changed.empty())
      line("  changed modules: " +
           std::to_string(std::count_if(a.changed.begin(), a.changed.end(), [](std::uint8_t v) { return v != 0; })));
    for (const std::string& figure : a.figures) line("  " + figure);
  }
  return t;
}

bool BuildRgbPng(const RgbPicture& picture, std::vector<std::uint8_t>& file) {
  if (picture.Empty() || picture.rgb.size() < static_cast<std::size_t>(picture.width) * picture.height * 3)
    return false;
  std::vector<std::uint8_t> out;
  if (!EncodeRgbPng(picture, out)) return false;
  // The caller's vector is replaced only after encoding succeeded; a false return leaves it as it
  // was.
  file = std::move(out);
  return true;
}

TraceFilesResult WriteTraceFiles(const QrTrace& trace, const std::filesystem::path& dir, const std::string& stem,
                                 const TraceResultWords& words) {
  TraceFilesResult result;
  std::string pictures;
  // A picture ends in one of three ways: left out when empty, listed as written, or listed as
  // failed. Running out of memory while drawing or encoding counts as failed, and the next picture
  // is still tried.
  auto write = [&](const std::string& name, auto draw) {
    const std::filesystem::path path = dir / (stem + "." + name + ".png");
    bool ok = false;
    try {
      const RgbPicture picture = draw();
      if (picture.Empty()) return;  // nothing of this kind in the trace
      std::vector<std::uint8_t> file;
      ok = BuildRgbPng(picture, file) && WriteImageFile(path, file) == SymbolImageStatus::Ok;
    } catch (const std::bad_alloc&) {
    }
    (ok ? result.written : result.failed).push_back(path);
    if (ok) pictures.append(" ").append(path.filename().string());
  };
  write("binary", [&] { return DrawTraceBinary(trace); });
  for (std::size_t i = 0; i < trace.attempts.size(); ++i) {
    const QrTraceAttempt& a = trace.attempts[i];
    write(AttemptFileName(i, a.name), [&] { return DrawTraceAttemptPicture(a); });
    write("attempt" + std::to_string(i + 1) + "-matrix", [&] { return DrawTraceMatrix(a); });
  }
  // Built last, because it lists the pictures actually written. Their names each carry a leading
  // space, which is why the label has none after its colon.
  const std::string text = TraceFiguresText(trace, words) + "pictures:" + (pictures.empty() ? " none" : pictures) +
                           "\n" + kColourKey;
  const std::filesystem::path path = dir / (stem + ".txt");
  const bool ok = WriteImageFile(path, {reinterpret_cast<const std::uint8_t*>(text.data()), text.size()}) ==
                  SymbolImageStatus::Ok;
  (ok ? result.written : result.failed).push_back(path);
  return result;
}

}  // namespace qr2d::engine
