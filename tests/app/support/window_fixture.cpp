// SPDX-License-Identifier: Apache-2.0
#include "support/window_fixture.h"

#include <QApplication>
#include <QFile>
#include <QPlainTextEdit>
#include <QSettings>
#include <QStatusBar>
#include <QTest>
#include <utility>

// Runs the main window for tests that act as a user would, and answers its message boxes and file
// choosers. The constructor installs the hooks and empties the settings before it builds the
// window, then moves the messages seen so far to startupMessages. Clicks, typing and combo choices
// process pending events before they return, so a test can look at the result straight away.
// ShowActive only warns when the window does not become active.
void ShowActive(QWidget& window) {
  window.show();
  QApplication::setActiveWindow(&window);
  if (!QTest::qWaitForWindowActive(&window)) qWarning("the window did not become active");
  QCoreApplication::processEvents();
}

WindowFixture::WindowFixture(std::unique_ptr<Codec> codec) {
  previousMessages_ = SetMessageBoxHook([this](MessageBoxKind, const QString& text) {
    messages << text;
    return true;
  });
  previousFiles_ = SetFileDialogHook([this](FileDialogKind, const QString& filter, QString* selected) {
    for (const QString& one : filter.split(QStringLiteral(";;"))) {
      if (selected != nullptr && !saveFilter.isEmpty() && one.startsWith(saveFilter)) *selected = one;
    }
    return fileAnswers.isEmpty() ? QString() : fileAnswers.takeFirst();
  });
  // Each fixture starts with nothing remembered.
  QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, settings_.path());
  QSettings().clear();
  qputenv("XDG_DATA_HOME", QFile::encodeName(data_.path()));
  window_ = std::make_unique<MainWindow>(BarcodeOptions{}, std::move(codec));
  ShowActive(*window_);
  startupMessages = std::exchange(messages, {});
}

WindowFixture::~WindowFixture() {
  // The window is destroyed while the hooks still answer for it; they capture this fixture and are
  // replaced straight after.
  window_.reset();
  SetFileDialogHook(std::move(previousFiles_));
  SetMessageBoxHook(std::move(previousMessages_));
}

void WindowFixture::Click(const char* name) {
  QWidget* widget = Find(name);
  QTest::mouseClick(widget, Qt::LeftButton, Qt::NoModifier, widget->rect().center());
  QCoreApplication::processEvents();
}

void WindowFixture::TypeInput(const QString& text, bool paste) {
  auto* edit = Find<QPlainTextEdit>("inputBox");
  QTest::mouseClick(edit->viewport(), Qt::LeftButton, Qt::NoModifier, QPoint(10, 10));
  // The click put the cursor wherever (10, 10) falls in the text; moving it to the end makes the
  // new text an addition.
  edit->moveCursor(QTextCursor::End);
  if (paste) {
    // Inserts the text in one edit without using the clipboard, whereas keyClicks sends a key
    // press for each character.
    edit->insertPlainText(text);
  } else {
    QTest::keyClicks(edit, text);
  }
  QCoreApplication::processEvents();
}

void WindowFixture::SelectCombo(const char* name, int index) {
  QComboBox* combo = Combo(name);
  combo->setCurrentIndex(index);
  // setCurrentIndex does not emit activated, which Qt keeps for choices made by the user, so it is
  // emitted by hand, even when the index is unchanged.
  emit combo->activated(index);
  QCoreApplication::processEvents();
}

QStringList WindowFixture::LogLines() {
  // Blank lines are dropped, so an empty log gives an empty list.
  return Find<QPlainTextEdit>("messageLog")->toPlainText().split(QLatin1Char('\n'), Qt::SkipEmptyParts);
}

QString WindowFixture::InputText() { return Find<QPlainTextEdit>("inputBox")->toPlainText(); }

QString WindowFixture::StatusText() { return window_->statusBar()->currentMessage(); }

QString WindowFixture::WriteFile(const QString& name, const QByteArray& bytes) const {
  const QString path = Path(name);
  QFile file(path);
  if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size()) qFatal("cannot write a fixture file");
  return path;
}
