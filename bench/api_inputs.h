// SPDX-License-Identifier: Apache-2.0
// The pictures the public API section reads: the corpus, generated
// camera-like pictures, frames of a desk with and without a symbol, sheets
// of many labels, and patterns of finder-like runs.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "bench/corpus.h"
#include "bench/expected_read.h"
#include "bench/peers.h"
#include "tests/common/label_sheet.h"
#include "tests/corpus/support/kinds.h"

// A picture as both readers get it, and what it holds where that is known.
struct ApiPicture {
  GreyPicture grey;                              // what zxing-cpp and our Grey8 view read
  std::vector<std::vector<std::uint8_t>> bytes;  // each symbol's exact bytes, or
  std::vector<std::string> texts;                // each symbol's text, normalised
};

// One expectation a symbol the picture holds; none where it holds none
// known (any symbol read then counts).
std::vector<ExpectedRead> Expectations(const ApiPicture& picture);
std::size_t SymbolsPresent(const ApiPicture& picture);

// Every corpus picture that has its text.
std::vector<ApiPicture> CorpusPictures(const std::vector<CorpusPicture>& corpus);

// perKind pictures of each kind of tests/corpus from its seed, with the bytes
// of every symbol in them.
std::vector<ApiPicture> KindPictures(std::span<const corpus::Kind> kinds, int perKind, std::uint32_t seed);

// A frame of the same desk scene at any size, with one symbol on a label
// lying on the desk, its modules that many pixels (its text known), or
// without; empty pixels if the symbol cannot be made.
ApiPicture DeskFrame(int width, int height, std::optional<double> modulePx);

// A sheet of labels, each text known; empty when the layout is refused.
std::optional<ApiPicture> LabelSheetPicture(const qrtest::LabelSheetLayout& layout);

// Squares of side pixels, dark and light in turn.
ApiPicture Checkerboard(int width, int height, int side);
// Upright bars of widths 1, 1, 3, 1, 1, 1 units, dark first, over and over:
// every row a run of finder ratios wherever it starts on a narrow bar.
ApiPicture FinderStripes(int width, int height, int unit);
