/*
 * Runs the input through iconv in pieces of at most 1024 output bytes, then makes a final call
 * without input to flush any shift state the target set needs.
 */
#include "text/charset.h"

#include <iconv.h>

#include <cerrno>
#include <memory>

std::optional<std::string> ConvertCharset(const char* from, const char* to, std::span<const std::uint8_t> in) {
  iconv_t cd = iconv_open(to, from);
  if (cd == reinterpret_cast<iconv_t>(-1)) return std::nullopt;
  // Closes the descriptor on every return below.
  const std::unique_ptr<void, int (*)(iconv_t)> guard(cd, iconv_close);

  std::string out;
  char buffer[1024];
  char* src = const_cast<char*>(reinterpret_cast<const char*>(in.data()));
  std::size_t srcLeft = in.size();
  bool flushing = false;
  for (;;) {
    char* dst = buffer;
    std::size_t dstLeft = sizeof buffer;
    const std::size_t rc = flushing ? iconv(cd, nullptr, nullptr, &dst, &dstLeft)
                                    : iconv(cd, &src, &srcLeft, &dst, &dstLeft);
    out.append(buffer, dst - buffer);
    if (rc == static_cast<std::size_t>(-1)) {
      // A full buffer is no failure: iconv has advanced src and srcLeft, so the next round carries
      // on from there.
      if (errno == E2BIG) continue;
      return std::nullopt;  // invalid or incomplete input, or not representable
    }
    if (flushing) break;
    flushing = true;
  }
  return out;
}
