// A shown, active main dialog whose message boxes and file choosers are
// answered by the test.
#pragma once

#include <QStringList>
#include <QTemporaryDir>
#include <memory>

#include "app/barcode_dlg.h"
#include "app/file_dialog.h"
#include "app/message_box.h"

class QPlainTextEdit;

class DialogFixture {
 public:
  DialogFixture();
  ~DialogFixture();
  DialogFixture(const DialogFixture&) = delete;
  DialogFixture& operator=(const DialogFixture&) = delete;

  CBarcodeDlg& Dlg() { return *m_dlg; }
  QWidget* Item(int id) { return m_dlg->GetDlgItem(id); }

  // Mouse actions as a user makes them.
  void Click(int id);
  // Clicks into the input box and types (or pastes) the text.
  void TypeInput(const QString& text, bool paste = false);
  void SelectCombo(int id, int index);

  // The lines of the log box as shown.
  QStringList LogLines();
  QString InputText();

  // Message boxes shown since the dialog was up (texts), answered "yes" for
  // questions; what start-up showed (a missing camera, say) is kept apart.
  QStringList messages;
  QStringList startupMessages;
  // Answers for the coming file choosers, first in first out; none left: Cancel.
  QStringList fileAnswers;
  // The save chooser's filter: the one starting with this text ("PNG", ...).
  QString saveFilter;
  QTemporaryDir dir;

  QString Path(const QString& name) const { return dir.filePath(name); }
  QString WriteFile(const QString& name, const QByteArray& bytes) const;

 private:
  QTemporaryDir m_settings;  // where QSettings keeps what the window remembers
  MessageBoxHook m_previousMessages;
  FileDialogHook m_previousFiles;
  std::unique_ptr<CBarcodeDlg> m_dlg;
};
