// SPDX-License-Identifier: Apache-2.0
#include "text/content_fields.h"

namespace qr2d::engine {

namespace {

// Flattens a symbol's content into a list of named values. ContentFields puts the type's name
// first, then picks the fields of the one member that belongs to that type, in a fixed order.
// FieldList decides what is left out: empty texts and lists are dropped, numbers and flags are
// kept whatever their value. The names are stored as bare pointers, so they must outlive the list,
// as string literals do.
class FieldList {
 public:
  void Text(const char* name, const std::string& value) {
    if (!value.empty()) fields_.push_back({name, value});
  }
  void List(const char* name, const std::vector<std::string>& values) {
    if (!values.empty()) fields_.push_back({name, values});
  }
  // Zero is a real value here, such as a latitude on the equator, so no number counts as empty.
  void Number(const char* name, double value) { fields_.push_back({name, value}); }
  void Flag(const char* name, bool value) { fields_.push_back({name, value}); }
  // Moves the fields out, so it is to be the last call on the list.
  std::vector<ContentField> Take() { return std::move(fields_); }

 private:
  std::vector<ContentField> fields_;
};

}  // namespace

const char* ContentTypeName(ContentType type) {
  switch (type) {
    // Leaves the switch for the return below it, which also answers for a value without a case of
    // its own.
    case ContentType::kText: break;
    case ContentType::kUrl: return "url";
    case ContentType::kWifi: return "wifi";
    case ContentType::kContact: return "contact";
    case ContentType::kGeo: return "geo";
    case ContentType::kTel: return "tel";
    case ContentType::kEmail: return "email";
    case ContentType::kSms: return "sms";
    case ContentType::kEvent: return "event";
  }
  return "text";
}

std::vector<ContentField> ContentFields(const SymbolContent& c) {
  FieldList f;
  f.Text("type", ContentTypeName(c.type));
  switch (c.type) {
    // Plain text gives "type" alone; the text itself is not among the fields.
    case ContentType::kText: break;
    case ContentType::kUrl: f.Text("url", c.url); break;
    case ContentType::kWifi:
      f.Text("ssid", c.wifi.ssid);
      f.Text("password", c.wifi.password);
      f.Text("security", c.wifi.security);
      // Present even when false, unlike an empty password, which is left out.
      f.Flag("hidden", c.wifi.hidden);
      break;
    case ContentType::kContact:
      f.Text("name", c.contact.name);
      f.List("phones", c.contact.phones);
      f.List("emails", c.contact.emails);
      f.List("addresses", c.contact.addresses);
      f.Text("organisation", c.contact.organisation);
      f.List("urls", c.contact.urls);
      break;
    case ContentType::kGeo:
      f.Number("latitude", c.geo.latitude);
      f.Number("longitude", c.geo.longitude);
      // Optional, so an altitude of 0 is told apart from none given.
      if (c.geo.altitude) f.Number("altitude", *c.geo.altitude);
      f.Text("query", c.geo.query);
      break;
    case ContentType::kTel: f.Text("number", c.tel); break;
    case ContentType::kEmail:
      f.List("to", c.email.to);
      f.List("cc", c.email.cc);
      f.List("bcc", c.email.bcc);
      f.Text("subject", c.email.subject);
      f.Text("body", c.email.body);
      break;
    case ContentType::kSms:
      f.Text("number", c.sms.number);
      f.Text("body", c.sms.body);
      break;
    case ContentType::kEvent:
      f.Text("summary", c.event.summary);
      f.Text("start", c.event.start);
      f.Text("end", c.event.end);
      f.Text("location", c.event.location);
      f.Text("description", c.event.description);
      break;
  }
  return f.Take();
}

}  // namespace qr2d::engine
