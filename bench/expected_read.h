// What a read must give to count as read: with nothing expected, any symbol
// that error correction verified.
#pragma once

#include <algorithm>
#include <cstdint>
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
