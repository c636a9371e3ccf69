// SPDX-License-Identifier: Apache-2.0
#include "text/charset.h"

#include <iconv.h>

#include <cerrno>

namespace qr2d::engine {

namespace {

// Converts whole texts through an iconv descriptor that the constructor opens and the destructor
// closes. A failed iconv_open leaves the value of kNotOpen, and Convert then returns nothing. The
// descriptor holds conversion state, so one converter must not serve two calls at once.
const iconv_t kNotOpen = reinterpret_cast<iconv_t>(-1);

}  // namespace

CharsetConverter::CharsetConverter(const char* from, const char* to) : m_cd(iconv_open(to, from)) {}

CharsetConverter::~CharsetConverter() {
  if (m_cd != kNotOpen) iconv_close(m_cd);
}

std::optional<std::string> CharsetConverter::Convert(std::span<const std::uint8_t> in) {
  if (m_cd == kNotOpen) return std::nullopt;
  iconv(m_cd, nullptr, nullptr, nullptr, nullptr);  // the initial shift state, whatever the last text left
  std::string out;
  char buffer[1024];
  char* src = const_cast<char*>(reinterpret_cast<const char*>(in.data()));
  std::size_t srcLeft = in.size();
  bool flushing = false;
  for (;;) {
    char* dst = buffer;
    std::size_t dstLeft = sizeof buffer;
    // The input goes first; the call without input then writes whatever a stateful character set
    // needs to end in its initial state.
    const std::size_t rc = flushing ? iconv(m_cd, nullptr, nullptr, &dst, &dstLeft)
                                    : iconv(m_cd, &src, &srcLeft, &dst, &dstLeft);
    out.append(buffer, dst - buffer);
    if (rc == static_cast<std::size_t>(-1)) {
      // The buffer is full, which is no failure: src and srcLeft stand where iconv stopped, and
      // the next round goes on from there.
      if (errno == E2BIG) continue;
      return std::nullopt;  // invalid or incomplete input, or not representable
    }
    if (flushing) break;
    flushing = true;
  }
  return out;
}

std::optional<std::string> ConvertCharset(const char* from, const char* to, std::span<const std::uint8_t> in) {
  return CharsetConverter(from, to).Convert(in);
}

}  // namespace qr2d::engine
