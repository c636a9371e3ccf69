// SPDX-License-Identifier: Apache-2.0
#include "support/replay_fixture.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QSettings>
#include <QStatusBar>
#include <QPlainTextEdit>
#include <QTest>
#include <cstdio>
#include <utility>

#include "capture/video_capture.h"
#include "support/window_fixture.h"
#include "support/test_symbols.h"

// Gives a test a main window fed from a folder of picture files, with its own working folder,
// settings and data path. The constructor prepares all of this and installs the message and file
// hooks, so they are in place before Open builds the window. PutFrame and RemoveFrame change what
// the replay camera can see, and WaitForFrame and ReadOneFrame run the event loop until the window
// has caught up. The methods that reach into the window need Open to have been called first.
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
      // With saveFilter "PNG", a filter list "BMP (*.bmp);;PNG (*.png)" sets selected to its
      // second entry. A null selected or an empty saveFilter leaves the choice alone.
      if (selected != nullptr && !saveFilter.isEmpty() && one.startsWith(saveFilter)) *selected = one;
    }
    return fileAnswers.isEmpty() ? QString() : fileAnswers.takeFirst();
  });
  // Each fixture starts with nothing remembered.
  QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, m_settings.path());
  QSettings().clear();
  qputenv("XDG_DATA_HOME", QFile::encodeName(m_data.path()));
}

ReplayFixture::~ReplayFixture() {
  // The window goes first, while the hooks that capture this fixture are still installed. The
  // current folder is put back before the members' destructors delete m_root, which contains it.
  m_window.reset();
  SetFileDialogHook(std::move(m_previousFiles));
  SetMessageBoxHook(std::move(m_previousMessages));
  QDir::setCurrent(m_previousDir);
}

MainWindow& ReplayFixture::Open(BarcodeOptions options, std::unique_ptr<Codec> codec) {
  if (options.cameraDevices.empty()) options.cameraDevices = {"replay:" + QFile::encodeName(FrameFolder()).toStdString()};
  m_window = std::make_unique<MainWindow>(options, std::move(codec));
  ShowActive(*m_window);
  startupMessages = std::exchange(messages, {});
  return *m_window;
}

void ReplayFixture::Click(const char* name) const { QTest::mouseClick(Find(name), Qt::LeftButton); }

QString ReplayFixture::StatusText() const { return m_window->statusBar()->currentMessage(); }

QString ReplayFixture::LogBoxText() const { return Find<QPlainTextEdit>("messageLog")->toPlainText(); }

QString ReplayFixture::ResultBoxText() const { return Find<QPlainTextEdit>("resultBox")->toPlainText(); }

void ReplayFixture::PutFrame(const QString& name, const QByteArray& bytes) const {
  // The part file lies outside the frames folder, so the camera does not pick it up, yet under the
  // same root, so that the rename stays on one file system.
  const QString aside = m_root.filePath(QStringLiteral("frame.part"));
  QFile file(aside);
  if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size()) qFatal("cannot write a frame");
  // Closing flushes the buffered bytes; renaming earlier could expose a truncated frame.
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

QString ReplayFixture::WriteFile(const QString& name, const QByteArray& bytes) const {
  const QString path = m_root.filePath(name);
  QFile file(path);
  if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size()) qFatal("cannot write a fixture file");
  return path;
}

bool ReplayFixture::WaitForFrame() {
  return QTest::qWaitFor([this] {
    DibImage probe;
    return m_window->camera() != nullptr && m_window->camera()->GrabFrame(probe);
  }, kPatienceMs);
}

void ReplayFixture::TakeOverTimer() { m_window->recognitionTimer().stop(); }

bool ReplayFixture::ReadOneFrame() {
  // Call TakeOverTimer first: the wait below runs the event loop, where the window's own timer
  // could start further reads. If readFrame starts nothing, the wait succeeds at once.
  m_window->readFrame();
  return QTest::qWaitFor([this] { return !m_window->reader().busy(); }, kPatienceMs);
}
