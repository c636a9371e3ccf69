/*
 * Runs the main dialog on a camera made of picture files, inside a temporary folder with "frames"
 * for the camera and "work" as current folder. The constructor prepares folders, hooks and empty
 * settings but no dialog, so a test can put frames in place first and then call Open. Item, Dlg
 * and the helpers built on them need that call before them.
 */
#include "support/replay_fixture.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QSettings>
#include <QPlainTextEdit>
#include <QTest>
#include <cstdio>
#include <utility>

#include "capture/video_capture.h"
#include "res/resource.h"
#include "support/test_symbols.h"

ReplayFixture::ReplayFixture() : m_previousDir(QDir::currentPath()) {
  if (!m_root.isValid() || !QDir(m_root.path()).mkpath(QStringLiteral("frames")) ||
      !QDir(m_root.path()).mkpath(QStringLiteral("work")) || !QDir::setCurrent(m_root.filePath(QStringLiteral("work")))) {
    qFatal("cannot make the test folders");
  }
  m_previousMessages = SetMessageBoxHook([this](MessageBoxKind, const QString& text) {
    messages << text;
    return true;
  });
  m_previousFiles = SetFileDialogHook([this](FileDialogKind, const QString& filter, QString* selected) {
    for (const QString& one : filter.split(QStringLiteral(";;"))) {
      if (selected != nullptr && !saveFilter.isEmpty() && one.startsWith(saveFilter)) *selected = one;
    }
    return fileAnswers.isEmpty() ? QString() : fileAnswers.takeFirst();
  });
  // Each fixture starts with nothing remembered.
  QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, m_settings.path());
  QSettings().clear();
}

// The dialog goes first, as it may still use the hooks and the work folder. The old current folder
// is restored in the body, before the members' destructors remove the temporary folders.
ReplayFixture::~ReplayFixture() {
  m_dlg.reset();
  SetFileDialogHook(std::move(m_previousFiles));
  SetMessageBoxHook(std::move(m_previousMessages));
  QDir::setCurrent(m_previousDir);
}

CBarcodeDlg& ReplayFixture::Open(BarcodeOptions options) {
  if (options.cameraDevice.empty()) options.cameraDevice = "replay:" + QFile::encodeName(FrameFolder()).toStdString();
  m_dlg = std::make_unique<CBarcodeDlg>(options);
  m_dlg->show();
  QApplication::setActiveWindow(m_dlg.get());
  if (!QTest::qWaitForWindowActive(m_dlg.get())) qWarning("the dialog did not become active");
  QCoreApplication::processEvents();
  // Moves what start-up showed out of messages, which begins empty for the test's own steps.
  startupMessages = std::exchange(messages, {});
  return *m_dlg;
}

bool ReplayFixture::Enabled(int id) const { return Item(id)->isEnabled(); }

QString ReplayFixture::LogBoxText() const { return qobject_cast<QPlainTextEdit*>(Item(IDC_LOG))->toPlainText(); }

QString ReplayFixture::ResultBoxText() const {
  return qobject_cast<QPlainTextEdit*>(Item(IDC_RESULT))->toPlainText();
}

void ReplayFixture::PutFrame(const QString& name, const QByteArray& bytes) const {
  // The file is written beside the frame folder, not in it, so the camera cannot pick it up half
  // done. Both lie under one root, as rename does not work across file systems.
  const QString aside = m_root.filePath(QStringLiteral("frame.part"));
  QFile file(aside);
  if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size()) qFatal("cannot write a frame");
  file.close();
  // rename(2) replaces the old frame in one step.
  if (std::rename(QFile::encodeName(aside).constData(),
                  QFile::encodeName(QDir(FrameFolder()).filePath(name)).constData()) != 0) {
    qFatal("cannot put a frame in place");
  }
}

void ReplayFixture::PutFrame(const QString& name, const DibImage& picture) const { PutFrame(name, BmpBytes(picture)); }

void ReplayFixture::RemoveFrame(const QString& name) const { QFile::remove(QDir(FrameFolder()).filePath(name)); }

QString ReplayFixture::WorkPath(const QString& name) const {
  return m_root.filePath(QStringLiteral("work/") + name);
}

// Writes beside the work folder, not into it, so the user's files stay apart from what the dialog
// leaves in its current folder.
QString ReplayFixture::WriteFile(const QString& name, const QByteArray& bytes) const {
  const QString path = m_root.filePath(name);
  QFile file(path);
  if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size()) qFatal("cannot write a fixture file");
  return path;
}

// Tries GrabFrame again and again, with events handled in between, and returns false if
// kPatienceMs runs out. The frame goes into a probe that is thrown away.
bool ReplayFixture::WaitForFrame() {
  return QTest::qWaitFor([this] {
    DibImage probe;
    return m_dlg->m_capture && m_dlg->m_capture->GrabFrame(probe);
  }, kPatienceMs);
}

void ReplayFixture::TakeOverTimer() { m_dlg->m_timer.stop(); }
