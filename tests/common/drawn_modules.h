// SPDX-License-Identifier: Apache-2.0
// A symbol's modules read back from the pictures and drawings qr2d writes
// (of any symbology): PNG and BMP sampled at module centres, SVG's runs of
// dark modules, the half blocks of a text drawing, --matrix's digits. Each also checks the light frame: empty
// when the picture's size or its margin is not what it should be.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

struct DrawnModules {
  int width = 0;
  int height = 0;
  std::vector<std::uint8_t> modules;  // row by row, 1 dark
};

// A PNG or BMP file of height x width modules, moduleSize pixels each, in a
// light margin of `margin` modules; dark is any pixel darker than mid-grey.
std::optional<DrawnModules> ModulesOfPicture(std::span<const std::uint8_t> file, int width, int height,
                                             int moduleSize, int margin);

// An SVG document as qr2d writes it: its viewBox must be the symbol and the
// margin, its path runs of dark modules.
std::optional<DrawnModules> ModulesOfSvg(const std::string& svg, int width, int height, int margin);

// Unicode half blocks (dark modules as ink), two module rows a line, with
// `margin` light modules around; ANSI colour codes are skipped.
std::optional<DrawnModules> ModulesOfBlocks(const std::string& text, int width, int height, int margin);

// Lines of '0' and '1' digits (1 dark), all of one length.
std::optional<DrawnModules> ModulesOfDigits(const std::string& digits);
