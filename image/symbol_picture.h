// SPDX-License-Identifier: Apache-2.0
// Pictures of an encoded symbol as qr2d writes them: PNG, SVG or BMP, any
// module size up to 100 pixels, any quiet zone, and the two colours the user
// chose (PNG and SVG keep their transparency).
#pragma once

#include <cstdint>
#include <span>
#include <vector>

namespace qr2d::engine {

struct Rgba {
  std::uint8_t r = 0, g = 0, b = 0, a = 255;
  bool operator==(const Rgba&) const = default;
};

inline constexpr int kPictureMaxModuleSize = 100;
inline constexpr int kPictureMaxMargin = 100;

struct SymbolStyle {
  int moduleSize = 4;  // pixels a module, 1..kPictureMaxModuleSize
  int margin = 4;      // light modules around the symbol, 0..kPictureMaxMargin
  Rgba dark{0, 0, 0, 255};
  Rgba light{255, 255, 255, 255};
};

enum class SymbolPictureType { Png, Svg, Bmp };

enum class SymbolPictureStatus {
  Ok,
  BadSymbol,       // neither a QR Code square (21..177 in steps of 4), a Micro QR one (11..17 in steps of 2) nor an rMQR size, or too few modules
  BadStyle,        // module size or margin out of range
  TooLarge,        // more pixels than a picture reader accepts
  NoTransparency,  // BMP asked for a colour that is not opaque
  NoMemory,
};

// Pixels along a side of `modules` modules: (modules + 2 x margin) x moduleSize.
std::int64_t SymbolPictureSide(int modules, const SymbolStyle& style);

// The file's bytes (replaces out; unchanged on failure) of a matrix of
// height rows of width modules. SVG's sides are width (height) + 2 x margin
// user units, moduleSize pixels each.
SymbolPictureStatus BuildSymbolPicture(SymbolPictureType type, std::span<const std::uint8_t> matrix, int width,
                                       int height, const SymbolStyle& style, std::vector<std::uint8_t>& out);

}  // namespace qr2d::engine
