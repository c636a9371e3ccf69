// SPDX-License-Identifier: Apache-2.0
#include "app/contact_card.h"

#include <QStringList>

using namespace qr2d::engine;

namespace {

// vCard 3.0's escapes for a text value (RFC 2426, 5).
QString Escaped(const std::string& value) {
  QString out;
  for (const QChar c : QString::fromStdString(value)) {
    if (c == QLatin1Char('\\') || c == QLatin1Char(',') || c == QLatin1Char(';')) out += QLatin1Char('\\');
    if (c == QLatin1Char('\n')) out += QStringLiteral("\\n");
    else if (c != QLatin1Char('\r')) out += c;
  }
  return out;
}

bool IsVcard(const QString& text) {
  QString start = text.trimmed();
  if (start.startsWith(QChar(0xFEFF))) start.remove(0, 1);
  return start.startsWith(QLatin1String("BEGIN:VCARD"), Qt::CaseInsensitive);
}

QString MadeCard(const ContactContent& contact) {
  QStringList lines{QStringLiteral("BEGIN:VCARD"), QStringLiteral("VERSION:3.0")};
  const QString name = Escaped(contact.name);
  // The name's parts are not known: all of it as the given name.
  lines << QStringLiteral("N:;%1;;;").arg(name) << QStringLiteral("FN:") + name;
  if (!contact.organisation.empty()) lines << QStringLiteral("ORG:") + Escaped(contact.organisation);
  for (const std::string& phone : contact.phones) lines << QStringLiteral("TEL:") + Escaped(phone);
  for (const std::string& email : contact.emails) lines << QStringLiteral("EMAIL:") + Escaped(email);
  // Each address as read, in the street's place.
  for (const std::string& address : contact.addresses) lines << QStringLiteral("ADR:;;%1;;;;").arg(Escaped(address));
  // A URI is not a text value: written as it is, on its one line.
  for (const std::string& url : contact.urls) lines << QStringLiteral("URL:") + QString::fromStdString(url).simplified();
  lines << QStringLiteral("END:VCARD");
  return lines.join(QStringLiteral("\r\n")) + QStringLiteral("\r\n");
}

}  // namespace

QByteArray ContactCard(const QString& text, const ContactContent& contact) {
  return (IsVcard(text) ? text : MadeCard(contact)).toUtf8();
}

QString ContactFileName(const ContactContent& contact) {
  QString name = QString::fromStdString(contact.name);
  for (QChar& c : name)
    if (c == QLatin1Char('/') || c == QLatin1Char('\\') || c.category() == QChar::Other_Control) c = QLatin1Char(' ');
  name = name.simplified();
  // ".." or "." alone would name a folder.
  while (name.startsWith(QLatin1Char('.'))) name.remove(0, 1);
  return (name.isEmpty() ? QStringLiteral("contact") : name) + QStringLiteral(".vcf");
}
