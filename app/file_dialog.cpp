// SPDX-License-Identifier: Apache-2.0
#include "app/file_dialog.h"

#include <QFileDialog>

namespace {
FileDialogHook& Hook() {
  static FileDialogHook hook;  // set only by tests, on the user-interface thread
  return hook;
}

// The filter of filters that the chooser named: with its patterns hidden,
// Qt's own chooser gives the name alone ("PNG files" for "PNG files (*.png)").
QString FullFilter(const QString& filters, const QString& named) {
  for (const QString& one : filters.split(QStringLiteral(";;"))) {
    const qsizetype patterns = one.lastIndexOf(QLatin1Char('('));
    if (one == named || (patterns > 0 && one.left(patterns).trimmed() == named.trimmed())) return one;
  }
  return named;
}
}  // namespace

FileDialogHook SetFileDialogHook(FileDialogHook hook) {
  FileDialogHook previous = std::move(Hook());
  // The moved-from hook has no defined content until this assignment.
  Hook() = std::move(hook);
  return previous;
}

QString GetOpenFileName(QWidget* parent, const QString& filter, const QString& folder) {
  // An Open hook gets a null filter pointer and must not write through it.
  if (Hook()) return Hook()(FileDialogKind::Open, filter, nullptr);
  return QFileDialog::getOpenFileName(parent, QString(), folder, filter, nullptr, QFileDialog::HideNameFilterDetails);
}

QString GetSaveFileName(QWidget* parent, const QString& filter, const QString& folder, QString* selectedFilter) {
  QString chosen = filter.section(QStringLiteral(";;"), 0, 0);
  QString path;
  if (Hook()) {
    path = Hook()(FileDialogKind::Save, filter, &chosen);
  } else {
    path = QFileDialog::getSaveFileName(parent, QString(), folder, filter, &chosen, QFileDialog::HideNameFilterDetails);
    chosen = FullFilter(filter, chosen);
  }
  if (selectedFilter != nullptr) *selectedFilter = chosen;
  return path;
}
