// SPDX-License-Identifier: Apache-2.0
// The parsers of each content format. Each takes the text after its prefix
// (trimmed, UTF-8) and gives nothing when the text breaks the format's rules
// or carries nothing to show.
#pragma once

#include <optional>
#include <string_view>

#include "text/symbol_content.h"

namespace qr2d::engine {

std::optional<SymbolContent> ParseWifi(std::string_view fields);      // after "WIFI:"
std::optional<SymbolContent> ParseMecard(std::string_view fields);    // after "MECARD:"
std::optional<SymbolContent> ParseVcard(std::string_view lines);      // after "BEGIN:VCARD"
std::optional<SymbolContent> ParseCalendar(std::string_view lines);   // after "BEGIN:VCALENDAR"
std::optional<SymbolContent> ParseEvent(std::string_view lines);      // after "BEGIN:VEVENT"
std::optional<SymbolContent> ParseGeo(std::string_view uri);          // after "geo:"
std::optional<SymbolContent> ParseTel(std::string_view uri);          // after "tel:"
std::optional<SymbolContent> ParseMailto(std::string_view uri);       // after "mailto:"
std::optional<SymbolContent> ParseMatmsg(std::string_view fields);    // after "MATMSG:"
std::optional<SymbolContent> ParseSmsUri(std::string_view uri);       // after "sms:"
std::optional<SymbolContent> ParseSmsto(std::string_view fields);     // after "SMSTO:"

// A card with none of the fields shown is no contact.
inline bool HoldsAnything(const ContactContent& c) {
  return !c.name.empty() || !c.phones.empty() || !c.emails.empty() || !c.addresses.empty() ||
         !c.organisation.empty() || !c.urls.empty();
}

// The whole text: scheme://... with no spaces, or a bare "www." host.
std::optional<SymbolContent> ParseUrl(std::string_view text);

}  // namespace qr2d::engine
