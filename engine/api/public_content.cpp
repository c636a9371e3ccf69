// SPDX-License-Identifier: Apache-2.0
#include "engine/api/public_content.h"

namespace qr2d {

namespace {

// The two enums list the types in one order, so that a cast carries them.
constexpr bool SameOrder(ContentType a, engine::ContentType b) {
  return static_cast<int>(a) == static_cast<int>(b);
}
// Both casts below rest on this check: a listed type that moves in only one enum stops the build
// instead of mislabelling content. Only the listed pairs are compared, so a new type needs its own
// line here.
static_assert(SameOrder(ContentType::Text, engine::ContentType::kText) &&
              SameOrder(ContentType::Url, engine::ContentType::kUrl) &&
              SameOrder(ContentType::Wifi, engine::ContentType::kWifi) &&
              SameOrder(ContentType::Contact, engine::ContentType::kContact) &&
              SameOrder(ContentType::Geo, engine::ContentType::kGeo) &&
              SameOrder(ContentType::Tel, engine::ContentType::kTel) &&
              SameOrder(ContentType::Email, engine::ContentType::kEmail) &&
              SameOrder(ContentType::Sms, engine::ContentType::kSms) &&
              SameOrder(ContentType::Event, engine::ContentType::kEvent));

}  // namespace

engine::ContentType EngineContentType(ContentType type) {
  const int n = static_cast<int>(type);
  // Event is taken as the last type, so the bound must move when a type is added after it. A value
  // outside 0..Event, such as -1, becomes kText instead of an enum value without a name.
  return n >= 0 && n <= static_cast<int>(ContentType::Event) ? static_cast<engine::ContentType>(n)
                                                              : engine::ContentType::kText;
}

Content PublicContent(const engine::SymbolContent& c) {
  Content out;
  out.type = static_cast<ContentType>(c.type);
  out.url = c.url;
  // The braces fill the public structs by position, so each list must keep the order in which the
  // struct declares its fields. Two swapped fields of the same type would still compile.
  out.wifi = {c.wifi.ssid, c.wifi.password, c.wifi.security, c.wifi.hidden};
  out.contact = {c.contact.name,         c.contact.phones,       c.contact.emails,
                 c.contact.addresses,    c.contact.organisation, c.contact.urls};
  out.geo = {c.geo.latitude, c.geo.longitude, c.geo.altitude, c.geo.query};
  out.tel = c.tel;
  out.email = {c.email.to, c.email.cc, c.email.bcc, c.email.subject, c.email.body};
  out.sms = {c.sms.number, c.sms.body};
  out.event = {c.event.summary, c.event.start, c.event.end, c.event.location, c.event.description};
  return out;
}

}  // namespace qr2d
