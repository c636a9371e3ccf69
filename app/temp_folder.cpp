/*
 * Chooses the folder for temporary files afresh on each call, from the environment and disk.
 */
#include "app/temp_folder.h"

#include <QDir>
#include <QFileInfo>

QString TempFolder() {
  const QString runtime = qEnvironmentVariable("XDG_RUNTIME_DIR");
  const QFileInfo info(runtime);
  if (!runtime.isEmpty() && info.isDir() && info.isWritable()) return runtime;
  return QDir::tempPath();
}
