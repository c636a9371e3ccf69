// Template search for an alignment pattern's centre over a summed-area table
// of light pixels.
#include <cstddef>
#include <limits>

#include "engine/locator/alignment.h"

namespace {

std::int64_t FloorDiv(std::int64_t a, std::int64_t b) {
  const std::int64_t q = a / b;
  return (a % b != 0 && (a < 0) != (b < 0)) ? q - 1 : q;
}

// Light-pixel counts of a window of the canvas: entry (r, c) counts the light
// pixels of window rows 0..r and columns 0..c. Pixels beyond the canvas are
// light.
struct LightTable {
  std::span<std::int32_t> counts;
  std::int64_t side;
  std::int64_t col0, row0;  // canvas position of window (0, 0)

  void Build(const QrCanvasView& canvas) {
    for (std::int64_t r = 0; r < side; ++r) {
      const std::int64_t y = row0 + r;
      const bool rowInside = y >= 0 && y < canvas.height;
      std::int32_t rowSum = 0;
      for (std::int64_t c = 0; c < side; ++c) {
        const std::int64_t x = col0 + c;
        const bool inside = rowInside && x >= 0 && x < canvas.width;
        rowSum += (!inside || canvas.pixels[static_cast<std::size_t>(y * canvas.width + x)] != 0) ? 1 : 0;
        counts[r * side + c] = rowSum + (r > 0 ? counts[(r - 1) * side + c] : 0);
      }
    }
  }

  std::int64_t At(std::int64_t r, std::int64_t c) const { return counts[r * side + c]; }

  // Light pixels in canvas rows top..bottom and columns left..right
  // (inclusive; empty when bottom < top). The window holds one spare row and
  // column before every box, so the corner lookups stay inside.
  std::int64_t Box(std::int64_t left, std::int64_t right, std::int64_t top, std::int64_t bottom) const {
    const std::int64_t c0 = left - col0 - 1, c1 = right - col0;
    const std::int64_t r0 = top - row0 - 1, r1 = bottom - row0;
    return At(r1, c1) - At(r0, c1) - At(r1, c0) + At(r0, c0);
  }

  // Light(r) around candidate (X, Y): rows Y - r .. Y + r - 1, columns X - r + 1 .. X + r.
  std::int64_t Light(std::int64_t X, std::int64_t Y, std::int64_t r) const {
    return Box(X - r + 1, X + r, Y - r, Y + r - 1);
  }
};

}  // namespace

// Score 2 Light(3/2 s) - 2 Light(s/2) - Light(5/2 s): the light ring between the
// 1- and 3-module boxes against the light centre and the light outer ring;
// the new centre is the mean of all best candidates, rounded down.
void QrRefineAlignmentCentre(const QrCanvasView& canvas, std::span<std::int32_t> counts,
                             std::int32_t& x, std::int32_t& y, std::int32_t s) {
  if (s <= 0) return;
  const std::int64_t e = 3 * s / 2, f = s / 2, r5 = 5 * s / 2;
  LightTable table{counts, QrAlignmentWindowSide(s), x - 3 * s - r5, y - 3 * s - r5};
  table.Build(canvas);
  std::int64_t best = std::numeric_limits<std::int64_t>::min();
  std::int64_t sumX = 0, sumY = 0, ties = 0;
  for (std::int64_t Y = y - 3 * s + 1; Y <= y + 3 * s; ++Y) {
    for (std::int64_t X = x - 3 * s; X <= x + 3 * s - 1; ++X) {
      const std::int64_t score = 2 * table.Light(X, Y, e) - 2 * table.Light(X, Y, f) - table.Light(X, Y, r5);
      if (score > best) {
        best = score, sumX = X, sumY = Y, ties = 1;
      } else if (score == best) {
        sumX += X, sumY += Y, ++ties;
      }
    }
  }
  x = static_cast<std::int32_t>(FloorDiv(sumX, ties));
  y = static_cast<std::int32_t>(FloorDiv(sumY, ties));
}
