// SPDX-License-Identifier: Apache-2.0
#include "text/terminal_safe.h"

namespace qr2d::engine {

namespace {

// ^@ .. ^_ for 0x00 .. 0x1F, ^? for 0x7F.
void AppendCaret(std::string& out, unsigned char c) {
  out += '^';
  // Adding 40 hex lands on the matching sign: ESC, 1B, becomes 5B, "[".
  out += c == 0x7F ? '?' : static_cast<char>(c + 0x40);
}

}  // namespace

std::string EscapeForTerminal(const std::string& utf8) {
  std::string out;
  out.reserve(utf8.size());
  for (std::size_t i = 0; i < utf8.size(); ++i) {
    const auto c = static_cast<unsigned char>(utf8[i]);
    if (c == '\t' || c == '\n') {
      out += static_cast<char>(c);
    } else if (c < 0x20 || c == 0x7F) {
      AppendCaret(out, c);
    } else if (c == 0xC2 && i + 1 < utf8.size() && static_cast<unsigned char>(utf8[i + 1]) < 0xA0 &&
               static_cast<unsigned char>(utf8[i + 1]) >= 0x80) {
      // C1 controls U+0080..U+009F, which some terminals obey like ESC.
      out += "M-";
      // Takes the second byte too, so C2 9B becomes 1B and prints as "M-^[".
      AppendCaret(out, static_cast<unsigned char>(utf8[++i]) - 0x80);
    } else {
      out += static_cast<char>(c);
    }
  }
  return out;
}

}  // namespace qr2d::engine
