// SPDX-License-Identifier: Apache-2.0
#include "app/temp_folder.h"

#include <QDir>
#include <QFileInfo>
#include <QTemporaryFile>
#include <vector>

#include "image/bmp_file.h"
#include "image/dib_image.h"

// Chooses the folder for temporary files and writes pictures there. A picture is encoded in memory
// before the file is opened, so one that cannot be encoded leaves no file behind.
QString TempFolder() {
  const QString runtime = qEnvironmentVariable("XDG_RUNTIME_DIR");
  const QFileInfo info(runtime);
  if (!runtime.isEmpty() && info.isDir() && info.isWritable()) return runtime;
  return QDir::tempPath();
}

bool WriteTempPicture(const qr2d::engine::DibImage& picture, QTemporaryFile& file) {
  std::vector<std::uint8_t> bytes;
  if (!qr2d::engine::WriteBmpBytes(picture, bytes)) return false;
  file.setFileTemplate(TempFolder() + QStringLiteral("/barcode2d-XXXXXX.bmp"));
  if (!file.open()) return false;
  const auto size = static_cast<qint64>(bytes.size());
  // A short write counts as a failure, and the flush hands over buffered bytes before anyone opens
  // the file by name.
  return file.write(reinterpret_cast<const char*>(bytes.data()), size) == size && file.flush();
}
