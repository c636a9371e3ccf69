// SPDX-License-Identifier: Apache-2.0
// Matrix: its modules and its pictures.
#include <new>

#include "image/symbol_picture.h"
#include "qr2d/qr2d.h"

using namespace qr2d::engine;

namespace qr2d {

namespace {

// Answers for single modules and renders a symbol as PNG, BMP, SVG or text. The overloads that
// take plain numbers pack them into PictureOptions; the ones that take options settle the margin
// through MarginOf, then Picture has BuildSymbolPicture do the drawing and turns its status into
// an Error. toText draws by itself through dark(), whose answer outside the symbol spares it any
// bounds checks.
Error FromPictureStatus(SymbolPictureStatus status) {
  switch (status) {
    case SymbolPictureStatus::Ok: return Error::Ok;
    case SymbolPictureStatus::BadStyle:
    case SymbolPictureStatus::TooLarge:
    case SymbolPictureStatus::NoTransparency: return Error::BadOption;
    case SymbolPictureStatus::NoMemory: return Error::OutOfMemory;
    default: return Error::Internal;  // a Matrix that encode did not make
  }
}

// The margin must already have gone through MarginOf; the kQuietZone mark would be passed on here
// as if it were a width.
SymbolStyle StyleOf(const PictureOptions& o) {
  const auto rgba = [](const Colour& c) { return Rgba{c.r, c.g, c.b, c.a}; };
  return {o.moduleSize, o.margin, rgba(o.dark), rgba(o.light)};
}

Result<std::vector<std::uint8_t>> Picture(SymbolPictureType type, std::span<const std::uint8_t> modules, int width,
                                          int height, const PictureOptions& options) {
  // An allocation that throws ends as the same OutOfMemory as the NoMemory status.
  try {
    std::vector<std::uint8_t> out;
    const Error e = FromPictureStatus(BuildSymbolPicture(type, modules, width, height, StyleOf(options), out));
    if (e != Error::Ok) return e;
    return out;
  } catch (const std::bad_alloc&) {
    return Error::OutOfMemory;
  }
}

constexpr int kQrQuietZone = 4;
constexpr int kSmallQuietZone = 2;  // rMQR and Micro QR

}  // namespace

// kQuietZone asks for the symbology's own margin, 4 modules or 2. Any other value comes back
// unchanged, negative ones too, so callers deal with those themselves.
int Matrix::MarginOf(int margin) const {
  if (margin != kQuietZone) return margin;
  return symbology_ == Symbology::QRCode ? kQrQuietZone : kSmallQuietZone;
}

std::string Matrix::versionName() const { return qr2d::versionName(symbology_, version_); }

bool Matrix::dark(int x, int y) const {
  // Outside counts as light. toText relies on this for the margin and for the row below an odd
  // last one.
  if (x < 0 || y < 0 || x >= width_ || y >= height_) return false;
  // Row by row from the top, width_ modules to a row; the cast makes the product a size_t.
  return modules_[static_cast<std::size_t>(y) * width_ + x] != 0;
}

Result<std::vector<std::uint8_t>> Matrix::toPng(const PictureOptions& options) const {
  PictureOptions o = options;
  o.margin = MarginOf(o.margin);
  return Picture(SymbolPictureType::Png, modules_, width_, height_, o);
}

Result<std::vector<std::uint8_t>> Matrix::toBmp(const PictureOptions& options) const {
  PictureOptions o = options;
  o.margin = MarginOf(o.margin);
  return Picture(SymbolPictureType::Bmp, modules_, width_, height_, o);
}

Result<std::string> Matrix::toSvg(const PictureOptions& options) const {
  PictureOptions o = options;
  o.margin = MarginOf(o.margin);
  auto bytes = Picture(SymbolPictureType::Svg, modules_, width_, height_, o);
  if (!bytes) return bytes.error();
  // Picture guards only its own work; copying the bytes into a string allocates again and needs
  // its own catch.
  try {
    return std::string(bytes->begin(), bytes->end());
  } catch (const std::bad_alloc&) {
    return Error::OutOfMemory;
  }
}

Result<std::vector<std::uint8_t>> Matrix::toPng(int moduleSize, int margin) const {
  // Members not named here, the colours among them, keep PictureOptions' defaults.
  return toPng(PictureOptions{.moduleSize = moduleSize, .margin = margin});
}

Result<std::vector<std::uint8_t>> Matrix::toBmp(int moduleSize, int margin) const {
  return toBmp(PictureOptions{.moduleSize = moduleSize, .margin = margin});
}

Result<std::string> Matrix::toSvg(int margin) const { return toSvg(PictureOptions{.margin = margin}); }

std::string Matrix::toText(TextStyle style, int margin) const {
  std::string out;
  // Digits prints the bare modules, one character each, and ignores the margin.
  if (style == TextStyle::Digits) {
    for (int y = 0; y < height_; ++y) {
      for (int x = 0; x < width_; ++x) out += dark(x, y) ? '1' : '0';
      out += '\n';
    }
    return out;
  }
  // Each character shows two module rows: upper half, lower half, both, or none.
  static constexpr const char* kCells[4] = {" ", "\u2580", "\u2584", "\u2588"};
  margin = MarginOf(margin);
  // A negative margin would start the loops inside the symbol and cut its edges off.
  margin = margin < 0 ? 0 : margin;
  // Two rows a step: height 21 with margin 4 runs y from -4 to 24 and gives 15 lines. The last one
  // also asks for row 25, past the margin, which reads as light.
  for (int y = -margin; y < height_ + margin; y += 2) {
    // The upper module adds 1 and the lower one 2 to the index, so dark over light picks entry 1,
    // the upper half block.
    for (int x = -margin; x < width_ + margin; ++x) out += kCells[(dark(x, y) ? 1 : 0) | (dark(x, y + 1) ? 2 : 0)];
    out += '\n';
  }
  return out;
}

}  // namespace qr2d
