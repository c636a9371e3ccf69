#include "app/file_dialog.h"

#include <QFileDialog>

namespace {
FileDialogHook& Hook() {
  static FileDialogHook hook;  // set only by tests, on the user-interface thread
  return hook;
}
}  // namespace

FileDialogHook SetFileDialogHook(FileDialogHook hook) {
  FileDialogHook previous = std::move(Hook());
  Hook() = std::move(hook);
  return previous;
}

QString GetOpenFileName(QWidget* parent, const QString& filter) {
  if (Hook()) return Hook()(FileDialogKind::Open, filter);
  return QFileDialog::getOpenFileName(parent, QString(), QString(), filter, nullptr,
                                      QFileDialog::HideNameFilterDetails);
}

QString GetSaveFileName(QWidget* parent, const QString& filter) {
  if (Hook()) return Hook()(FileDialogKind::Save, filter);
  return QFileDialog::getSaveFileName(parent, QString(), QString(), filter, nullptr,
                                      QFileDialog::HideNameFilterDetails);
}
