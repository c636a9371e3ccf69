// SPDX-License-Identifier: Apache-2.0
#include "app/content_type.h"

#include "text/content_fields.h"

using namespace qr2d::engine;

namespace {

// A name from a symbol stays on one line.
QString OneLine(const std::string& text) {
  QString line = QString::fromStdString(text);
  // Line breaks and tabs are control characters, but the two Unicode separators belong to other
  // categories and are tested by name. simplified() then joins the runs of spaces: "Cafe", a line
  // break, a tab and "Guest" become "Cafe Guest".
  for (QChar& c : line)
    if (c.category() == QChar::Other_Control || c == QChar::LineSeparator || c == QChar::ParagraphSeparator) c = QLatin1Char(' ');
  return line.simplified();
}

// Tests the cleaned name, so one made only of spaces or control characters gives plain "Contact",
// without a colon.
QString Named(const QString& words, const std::string& name) {
  const QString shown = OneLine(name);
  return shown.isEmpty() ? words : words + QStringLiteral(": ") + shown;
}

}  // namespace

SymbolContent ContentOf(const QString& text) { return ParseSymbolContent(text.toStdString()); }

// Parses the whole text for its type alone; a caller that needs the fields too can call
// ContentOf() once.
QString HistoryType(const QString& text) { return QString::fromLatin1(ContentTypeName(ContentOf(text).type)); }

QString ContentWords(const SymbolContent& content) {
  switch (content.type) {
    case ContentType::kText: return {};
    case ContentType::kUrl: return QStringLiteral("Link");
    case ContentType::kWifi: return QStringLiteral("Wi-Fi network ") + OneLine(content.wifi.ssid);
    case ContentType::kContact: return Named(QStringLiteral("Contact"), content.contact.name);
    case ContentType::kGeo: return QStringLiteral("Place");
    case ContentType::kTel: return QStringLiteral("Phone number");
    case ContentType::kEmail: return QStringLiteral("E-mail");
    case ContentType::kSms: return QStringLiteral("Text message");
    case ContentType::kEvent: return Named(QStringLiteral("Event"), content.event.summary);
  }
  // The switch has no default, so a compiler that checks switches can point out a type added
  // later; this return covers values outside the cases.
  return {};
}
