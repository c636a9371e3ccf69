// SPDX-License-Identifier: Apache-2.0
// WIFI:T:WPA;S:name;P:secret;H:true;; with MECARD's backslash escapes, the
// fields in any order, the final ";;" often cut to one ';' or none.
#include "text/content_formats.h"
#include "text/content_syntax.h"

namespace qr2d::engine {

namespace {

// Some writers quote a name or password that would read as hex digits;
// the quotes are not part of it. An escaped quote (\") is.
std::string Unquoted(std::string_view raw) {
  if (raw.size() >= 2 && raw.front() == '"' && raw.back() == '"') {
    const std::string_view inside = raw.substr(1, raw.size() - 2);
    const std::size_t backslashes = inside.size() - (inside.find_last_not_of('\\') + 1);
    if (backslashes % 2 == 0) raw = inside;
  }
  return Unescape(raw);
}

}  // namespace

std::optional<SymbolContent> ParseWifi(std::string_view text) {
  const std::optional<std::vector<KeyedField>> fields = SplitKeyedFields(text);
  if (!fields) return std::nullopt;
  SymbolContent c;
  c.type = ContentType::kWifi;
  c.wifi.ssid = Unquoted(FieldValue(*fields, "S"));
  c.wifi.password = Unquoted(FieldValue(*fields, "P"));
  c.wifi.security = Unescape(TrimSpace(FieldValue(*fields, "T")));
  c.wifi.hidden = EqualsNoCase(TrimSpace(FieldValue(*fields, "H")), "true");
  if (c.wifi.ssid.empty()) return std::nullopt;
  return c;
}

}  // namespace qr2d::engine
