// What the window remembers between runs: the camera, its geometry, the
// level, mask and block size, and the folder of the last picture or symbol.
#include <QCoreApplication>
#include <QFileInfo>
#include <QGuiApplication>
#include <QScreen>
#include <QSettings>
#include <QStyle>

#include "app/barcode_dlg.h"

namespace {
constexpr auto kCameraKey = "camera";
constexpr auto kGeometryKey = "geometry";
constexpr auto kLevelKey = "level";
constexpr auto kMaskKey = "mask";
constexpr auto kBlockSizeKey = "blockSize";
constexpr auto kLastFolderKey = "lastFolder";

// Whether the settings file can be read as one. A FIFO or a device in its
// place would block the start (QSettings opens its file as it is made), so
// the file is found first through a settings object of another name in the
// same folder, which opens nothing there, and a file that is not a plain
// one is left alone: the defaults hold and nothing is written.
bool SettingsUsable() {
  const QSettings probe(QSettings::NativeFormat, QSettings::UserScope, QCoreApplication::organizationName(),
                        QStringLiteral("barcode2d-settings-probe"));
  const QFileInfo folder(QFileInfo(probe.fileName()).absolutePath());
  const QString suffix = QFileInfo(probe.fileName()).suffix();
  const QFileInfo file(folder.absoluteFilePath() + QLatin1Char('/') + QCoreApplication::applicationName() +
                       (suffix.isEmpty() ? QString() : QLatin1Char('.') + suffix));
  return !file.exists() || file.isFile();
}

// Whether the window as placed lies on one of the screens and fits it.
bool FitsTheScreens(const QWidget& window) {
  const QRect placed = window.frameGeometry();
  for (const QScreen* screen : QGuiApplication::screens()) {
    const QRect available = screen->availableGeometry();
    if (placed.width() <= available.width() && placed.height() <= available.height() && available.intersects(placed))
      return true;
  }
  return false;
}

// A stored index, or fallback when it is missing or out of range.
int StoredIndex(const QSettings& settings, const char* key, int count, int fallback) {
  bool ok = false;
  const int value = settings.value(QLatin1String(key)).toInt(&ok);
  return ok && value >= 0 && value < count ? value : fallback;
}
}  // namespace

void CBarcodeDlg::RestoreSettings() {
  if (!SettingsUsable()) return;
  const QSettings settings;
  // A stored place that no screen holds (another machine's, or an edited
  // file) gives the default size, centred.
  const QByteArray geometry = settings.value(QLatin1String(kGeometryKey)).toByteArray();
  const QSize defaultSize = size();
  if (!geometry.isEmpty() && (!restoreGeometry(geometry) || !FitsTheScreens(*this)))
    setGeometry(QStyle::alignedRect(Qt::LeftToRight, Qt::AlignCenter, defaultSize,
                                    QGuiApplication::primaryScreen()->availableGeometry()));
  m_nLevelIndex = StoredIndex(settings, kLevelKey, 4, m_nLevelIndex);
  m_nMaskType = StoredIndex(settings, kMaskKey, 9, m_nMaskType);
  m_nBlockSizeIndex = StoredIndex(settings, kBlockSizeKey, 10, m_nBlockSizeIndex);
}

void CBarcodeDlg::SaveSettings() const {
  if (!SettingsUsable()) return;
  QSettings settings;
  settings.setValue(QLatin1String(kGeometryKey), saveGeometry());
  settings.setValue(QLatin1String(kLevelKey), m_nLevelIndex);
  settings.setValue(QLatin1String(kMaskKey), m_nMaskType);
  settings.setValue(QLatin1String(kBlockSizeKey), m_nBlockSizeIndex);
  // A camera chosen here is remembered, not one the command line gave.
  if (m_cboCamera.currentIndex() >= 0 && ChosenCamera() != m_options.cameraDevice) {
    settings.setValue(QLatin1String(kCameraKey), m_cboCamera.currentData());
  }
}

QString CBarcodeDlg::StoredCamera() {
  return SettingsUsable() ? QSettings().value(QLatin1String(kCameraKey)).toString() : QString();
}

QString CBarcodeDlg::LastFolder() {
  return SettingsUsable() ? QSettings().value(QLatin1String(kLastFolderKey)).toString() : QString();
}

void CBarcodeDlg::RememberFolder(const QString& filePath) {
  if (SettingsUsable()) QSettings().setValue(QLatin1String(kLastFolderKey), QFileInfo(filePath).absolutePath());
}
