/*
 * Puts up the real main dialog for a test and works it through mouse, keyboard and combo box
 * events. The hooks for message boxes and file choosers go in first, then the settings are
 * emptied, and only then is the dialog built, so start-up already meets both. The input helpers
 * handle pending events before they return, so a test can check the effect at once.
 */
#include "support/dialog_fixture.h"

#include <QAbstractButton>
#include <QApplication>
#include <QComboBox>
#include <QFile>
#include <QSettings>
#include <QPlainTextEdit>
#include <QTest>
#include <utility>

#include "res/resource.h"

DialogFixture::DialogFixture() {
  m_previousMessages = SetMessageBoxHook([this](MessageBoxKind, const QString& text) {
    messages << text;
    return true;
  });
  // Filters come joined by ";;". If several start with saveFilter, the last one wins; without a
  // match, selected is left as it was.
  m_previousFiles = SetFileDialogHook([this](FileDialogKind, const QString& filter, QString* selected) {
    for (const QString& one : filter.split(QStringLiteral(";;"))) {
      if (selected != nullptr && !saveFilter.isEmpty() && one.startsWith(saveFilter)) *selected = one;
    }
    return fileAnswers.isEmpty() ? QString() : fileAnswers.takeFirst();
  });
  // Each fixture starts with nothing remembered.
  QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, m_settings.path());
  QSettings().clear();
  m_dlg = std::make_unique<CBarcodeDlg>();
  m_dlg->show();
  QApplication::setActiveWindow(m_dlg.get());
  if (!QTest::qWaitForWindowActive(m_dlg.get())) qWarning("the dialog did not become active");
  QCoreApplication::processEvents();
  startupMessages = std::exchange(messages, {});
}

// The dialog goes first, while the hooks can still answer it. They capture this, so they must be
// replaced before the fixture's members are gone.
DialogFixture::~DialogFixture() {
  m_dlg.reset();
  SetFileDialogHook(std::move(m_previousFiles));
  SetMessageBoxHook(std::move(m_previousMessages));
}

void DialogFixture::Click(int id) {
  QWidget* widget = Item(id);
  QTest::mouseClick(widget, Qt::LeftButton, Qt::NoModifier, widget->rect().center());
  QCoreApplication::processEvents();
}

void DialogFixture::TypeInput(const QString& text, bool paste) {
  auto* edit = qobject_cast<QPlainTextEdit*>(Item(IDC_INPUT));
  QTest::mouseClick(edit->viewport(), Qt::LeftButton, Qt::NoModifier, QPoint(10, 10));
  // The click puts the cursor near the top left, so without this step new text would land inside
  // text already there.
  edit->moveCursor(QTextCursor::End);
  if (paste) {
    edit->insertPlainText(text);
  } else {
    QTest::keyClicks(edit, text);
  }
  QCoreApplication::processEvents();
}

// As the user picks an entry from the list.
void DialogFixture::SelectCombo(int id, int index) {
  auto* combo = qobject_cast<QComboBox*>(Item(id));
  combo->setCurrentIndex(index);
  // setCurrentIndex does not emit activated, which Qt keeps for a choice by the user, so it is
  // emitted by hand.
  emit combo->activated(index);
  QCoreApplication::processEvents();
}

QStringList DialogFixture::LogLines() {
  return qobject_cast<QPlainTextEdit*>(Item(IDC_LOG))->toPlainText().split(QLatin1Char('\n'), Qt::SkipEmptyParts);
}

QString DialogFixture::InputText() { return qobject_cast<QPlainTextEdit*>(Item(IDC_INPUT))->toPlainText(); }

QString DialogFixture::WriteFile(const QString& name, const QByteArray& bytes) const {
  const QString path = Path(name);
  QFile file(path);
  if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size()) qFatal("cannot write a fixture file");
  return path;
}
