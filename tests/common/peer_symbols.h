// SPDX-License-Identifier: Apache-2.0
// Symbols for the generated picture sets: made by our encoder or by
// libqrencode, as plain module matrices.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace qrtest {

// A square module matrix, row 0 on top, non-zero = dark.
struct Symbol {
  int size = 0;
  std::vector<std::uint8_t> modules;
  int Version() const { return (size - 17) / 4; }
  bool Dark(int column, int row) const { return modules[static_cast<std::size_t>(row) * size + column] != 0; }
};

// Our encoder: data as one segment of codingType (1 numeric, 2 alphanumeric,
// 4 byte) at level index 0..3, automatic mask. Empty on refusal.
std::optional<Symbol> EncodeOurs(const std::string& data, int level, int codingType);
// libqrencode at version (the smallest it may use; 0 for its own choice) and
// level index 0..3: all bytes in 8-bit mode, or as text with its own modes.
std::optional<Symbol> EncodeQrencode(const std::string& data, int version, int level, bool text);

// The most characters of codingType one segment holds at version and level
// by the standard's bit counts (header, count field, data bits).
int SegmentCapacity(int version, int level, int codingType);

}  // namespace qrtest
