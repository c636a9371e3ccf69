// SPDX-License-Identifier: Apache-2.0
// A shown, active main window whose message boxes and file choosers are
// answered by the test; its widgets found by their object names.
#pragma once

#include <QComboBox>
#include <QListWidget>
#include <QStringList>
#include <QTemporaryDir>
#include <memory>

#include "app/camera_view.h"
#include "app/encoder_pane.h"
#include "app/message_log.h"
#include "app/result_pane.h"
#include "app/file_dialog.h"
#include "app/main_window.h"
#include "app/message_box.h"

class QPlainTextEdit;

class WindowFixture {
 public:
  explicit WindowFixture(std::unique_ptr<Codec> codec = MakeEngineCodec());
  ~WindowFixture();
  WindowFixture(const WindowFixture&) = delete;
  WindowFixture& operator=(const WindowFixture&) = delete;

  MainWindow& Window() { return *window_; }
  // The window's widget or action of that object name; the test stops when there is none.
  template <typename T = QWidget>
  T* Find(const char* name) {
    T* found = window_->findChild<T*>(QLatin1String(name));
    if (found == nullptr) qFatal("no %s in the window", name);
    return found;
  }
  QComboBox* Combo(const char* name) { return Find<QComboBox>(name); }

  // Mouse actions as a user makes them.
  void Click(const char* name);
  // Clicks into the input box and types (or pastes) the text.
  void TypeInput(const QString& text, bool paste = false);
  // As the user picks an entry from the list.
  void SelectCombo(const char* name, int index);

  // The lines of the log box as shown.
  QStringList LogLines();
  QString InputText();
  QString StatusText();

  // Message boxes shown since the window was up (texts), answered "yes" for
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
  QTemporaryDir settings_;
  QTemporaryDir data_;  // XDG_DATA_HOME: the history starts empty  // where QSettings keeps what the window remembers
  MessageBoxHook previousMessages_;
  FileDialogHook previousFiles_;
  std::unique_ptr<MainWindow> window_;
};

// Shows window and waits until it is active.
void ShowActive(QWidget& window);
