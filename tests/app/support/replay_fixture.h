// A main dialog whose camera is a replay folder made by the test, working in
// a folder of its own (QRTEMP.BMP and good/ land there); message boxes and
// file choosers are answered by the test.
#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>
#include <memory>
#include <span>

#include "app/barcode_dlg.h"
#include "app/file_dialog.h"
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

  // Builds and shows the dialog; without a camera in the options it plays
  // the frame folder. What start-up showed goes to startupMessages.
  CBarcodeDlg& Open(BarcodeOptions options = {});
  CBarcodeDlg& Dlg() { return *m_dlg; }
  QWidget* Item(int id) const { return m_dlg->GetDlgItem(id); }
  bool Enabled(int id) const;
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
  // Stops the dialog's timer so that the test gives the ticks itself.
  void TakeOverTimer();

  QStringList messages;
  QStringList startupMessages;
  QStringList fileAnswers;  // first in first out; none left: Cancel
  // The save chooser's filter: the one starting with this text ("PNG", ...).
  QString saveFilter;

 private:
  QTemporaryDir m_settings;  // where QSettings keeps what the window remembers
  QTemporaryDir m_root;
  QString m_previousDir;
  MessageBoxHook m_previousMessages;
  FileDialogHook m_previousFiles;
  std::unique_ptr<CBarcodeDlg> m_dlg;
};
