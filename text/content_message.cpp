// SPDX-License-Identifier: Apache-2.0
// Messages to send: e-mail as mailto: (RFC 6068) and MATMSG:, text messages
// as sms: (RFC 5724) and SMSTO:number:body.
#include <algorithm>

#include "text/content_formats.h"
#include "text/content_syntax.h"

namespace qr2d::engine {

namespace {

// Comma-separated addresses, percent-escaped; each one must hold an '@'.
bool AddAddresses(std::string_view list, std::vector<std::string>& out) {
  // The list is split before it is decoded, so an escaped comma (%2C) stays inside its address. An
  // empty list still gives one empty piece, which is skipped below, so success does not mean that
  // an address was added.
  for (const std::string_view a : Split(list, ',')) {
    const std::optional<std::string> address = PercentDecode(TrimSpace(a));
    if (!address) return false;
    // Trimmed a second time, since decoding can turn %20 at either end into a space.
    const std::string_view trimmed = TrimSpace(*address);
    if (trimmed.empty()) continue;
    if (trimmed.find('@') == std::string_view::npos) return false;
    out.emplace_back(trimmed);
  }
  return true;
}

}  // namespace

std::optional<SymbolContent> ParseMailto(std::string_view uri) {
  // Without a '?', mark is the size of the text, and the min() below keeps substr from throwing on
  // a start past the end.
  const std::size_t mark = std::min(uri.find('?'), uri.size());
  SymbolContent c;
  c.type = ContentType::kEmail;
  EmailContent& e = c.email;
  if (!AddAddresses(uri.substr(0, mark), e.to)) return std::nullopt;
  for (const QueryParameter& p : SplitQuery(uri.substr(std::min(mark + 1, uri.size())))) {
    // '+' is itself in mailto: (RFC 6068), not a space.
    if (p.name == "to" && !AddAddresses(p.value, e.to)) return std::nullopt;
    if (p.name == "cc" && !AddAddresses(p.value, e.cc)) return std::nullopt;
    if (p.name == "bcc" && !AddAddresses(p.value, e.bcc)) return std::nullopt;
    // The first subject or body that is not empty wins, while to, cc and bcc add up. Other names
    // give nullptr and are skipped undecoded, so a broken escape in them does not refuse the
    // message.
    std::string* field = p.name == "subject" ? &e.subject : p.name == "body" ? &e.body : nullptr;
    if (field == nullptr || !field->empty()) continue;
    const std::optional<std::string> text = PercentDecode(p.value);
    if (!text) return std::nullopt;
    *field = *text;
  }
  // Checked only after the query, because the recipient may come from there alone, as in
  // "?to=a%40b.org".
  if (e.to.empty()) return std::nullopt;
  return c;
}

// MATMSG:TO:address;SUB:subject;BODY:text;; with MECARD's escapes.
std::optional<SymbolContent> ParseMatmsg(std::string_view text) {
  const std::optional<std::vector<KeyedField>> fields = SplitKeyedFields(text);
  if (!fields) return std::nullopt;
  const std::string to = Unescape(TrimSpace(FieldValue(*fields, "TO")));
  // A missing TO gives an empty string and is refused here too. Commas do not split the value: it
  // becomes one recipient.
  if (to.find('@') == std::string::npos) return std::nullopt;
  SymbolContent c;
  c.type = ContentType::kEmail;
  c.email.to.push_back(to);
  c.email.subject = Unescape(FieldValue(*fields, "SUB"));
  c.email.body = Unescape(FieldValue(*fields, "BODY"));
  return c;
}

// sms:+15105550101,+15105550102?body=hello%20there
std::optional<SymbolContent> ParseSmsUri(std::string_view uri) {
  const std::size_t mark = std::min(uri.find('?'), uri.size());
  // Several numbers stay one string, as IsPhoneNumber accepts the commas between them.
  const std::optional<std::string> number = PercentDecode(TrimSpace(uri.substr(0, mark)));
  if (!number || !IsPhoneNumber(*number)) return std::nullopt;
  SymbolContent c;
  c.type = ContentType::kSms;
  c.sms.number = *number;
  for (const QueryParameter& p : SplitQuery(uri.substr(std::min(mark + 1, uri.size())))) {
    // The first body counts, even an empty one; the loop then stops, so later ones are not even
    // decoded.
    if (p.name != "body") continue;
    const std::optional<std::string> body = PercentDecode(p.value);
    if (!body) return std::nullopt;
    c.sms.body = *body;
    break;
  }
  return c;
}

// SMSTO:number:body, the body as written (it may hold ':').
std::optional<SymbolContent> ParseSmsto(std::string_view text) {
  // Only the first colon splits: "5550100:at 10:30" gives the number "5550100" and the body "at
  // 10:30". Without a colon the whole text is the number and the body is empty.
  const std::size_t colon = std::min(text.find(':'), text.size());
  const std::string_view number = TrimSpace(text.substr(0, colon));
  if (!IsPhoneNumber(number)) return std::nullopt;
  SymbolContent c;
  c.type = ContentType::kSms;
  c.sms.number = number;
  c.sms.body = text.substr(std::min(colon + 1, text.size()));
  return c;
}

}  // namespace qr2d::engine
