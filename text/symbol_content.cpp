// SPDX-License-Identifier: Apache-2.0
#include "text/symbol_content.h"

#include "text/content_formats.h"
#include "text/content_syntax.h"

namespace qr2d::engine {

namespace {

struct Format {
  std::string_view prefix;  // matched without regard to case
  std::optional<SymbolContent> (*parse)(std::string_view rest);
};

constexpr Format kFormats[] = {
    {"WIFI:", ParseWifi},
    {"MECARD:", ParseMecard},
    {"BEGIN:VCARD", ParseVcard},
    {"BEGIN:VCALENDAR", ParseCalendar},
    {"BEGIN:VEVENT", ParseEvent},
    {"geo:", ParseGeo},
    {"tel:", ParseTel},
    {"mailto:", ParseMailto},
    {"MATMSG:", ParseMatmsg},
    {"sms:", ParseSmsUri},
    {"SMSTO:", ParseSmsto},
};

constexpr std::string_view kByteOrderMark = "\xEF\xBB\xBF";

}  // namespace

SymbolContent ParseSymbolContent(std::string_view text) {
  if (!IsUtf8(text)) return {};
  if (text.starts_with(kByteOrderMark)) text.remove_prefix(kByteOrderMark.size());
  text = TrimSpace(text);
  for (const Format& f : kFormats) {
    if (!StartsWithNoCase(text, f.prefix)) continue;
    // A prefix claims the text: a broken card is text, not a link.
    return f.parse(text.substr(f.prefix.size())).value_or(SymbolContent{});
  }
  return ParseUrl(text).value_or(SymbolContent{});
}

}  // namespace qr2d::engine
