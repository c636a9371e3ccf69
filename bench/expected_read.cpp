// SPDX-License-Identifier: Apache-2.0
#include "bench/expected_read.h"

// Drops a carriage return only right before a line feed, then trims both ends; a text of nothing
// but white space becomes empty.
std::string NormalisedText(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  for (std::size_t i = 0; i < text.size(); ++i)
    if (text[i] != '\r' || i + 1 == text.size() || text[i + 1] != '\n') out += text[i];
  constexpr std::string_view kSpace = " \t\n\r\v\f";
  const std::size_t first = out.find_first_not_of(kSpace);
  if (first == std::string::npos) return {};
  return out.substr(first, out.find_last_not_of(kSpace) - first + 1);
}
