// SPDX-License-Identifier: Apache-2.0
#include "app/app_settings.h"

#include <QCoreApplication>
#include <QFileInfo>

namespace {

// QSettings opens its file as it is made, so the file is found first
// through a settings object of another name in the same folder, which
// opens nothing there.
bool SettingsFileUsable() {
  const QSettings probe(QSettings::NativeFormat, QSettings::UserScope, QCoreApplication::organizationName(),
                        QStringLiteral("barcode2d-settings-probe"));
  const QFileInfo folder(QFileInfo(probe.fileName()).absolutePath());
  const QString suffix = QFileInfo(probe.fileName()).suffix();
  const QFileInfo file(folder.absoluteFilePath() + QLatin1Char('/') + QCoreApplication::applicationName() +
                       (suffix.isEmpty() ? QString() : QLatin1Char('.') + suffix));
  return !file.exists() || file.isFile();
}

}  // namespace

std::unique_ptr<QSettings> OpenSettings() {
  if (!SettingsFileUsable()) return nullptr;
  return std::make_unique<QSettings>();
}

int StoredIndex(const QSettings& settings, const char* key, int count, int fallback) {
  bool ok = false;
  const int value = settings.value(QLatin1String(key)).toInt(&ok);
  return ok && value >= 0 && value < count ? value : fallback;
}

QString LastFolder() {
  const auto settings = OpenSettings();
  return settings ? settings->value(QLatin1String(settings_key::kLastFolder)).toString() : QString();
}

void RememberFolder(const QString& filePath) {
  if (const auto settings = OpenSettings())
    settings->setValue(QLatin1String(settings_key::kLastFolder), QFileInfo(filePath).absolutePath());
}
