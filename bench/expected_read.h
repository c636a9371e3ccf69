// SPDX-License-Identifier: Apache-2.0
// What a read must give to count as read: with nothing expected, any symbol
// that error correction verified.
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <iterator>
#include <span>
#include <string>
#include <string_view>
#include <vector>

struct ExpectedRead {
  const std::vector<std::uint8_t>* bytes = nullptr;  // exactly these bytes, when given
  const std::string* text = nullptr;                 // this text, normalised, when given
};

// A text as the corpus compares it: "\r\n" taken as "\n", white space trimmed
// at both ends (the answers were typed by hand; the symbols hold either).
std::string NormalisedText(std::string_view text);

// Whether a symbol read as these bytes meets the expectation; text() gives
// the reader's text of it, asked for only when a text is expected.
template <typename TextOf>
bool Meets(const ExpectedRead& expected, std::span<const std::uint8_t> bytes, TextOf&& text) {
  if (expected.bytes != nullptr && !std::ranges::equal(*expected.bytes, bytes)) return false;
  return expected.text == nullptr || NormalisedText(text()) == *expected.text;
}

// How many of a picture's expectations the symbols read meet, each counted
// once whatever the order or repeats; with none expected, every symbol read
// counts. bytesOf(symbol) and textOf(symbol) give a symbol's bytes and text.
template <typename Symbols, typename BytesOf, typename TextOf>
std::size_t CountMet(std::span<const ExpectedRead> expected, const Symbols& symbols, BytesOf&& bytesOf,
                     TextOf&& textOf) {
  if (expected.empty()) return std::size(symbols);
  std::size_t met = 0;
  for (const ExpectedRead& e : expected)
    met += std::ranges::any_of(symbols, [&](const auto& s) { return Meets(e, bytesOf(s), [&] { return textOf(s); }); })
               ? 1
               : 0;
  return met;
}
