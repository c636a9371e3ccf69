// SPDX-License-Identifier: Apache-2.0
// BEGIN:VCARD ... END:VCARD, versions 2.1 to 4.0. The name shown is FN,
// else N's parts.
#include "text/content_formats.h"
#include "text/content_lines.h"
#include "text/content_syntax.h"

namespace qr2d::engine {

namespace {

// Family;Given;Additional;Prefix;Suffix, in the order the name is read:
// given name first, but family name first in Japanese, Chinese and Korean.
std::string NameOfParts(std::vector<std::string> n) {
  n.resize(5);
  if (HasEastAsianLetters(n[0] + n[1])) return JoinNonEmpty({n[3], n[0], n[1], n[2], n[4]}, " ");
  return JoinNonEmpty({n[3], n[1], n[2], n[0], n[4]}, " ");
}

// vCard 4.0 may give a phone as a URI (TEL;VALUE=uri:tel:+1-555-0100).
std::string Phone(std::string value) {
  if (StartsWithNoCase(value, "tel:")) value.erase(0, 4);
  return value;
}

}  // namespace

std::optional<SymbolContent> ParseVcard(std::string_view text) {
  if (!AtLineEnd(text)) return std::nullopt;
  SymbolContent c;
  c.type = ContentType::kContact;
  ContactContent& card = c.contact;
  std::string fromParts;
  for (const ContentLine& line : ReadContentLines(text)) {
    if (line.name == "END") break;
    const std::string& n = line.name;
    if (n == "N" && fromParts.empty()) fromParts = NameOfParts(ValueParts(line.value));
    if (n == "ADR" || n == "ORG") {
      std::string joined = JoinNonEmpty(ValueParts(line.value), ", ");
      if (joined.empty()) continue;
      if (n == "ADR") card.addresses.push_back(std::move(joined));
      if (n == "ORG" && card.organisation.empty()) card.organisation = std::move(joined);
      continue;
    }
    std::string value = ValueText(line.value);
    if (value.empty()) continue;
    if (n == "FN" && card.name.empty()) card.name = std::move(value);
    else if (n == "TEL") card.phones.push_back(Phone(std::move(value)));
    else if (n == "EMAIL") card.emails.push_back(std::move(value));
    else if (n == "URL") card.urls.push_back(std::move(value));
  }
  if (card.name.empty()) card.name = std::move(fromParts);
  if (!HoldsAnything(card)) return std::nullopt;
  return c;
}

}  // namespace qr2d::engine
