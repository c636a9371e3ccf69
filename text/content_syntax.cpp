// SPDX-License-Identifier: Apache-2.0
#include "text/content_syntax.h"

#include <algorithm>
#include <cstdint>
#include <span>

#include "text/byte_text_guess.h"

namespace qr2d::engine {

namespace {

char LowerAscii(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }

// Unlike std::isspace, this does not depend on the locale and may be given a negative char, as the
// bytes of UTF-8 text can be.
bool IsSpace(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == '\f' || c == '\v'; }

bool IsKeyCharacter(char c) {
  return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-' || c == '_';
}

}  // namespace

// Only A-Z and a-z are folded; other bytes, those of UTF-8 letters included, must match exactly.
bool EqualsNoCase(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i)
    if (LowerAscii(a[i]) != LowerAscii(b[i])) return false;
  return true;
}

bool StartsWithNoCase(std::string_view s, std::string_view prefix) {
  return s.size() >= prefix.size() && EqualsNoCase(s.substr(0, prefix.size()), prefix);
}

std::string UpperAscii(std::string_view s) {
  std::string out(s);
  for (char& c : out)
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  return out;
}

std::string_view TrimSpace(std::string_view s) {
  while (!s.empty() && IsSpace(s.front())) s.remove_prefix(1);
  while (!s.empty() && IsSpace(s.back())) s.remove_suffix(1);
  return s;
}

int HexDigitValue(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  c = LowerAscii(c);
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  return -1;
}

bool IsUtf8(std::string_view s) {
  return IsValidUtf8(std::span(reinterpret_cast<const std::uint8_t*>(s.data()), s.size()));
}

std::vector<std::string_view> Split(std::string_view s, char separator) {
  std::vector<std::string_view> pieces;
  // Each round cuts a piece and its separator off the front of `s`. What is left is pushed after
  // the loop, so "a,,b" gives "a", "" and "b", and an empty text gives one empty piece.
  for (std::size_t end; (end = s.find(separator)) != std::string_view::npos; s.remove_prefix(end + 1))
    pieces.push_back(s.substr(0, end));
  pieces.push_back(s);
  return pieces;
}

std::vector<std::string_view> SplitUnescaped(std::string_view s, char separator) {
  std::vector<std::string_view> pieces;
  std::size_t start = 0;
  for (std::size_t i = 0; i < s.size(); ++i) {
    if (s[i] == '\\') {
      // Skipping it keeps `a\;b` whole when splitting at ';'. In `a\\;b` the second backslash is
      // the one skipped, so the ';' after it does split.
      ++i;  // the escaped character, whatever it is
    } else if (s[i] == separator) {
      pieces.push_back(s.substr(start, i - start));
      start = i + 1;
    }
  }
  // After a separator at the very end, start equals the size and the last piece is empty.
  pieces.push_back(s.substr(std::min(start, s.size())));
  return pieces;
}

std::string Unescape(std::string_view s, bool lineBreaks) {
  std::string out;
  out.reserve(s.size());
  // One pass from left to right, so that a character produced by an escape is not read as the
  // start of another: `\\n` becomes a backslash and an 'n', not a line break.
  for (std::size_t i = 0; i < s.size(); ++i) {
    if (s[i] != '\\' || i + 1 == s.size()) {
      out += s[i];
      continue;
    }
    const char escaped = s[++i];
    out += lineBreaks && (escaped == 'n' || escaped == 'N') ? '\n' : escaped;
  }
  return out;
}

std::string JoinNonEmpty(const std::vector<std::string>& parts, std::string_view between) {
  std::string out;
  for (const std::string& p : parts) {
    if (p.empty()) continue;
    // Tests what has been written rather than the position, so empty parts at the front leave no
    // separator behind.
    if (!out.empty()) out += between;
    out += p;
  }
  return out;
}

