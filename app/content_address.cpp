// SPDX-License-Identifier: Apache-2.0
#include "app/content_address.h"

#include <QStringList>

using namespace qr2d::engine;

namespace {

// Makes the address under which a content can be handed to another program. ContentAddress() picks
// the fields by type; WebLink() lets a web link through or refuses it, and Address() puts the
// other schemes together from plain text. An empty QUrl stands for content with no address, and
// callers test for that.
QString Text(const std::string& text) { return QString::fromStdString(text); }

QString Joined(const std::vector<std::string>& texts) {
  QStringList list;
  for (const std::string& text : texts) list << Text(text);
  return list.join(QLatin1Char(','));
}

QUrl WebLink(const std::string& link) {
  const QUrl url(Text(link));
  // QUrl lower-cases the scheme while parsing, so a link written with HTTPS matches too.
  const bool web = url.scheme() == QLatin1String("http") || url.scheme() == QLatin1String("https");
  return url.isValid() && web && !url.host().isEmpty() ? url : QUrl();
}

// scheme:path?query, the path and the query's values taken as they read.
QUrl Address(const QString& scheme, const QString& path, const QList<std::pair<QString, QString>>& query = {}) {
  QUrl url;
  url.setScheme(scheme);
  // In decoded mode a percent sign in the text stands for itself: "50%41" is not turned into
  // "50A".
  url.setPath(path, QUrl::DecodedMode);
  QStringList items;
  for (const auto& [name, value] : query) {
    // '&', '=', '+' and '#' escaped too: in a query they are not literal.
    if (!value.isEmpty()) items << name + QLatin1Char('=') + QString::fromLatin1(QUrl::toPercentEncoding(value));
  }
  // The values are already percent-encoded and strict mode takes them as they stand: a subject
  // "a&b" stays subject=a%26b. With no items left the address gets no question mark.
  if (!items.isEmpty()) url.setQuery(items.join(QLatin1Char('&')), QUrl::StrictMode);
  return url;
}

QString Degrees(double value) { return QString::number(value, 'g', 15); }

}  // namespace

QUrl ContentAddress(const SymbolContent& content) {
  switch (content.type) {
    case ContentType::kUrl: return WebLink(content.url);
    case ContentType::kGeo: {
      const GeoContent& geo = content.geo;
      // Latitude comes first, as geo: wants it: 48.5 and 2.25 with an altitude of 35 give
      // geo:48.5,2.25,35.
      QString place = Degrees(geo.latitude) + QLatin1Char(',') + Degrees(geo.longitude);
      if (geo.altitude) place += QLatin1Char(',') + Degrees(*geo.altitude);
      return Address(QStringLiteral("geo"), place, {{QStringLiteral("q"), Text(geo.query)}});
    }
    case ContentType::kTel: return Address(QStringLiteral("tel"), Text(content.tel));
    case ContentType::kEmail: {
      const EmailContent& email = content.email;
      // Several recipients share the path, separated by commas; empty fields are left out by
      // Address().
      return Address(QStringLiteral("mailto"), Joined(email.to),
                     {{QStringLiteral("cc"), Joined(email.cc)},
                      {QStringLiteral("bcc"), Joined(email.bcc)},
                      {QStringLiteral("subject"), Text(email.subject)},
                      {QStringLiteral("body"), Text(email.body)}});
    }
    case ContentType::kSms: return Address(QStringLiteral("sms"), Text(content.sms.number), {{QStringLiteral("body"), Text(content.sms.body)}});
    // Plain text, Wi-Fi networks, contacts and events have no address.
    default: return {};
  }
}
