// Character set conversion through iconv (glibc).
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>

// Converts bytes from one iconv character set to another. Empty when the input
// is not valid in `from` or cannot be expressed in `to`.
std::optional<std::string> ConvertCharset(const char* from, const char* to, std::span<const std::uint8_t> in);

inline std::optional<std::string> ConvertCharset(const char* from, const char* to, const std::string& in) {
  return ConvertCharset(from, to, std::span(reinterpret_cast<const std::uint8_t*>(in.data()), in.size()));
}