// The values are views into `s`, so its characters must outlive the fields. One malformed field
// refuses the whole text.
std::optional<std::vector<KeyedField>> SplitKeyedFields(std::string_view s) {
  std::vector<KeyedField> fields;
  for (const std::string_view piece : SplitUnescaped(s, ';')) {
    if (TrimSpace(piece).empty()) continue;  // the closing ";;", or a stray ';'
    const std::size_t colon = piece.find(':');
    const std::string_view key = TrimSpace(piece.substr(0, colon));
    if (colon == std::string_view::npos || key.empty()) return std::nullopt;
    for (const char c : key)
      if (!IsKeyCharacter(c)) return std::nullopt;
    // The value is not trimmed here, since spaces may belong to it, as in a network name; callers
    // trim where they want to.
    fields.push_back({UpperAscii(key), piece.substr(colon + 1)});
  }
  return fields;
}

// `key` must be given in upper case, as SplitKeyedFields stores it. A missing field and one with
// an empty value look the same to the caller.
std::string_view FieldValue(const std::vector<KeyedField>& fields, std::string_view key) {
  for (const KeyedField& f : fields)
    if (f.key == key) return f.value;
  return {};
}

std::optional<std::string> PercentDecode(std::string_view s, bool plusIsSpace) {
  std::string out;
  out.reserve(s.size());
  for (std::size_t i = 0; i < s.size(); ++i) {
    if (s[i] == '%') {
      // Both digits must lie inside the text: "%4" is refused, while "%41" gives 4 * 16 + 1 = 65,
      // an 'A'.
      if (i + 2 >= s.size()) return std::nullopt;
      const int high = HexDigitValue(s[i + 1]);
      const int low = HexDigitValue(s[i + 2]);
      if (high < 0 || low < 0) return std::nullopt;
      out += static_cast<char>(high * 16 + low);
      i += 2;
    } else {
      // Only a literal '+' can become a space; one written as %2B goes through the branch above
      // and stays a plus.
      out += plusIsSpace && s[i] == '+' ? ' ' : s[i];
    }
  }
  // Checked on the whole result, because one character may be spread over several escapes, as
  // "%C3%A9" is.
  if (!IsUtf8(out)) return std::nullopt;
  return out;
}

std::vector<QueryParameter> SplitQuery(std::string_view query) {
  std::vector<QueryParameter> parameters;
  while (!query.empty()) {
    const std::size_t end = std::min(query.find('&'), query.size());
    const std::string_view pair = query.substr(0, end);
    // Without '=' the whole pair is the name and the value is empty; only the first '=' splits, so
    // "q=a=b" gives the value "a=b".
    const std::size_t equals = std::min(pair.find('='), pair.size());
    if (!pair.empty()) {
      // The name is lowered but not percent-decoded, so an escaped name will not match the ones
      // callers look for.
      std::string name(pair.substr(0, equals));
      for (char& c : name) c = LowerAscii(c);
      parameters.push_back({std::move(name), pair.substr(std::min(equals + 1, pair.size()))});
    }
    query.remove_prefix(std::min(end + 1, query.size()));
  }
  return parameters;
}

bool HasEastAsianLetters(std::string_view utf8) {
  // Moving byte by byte is enough, since continuation bytes (10xxxxxx) fail the lead byte test.
  // Writing i + 2 on the left avoids a wrapped subtraction for texts shorter than three bytes.
  for (std::size_t i = 0; i + 2 < utf8.size(); ++i) {
    const auto b = [&](std::size_t k) { return static_cast<unsigned char>(utf8[i + k]); };
    if ((b(0) & 0xF0) != 0xE0) continue;  // only three-byte sequences hold these blocks
    // The lead byte gives four bits, the two others six each: E5 B1 B1 gives 0x5000 | 0xC40 | 0x31
    // = 0x5C71, 山.
    const unsigned cp = (b(0) & 0x0Fu) << 12 | (b(1) & 0x3Fu) << 6 | (b(2) & 0x3Fu);
    // Kana, CJK ideographs, Hangul syllables; half-width katakana.
    if ((cp >= 0x3040 && cp <= 0xD7AF) || (cp >= 0xFF66 && cp <= 0xFF9F)) return true;
  }
  return false;
}

bool IsPhoneNumber(std::string_view s) {
  bool digit = false;
  for (const char c : s) {
    if (c >= '0' && c <= '9') {
      digit = true;
    } else if (std::string_view("+-.()/*#, ").find(c) == std::string_view::npos) {
      return false;
    }
  }
  // Signs alone, such as "+-", and the empty text are no number.
  return digit;
}

}  // namespace qr2d::engine
