// SPDX-License-Identifier: Apache-2.0
// What a symbol's text holds when it follows one of the formats phones agree
// on: a link, a Wi-Fi network, a contact card, a place, a phone number, an
// e-mail or text message to send, a calendar event. Anything else, and any
// text that breaks its format's rules, is plain text. The content stands
// beside the decoded text, never in its place.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace qr2d::engine {

enum class ContentType : std::uint8_t { kText, kUrl, kWifi, kContact, kGeo, kTel, kEmail, kSms, kEvent };

struct WifiContent {
  std::string ssid;
  std::string password;
  std::string security;  // as written: "WPA", "WEP", "nopass", "WPA2-EAP" ...
  bool hidden = false;
};

struct ContactContent {
  std::string name;  // as shown: FN, else N's parts in reading order
  std::vector<std::string> phones;
  std::vector<std::string> emails;
  std::vector<std::string> addresses;  // each one's parts joined by ", "
  std::string organisation;
  std::vector<std::string> urls;
};

struct GeoContent {
  double latitude = 0;   // degrees, -90..90
  double longitude = 0;  // degrees, -180..180
  std::optional<double> altitude;
  std::string query;  // geo:0,0?q=... : a place to search for
};

struct EmailContent {
  std::vector<std::string> to;
  std::vector<std::string> cc;
  std::vector<std::string> bcc;
  std::string subject;
  std::string body;
};

struct SmsContent {
  std::string number;
  std::string body;
};

struct EventContent {
  std::string summary;
  std::string start;  // ISO 8601 when the date is in iCalendar's form, else as written
  std::string end;
  std::string location;
  std::string description;
};

// Only the member of the type is filled; every text is UTF-8.
struct SymbolContent {
  ContentType type = ContentType::kText;
  std::string url;
  WifiContent wifi;
  ContactContent contact;
  GeoContent geo;
  std::string tel;
  EmailContent email;
  SmsContent sms;
  EventContent event;
};

// The content of a decoded text (UTF-8). Never fails: what no format claims
// is kText.
SymbolContent ParseSymbolContent(std::string_view text);

}  // namespace qr2d::engine
