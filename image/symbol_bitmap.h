// Pictures of an encoded symbol for saving: the 24-bit BMP file of the
// encoder dialog's Save, and PNG and SVG forms. All draw the ModuleMatrix
// (non-zero = dark) black on white inside a white margin of two modules.
#pragma once

#include <cstdint>
#include <filesystem>
#include <span>
#include <string>
#include <vector>

inline constexpr int kSymbolMarginModules = 2;
inline constexpr int kMinModuleSize = 1;
inline constexpr int kMaxModuleSize = 10;

enum class SymbolImageStatus {
  Ok,
  BadSymbol,       // size not 21..177 in steps of 4, or matrix shorter than size x size
  BadModuleSize,   // pixels per module outside 1..10
  NoMemory,
  WriteFailed,     // the file could not be created or written completely
};

// The saved bitmap: S x S pixels with S = (size + 4) x moduleSize, a 54-byte
// header and S bottom-up rows padded to a multiple of four bytes; exactly
// 54 + stride x S bytes.
SymbolImageStatus BuildSymbolBitmap(std::span<const std::uint8_t> matrix, int size, int moduleSize,
                                    std::vector<std::uint8_t>& file);
// The same picture as an 8-bit greyscale PNG.
SymbolImageStatus BuildSymbolPng(std::span<const std::uint8_t> matrix, int size, int moduleSize,
                                 std::vector<std::uint8_t>& file);
// One path of the dark modules in module units, viewBox of size + 4 modules.
SymbolImageStatus BuildSymbolSvg(std::span<const std::uint8_t> matrix, int size, std::string& svg);

// Writes bytes to path, creating or truncating it; a file that could not be
// written completely is removed again.
SymbolImageStatus WriteImageFile(const std::filesystem::path& path, std::span<const std::uint8_t> bytes);
