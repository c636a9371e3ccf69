// SPDX-License-Identifier: Apache-2.0
// Character set conversion through iconv (glibc).
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>

namespace qr2d::engine {

// One conversion from an iconv character set to another, opened once for
// many short texts (opening one costs far more than converting a character).
class CharsetConverter {
 public:
  CharsetConverter(const char* from, const char* to);
  ~CharsetConverter();
  CharsetConverter(const CharsetConverter&) = delete;
  CharsetConverter& operator=(const CharsetConverter&) = delete;

  // Empty when the input is not valid in `from`, cannot be expressed in
  // `to`, or the conversion is not there.
  std::optional<std::string> Convert(std::span<const std::uint8_t> in);

 private:
  void* m_cd;  // iconv_t
};

// Converts bytes from one iconv character set to another. Empty when the input
// is not valid in `from` or cannot be expressed in `to`.
std::optional<std::string> ConvertCharset(const char* from, const char* to, std::span<const std::uint8_t> in);

inline std::optional<std::string> ConvertCharset(const char* from, const char* to, const std::string& in) {
  return ConvertCharset(from, to, std::span(reinterpret_cast<const std::uint8_t*>(in.data()), in.size()));
}

}  // namespace qr2d::engine
