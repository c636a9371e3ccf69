#include "app/content_type.h"

#include <QUrl>

QString ContentType(const QString& text) {
  const QUrl url(text.trimmed(), QUrl::StrictMode);
  const bool web = url.isValid() && !url.host().isEmpty() &&
                   (url.scheme() == QLatin1String("http") || url.scheme() == QLatin1String("https"));
  return web ? QStringLiteral("url") : QStringLiteral("text");
}
