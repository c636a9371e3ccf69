// SPDX-License-Identifier: Apache-2.0
// Links, places and phone numbers: scheme://..., www.host, geo:lat,lon and
// tel:number.
#include <algorithm>
#include <charconv>

#include "text/content_formats.h"
#include "text/content_syntax.h"

namespace qr2d::engine {

namespace {

bool IsAsciiLetter(char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'); }
bool IsDigit(char c) { return c >= '0' && c <= '9'; }

// A link is one word: no spaces, no control characters.
bool IsOneWord(std::string_view s) {
  // The cast matters where char is signed: without it the bytes of UTF-8 letters would be negative
  // and count as control characters.
  for (const char c : s)
    if (static_cast<unsigned char>(c) <= ' ' || c == '\x7F') return false;
  return !s.empty();
}

// RFC 3986's scheme, then "//" and something after it.
bool HasSchemeAndAuthority(std::string_view s) {
  if (s.empty() || !IsAsciiLetter(s.front())) return false;
  std::size_t i = 1;
  while (i < s.size() && (IsAsciiLetter(s[i]) || IsDigit(s[i]) || s[i] == '+' || s[i] == '-' || s[i] == '.')) ++i;
  return s.substr(i).starts_with("://") && s.size() > i + 3 && s[i + 3] != '/';
}

// "www." and a name with a dot in it before any path.
bool IsBareWebHost(std::string_view s) {
  if (!StartsWithNoCase(s, "www.")) return false;
  std::string_view host = s.substr(4);
  host = host.substr(0, host.find_first_of("/?#:"));
  const std::size_t dot = host.find('.');
  return dot != std::string_view::npos && dot > 0 && dot + 1 < host.size();
}

// A plain decimal: an optional sign, digits, an optional fraction.
std::optional<double> Decimal(std::string_view s) {
  // std::from_chars takes a minus sign but no plus, so the plus has to go first.
  if (s.starts_with('+')) s.remove_prefix(1);
  // Only the checks use the text without its minus; the conversion below reads `s`, sign included.
  const std::string_view digits = s.starts_with('-') ? s.substr(1) : s;
  const std::size_t point = std::min(digits.find('.'), digits.size());
  const std::string_view whole = digits.substr(0, point);
  const std::string_view fraction = digits.substr(std::min(point + 1, digits.size()));
  const auto all = [](std::string_view d) { return d.find_first_not_of("0123456789") == std::string_view::npos; };
  // Checked before the conversion because from_chars would also accept "1e5", "inf" and "nan".
  // Digits are needed on both sides of a point, so ".5" and "5." are refused.
  if (whole.empty() || !all(whole) || !all(fraction) || (point < digits.size() && fraction.empty())) return std::nullopt;
  double value = 0;
  const auto [end, error] = std::from_chars(s.data(), s.data() + s.size(), value);
  // A number too large for a double ends here, as does one not read to its last character.
  if (error != std::errc() || end != s.data() + s.size()) return std::nullopt;
  return value;
}

}  // namespace

std::optional<SymbolContent> ParseUrl(std::string_view text) {
  if (!IsOneWord(text)) return std::nullopt;
  SymbolContent c;
  c.type = ContentType::kUrl;
  // The link is kept as written; only a bare host gets a scheme put before it, so that it too is a
  // full URL.
  if (HasSchemeAndAuthority(text)) c.url = text;
  else if (IsBareWebHost(text)) c.url = "http://" + std::string(text);
  else return std::nullopt;
  return c;
}

// geo:lat,lon[,alt][;crs=...;u=...][?q=...] (RFC 5870; q= as Android's maps
// write it, form-encoded).
std::optional<SymbolContent> ParseGeo(std::string_view uri) {
  const std::size_t mark = std::min(uri.find('?'), uri.size());
  // The coordinates end at the first ';' or '?', whichever comes first: "48.2,16.3;u=10?q=x"
  // leaves "48.2,16.3". A missing ';' gives npos, and min() then picks mark.
  const std::string_view path = uri.substr(0, std::min(uri.find(';'), mark));
  const std::vector<std::string_view> numbers = Split(path, ',');
  // This must come before the loop, which would otherwise write past the three values.
  if (numbers.size() < 2 || numbers.size() > 3) return std::nullopt;
  std::optional<double> values[3];
  for (std::size_t i = 0; i < numbers.size(); ++i)
    if (!(values[i] = Decimal(numbers[i]))) return std::nullopt;
  SymbolContent c;
  c.type = ContentType::kGeo;
  c.geo.latitude = *values[0];
  c.geo.longitude = *values[1];
  // Stays empty when only two numbers are given, which keeps "no altitude" apart from an altitude
  // of 0.
  c.geo.altitude = values[2];
  if (c.geo.latitude < -90 || c.geo.latitude > 90 || c.geo.longitude < -180 || c.geo.longitude > 180) return std::nullopt;
  for (const QueryParameter& p : SplitQuery(uri.substr(std::min(mark + 1, uri.size())))) {
    // Each q is decoded and the last one stays; a broken escape in any of them refuses the whole
    // place.
    if (p.name != "q") continue;
    const std::optional<std::string> place = PercentDecode(p.value, true);
    if (!place) return std::nullopt;
    c.geo.query = *place;
  }
  return c;
}

// tel:+1-555-0100;ext=12 (RFC 3966); the parameters stay with the number.
std::optional<SymbolContent> ParseTel(std::string_view uri) {
  const std::optional<std::string> number = PercentDecode(TrimSpace(uri));
  // Only the part before the first ';' must look like a phone number; the letters of "ext=12"
  // would fail the test. Without a ';' find gives npos and the whole text is tested.
  if (!number || !IsPhoneNumber(std::string_view(*number).substr(0, number->find(';')))) return std::nullopt;
  SymbolContent c;
  c.type = ContentType::kTel;
  c.tel = *number;
  return c;
}

}  // namespace qr2d::engine
