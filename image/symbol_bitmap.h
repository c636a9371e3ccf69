// SPDX-License-Identifier: Apache-2.0
// Pictures of an encoded symbol for saving: the 24-bit BMP file of the
// encoder dialog's Save, and PNG and SVG forms. All draw the ModuleMatrix
// (non-zero = dark) black on white inside a white margin of `margin` modules
// on every side: by default two, the layout of the dialog's saved bitmap
// that its users' files have; qr2d encode asks for ISO/IEC 18004's quiet
// zone of four.
#pragma once

#include <cstdint>
#include <filesystem>
#include <span>
#include <string>
#include <vector>

namespace qr2d::engine {

// The dialog's saved bitmap's margin: (N + 4) x t pixels a side.
inline constexpr int kSymbolMarginModules = 2;
// The quiet zone ISO/IEC 18004 asks for around a QR Code symbol.
inline constexpr int kQuietZoneModules = 4;
inline constexpr int kMinMarginModules = 0;
inline constexpr int kMaxMarginModules = 20;
inline constexpr int kMinModuleSize = 1;
inline constexpr int kMaxModuleSize = 10;

enum class SymbolImageStatus {
  Ok,
  BadSymbol,       // size not 21..177 in steps of 4, or matrix shorter than size x size
  BadModuleSize,   // pixels per module outside 1..10
  BadMargin,       // margin outside 0..20 modules
  NoMemory,
  WriteFailed,     // the file could not be created or written completely
};

// The saved bitmap: S x S pixels with S = (size + 2 x margin) x moduleSize,
// (size + 4) x moduleSize for the dialog, a 54-byte header and S bottom-up
// rows padded to a multiple of four bytes; exactly 54 + stride x S bytes.
SymbolImageStatus BuildSymbolBitmap(std::span<const std::uint8_t> matrix, int size, int moduleSize,
                                    std::vector<std::uint8_t>& file, int margin = kSymbolMarginModules);
// The same picture as an 8-bit greyscale PNG.
SymbolImageStatus BuildSymbolPng(std::span<const std::uint8_t> matrix, int size, int moduleSize,
                                 std::vector<std::uint8_t>& file, int margin = kSymbolMarginModules);
// One path of the dark modules in module units, viewBox of size + 2 x margin
// modules.
SymbolImageStatus BuildSymbolSvg(std::span<const std::uint8_t> matrix, int size, std::string& svg,
                                 int margin = kSymbolMarginModules);

// Writes bytes to path, creating it or replacing it whole
// (WriteFileAtomically): a write that fails leaves the file as it was.
SymbolImageStatus WriteImageFile(const std::filesystem::path& path, std::span<const std::uint8_t> bytes);

}  // namespace qr2d::engine
