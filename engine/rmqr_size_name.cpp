// SPDX-License-Identifier: Apache-2.0
#include "engine/rmqr_size_name.h"

#include <charconv>
#include <cstdio>

#include "engine/rmqr_tables.h"

namespace qr2d::engine {

// Converts between a size index and its name, formatting from the size table one way and parsing
// strictly, then searching that table, the other way.
std::string RmqrSizeName(int sizeIndex) {
  if (sizeIndex < 0 || sizeIndex >= kRmqrSizeCount) return {};
  char name[16];
  std::snprintf(name, sizeof name, "R%dx%d", RmqrSizes[sizeIndex].height, RmqrSizes[sizeIndex].width);
  return name;
}

int RmqrSizeIndexOfName(std::string_view name) {
  if (name.size() < 4 || (name[0] != 'R' && name[0] != 'r')) return -1;
  const std::size_t x = name.find_first_of("xX");
  if (x == std::string_view::npos) return -1;
  const auto number = [](std::string_view digits, int& value) {
    // One to three digits without a leading zero, all of them consumed, so "R013x77" and "R13x77a"
    // are refused. For "R13x77" the x is at 3, giving "13" and "77".
    if (digits.empty() || digits.size() > 3 || digits[0] == '0') return false;
    const auto [end, ec] = std::from_chars(digits.data(), digits.data() + digits.size(), value);
    return ec == std::errc() && end == digits.data() + digits.size();
  };
  int height = 0, width = 0;
  if (!number(name.substr(1, x - 1), height) || !number(name.substr(x + 1), width)) return -1;
  return RmqrSizeIndex(height, width);
}

}  // namespace qr2d::engine
