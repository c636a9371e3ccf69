// SPDX-License-Identifier: Apache-2.0
// MECARD:N:Family,Given;TEL:...;EMAIL:...;ADR:...;ORG:...;URL:...;; (NTT
// DoCoMo's contact card) with backslash escapes; TEL, EMAIL, ADR and URL may
// repeat. N's and ADR's parts are split at unescaped commas.
#include "text/content_formats.h"
#include "text/content_syntax.h"

namespace qr2d::engine {

namespace {

std::vector<std::string> Parts(std::string_view value) {
  std::vector<std::string> parts;
  for (const std::string_view p : SplitUnescaped(value, ',')) parts.push_back(Unescape(TrimSpace(p)));
  return parts;
}

// "Family,Given" reads "Given Family", but "山田,太郎" "山田 太郎".
std::string Name(std::string_view value) {
  std::vector<std::string> parts = Parts(value);
  if (parts.size() == 2 && !HasEastAsianLetters(value)) std::swap(parts[0], parts[1]);
  return JoinNonEmpty(parts, " ");
}

}  // namespace

std::optional<SymbolContent> ParseMecard(std::string_view text) {
  const std::optional<std::vector<KeyedField>> fields = SplitKeyedFields(text);
  if (!fields) return std::nullopt;
  SymbolContent c;
  c.type = ContentType::kContact;
  ContactContent& card = c.contact;
  for (const KeyedField& f : *fields) {
    std::string value = Unescape(TrimSpace(f.value));
    if (f.key == "ADR") value = JoinNonEmpty(Parts(f.value), ", ");
    if (value.empty()) continue;
    if (f.key == "N" && card.name.empty()) card.name = Name(f.value);
    else if (f.key == "TEL") card.phones.push_back(std::move(value));
    else if (f.key == "EMAIL") card.emails.push_back(std::move(value));
    else if (f.key == "ADR") card.addresses.push_back(std::move(value));
    else if (f.key == "ORG" && card.organisation.empty()) card.organisation = std::move(value);
    else if (f.key == "URL") card.urls.push_back(std::move(value));
  }
  if (!HoldsAnything(card)) return std::nullopt;
  return c;
}

}  // namespace qr2d::engine
