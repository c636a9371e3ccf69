// SPDX-License-Identifier: Apache-2.0
// A main window whose camera is a replay folder made by the test, working in
// a folder of its own (good/ lands there); message boxes and file choosers
// are answered by the test.
#pragma once

#include <QByteArray>
#include <QListWidget>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>
#include <memory>
#include <span>

#include "app/camera_view.h"
#include "app/encoder_pane.h"
#include "app/message_log.h"
#include "app/result_pane.h"
#include "app/file_dialog.h"
#include "app/main_window.h"
#include "app/message_box.h"
#include "image/dib_image.h"

using namespace qr2d::engine;

// Bound of every wait for the camera or the timer; reached only when the
// code under test is broken.
inline constexpr int kPatienceMs = 30000;

class ReplayFixture {
 public:
  ReplayFixture();
  ~ReplayFixture();
  ReplayFixture(const ReplayFixture&) = delete;
  ReplayFixture& operator=(const ReplayFixture&) = delete;

  // Builds and shows the window; without a camera in the options it plays
  // the frame folder. What start-up showed goes to startupMessages.
  MainWindow& Open(BarcodeOptions options = {}, std::unique_ptr<Codec> codec = MakeEngineCodec());
  MainWindow& Window() { return *m_window; }
  // The window's widget of that object name; the test stops when there is none.
  template <typename T = QWidget>
  T* Find(const char* name) const {
    T* found = m_window->findChild<T*>(QLatin1String(name));
    if (found == nullptr) qFatal("no %s in the window", name);
    return found;
  }
  bool Enabled(const char* name) const { return Find(name)->isEnabled(); }
  // A left click on the widget of that name.
  void Click(const char* name) const;
  QString StatusText() const;
  QString LogBoxText() const;
  QString ResultBoxText() const;

  // The replay folder; frames are put in whole (written aside, then renamed
  // over), so that the capture thread never reads half a file.
  QString FrameFolder() const { return m_root.filePath(QStringLiteral("frames")); }
  void PutFrame(const QString& name, const QByteArray& bytes) const;
  void PutFrame(const QString& name, const DibImage& picture) const;
  void RemoveFrame(const QString& name) const;

  // The working folder, and files in it or beside it.
  QString WorkPath(const QString& name) const;
  QString WriteFile(const QString& name, const QByteArray& bytes) const;

  // True once the camera has handed a frame to the capture object.
  bool WaitForFrame();
  // Stops the window's timer so that the test gives the ticks itself.
  void TakeOverTimer();
  // One tick given by the test: the newest frame read, and its reading taken.
  bool ReadOneFrame();

  QStringList messages;
  QStringList startupMessages;
  QStringList fileAnswers;  // first in first out; none left: Cancel
  // The save chooser's filter: the one starting with this text ("PNG", ...).
  QString saveFilter;

 private:
  QTemporaryDir m_settings;
  QTemporaryDir m_data;  // XDG_DATA_HOME: the history starts empty  // where QSettings keeps what the window remembers
  QTemporaryDir m_root;
  QString m_previousDir;
  MessageBoxHook m_previousMessages;
  FileDialogHook m_previousFiles;
  std::unique_ptr<MainWindow> m_window;
};
