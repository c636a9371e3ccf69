// SPDX-License-Identifier: Apache-2.0
#include "app/result_pane.h"

#include <QDateTime>
#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTextDocument>
#include <QVBoxLayout>
#include <algorithm>

#include "app/box_height.h"
#include "app/content_actions.h"
#include "app/content_type.h"
#include "app/history_pane.h"

// Shows the decoded texts in one read-only box and keeps one of them chosen. showResults() fills
// the box and notes where each text ends; later cursor moves go through chooseAtCursor(), which
// finds the text by those ends, to choose(), which hands it to the content actions and marks it.
// The texts, their ends and the chosen index must agree, so whatever fills the box has to go
// through showResults(). An entry opened in the history comes back as a single result and is not
// added again.
ResultPane::ResultPane(QWidget* parent)
    : QWidget(parent),
      resultBox_(new QPlainTextEdit),
      copyButton_(new QPushButton(QStringLiteral("&Copy"))),
      contentActions_(new ContentActions),
      history_(new HistoryPane) {
  resultBox_->setTabChangesFocus(true);  // Tab moves on, as everywhere in the window
  resultBox_->setObjectName(QStringLiteral("resultBox"));
  resultBox_->setReadOnly(true);
  // The cursor, moved by mouse or keys, chooses the result the actions are for.
  resultBox_->setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
  resultBox_->document()->setUndoRedoEnabled(false);
  resultBox_->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
  copyButton_->setObjectName(QStringLiteral("copyButton"));
  copyButton_->setToolTip(QStringLiteral("Copy the result (Ctrl+C)"));
  copyButton_->setAutoDefault(false);  // Enter does not press it

  auto* resultLabel = new QLabel(QStringLiteral("Decode Result :"));
  resultLabel->setBuddy(resultBox_);
  auto* resultRow = new QHBoxLayout;
  resultRow->addWidget(resultLabel, 1);
  resultRow->addWidget(copyButton_);
  auto* column = new QVBoxLayout(this);
  column->setContentsMargins(0, 0, 0, 0);
  column->addLayout(resultRow);
  // Spare height goes two parts to the box and one to the history.
  column->addWidget(resultBox_, 2);
  column->addWidget(contentActions_);
  column->addWidget(history_, 1);
  SetMinimumLines(resultBox_, kBoxLines);

  connect(copyButton_, &QPushButton::clicked, this, &ResultPane::copyRequested);
  connect(resultBox_, &QPlainTextEdit::cursorPositionChanged, this, &ResultPane::chooseAtCursor);
  connect(contentActions_, &ContentActions::reported, this, &ResultPane::reported);
  connect(history_, &HistoryPane::entryOpened, this, [this](const HistoryEntry& entry) { setResult(entry.text); });
  connect(history_, &HistoryPane::reported, this, &ResultPane::reported);
}

QListWidget* ResultPane::history() const { return history_->list(); }

QList<QWidget*> ResultPane::tabOrder() const {
  // Copy sits above the box, beside its label.
  return QList<QWidget*>{copyButton_, resultBox_} << contentActions_->tabOrder() << history_->tabOrder();
}

void ResultPane::showDecoded(const QStringList& texts, const QString& source) {
  addToHistory(texts, source);
  showResults(texts);
}

void ResultPane::addToHistory(const QStringList& texts, const QString& source) {
  // Taken once, so that all texts of one call carry the same time.
  const QDateTime now = QDateTime::currentDateTime();
  for (const QString& text : texts) history_->add({now, source, HistoryType(text), text});
}

// An empty text becomes an empty list, not a list of one empty text, so that nothing is chosen.
void ResultPane::setResult(const QString& text) { showResults(text.isEmpty() ? QStringList() : QStringList{text}); }

void ResultPane::clearResult() { showResults({}); }

QString ResultPane::result() const { return resultBox_->toPlainText(); }

QString ResultPane::textToCopy() const {
  // With the focus in the history but nothing chosen there, the whole result is taken after all.
  const QString chosen = history()->hasFocus() ? history_->chosenText() : QString();
  return chosen.isEmpty() ? result() : chosen;
}

// Each text's end is taken from the box itself, which turns "\r\n" into one
// line break.
void ResultPane::showResults(const QStringList& texts) {
  // Filling the box moves its cursor, which would run chooseAtCursor() on ends that are only
  // partly noted; the choice is made once, at the end.
  const QSignalBlocker quiet(resultBox_);
  results_ = texts;
  ends_.clear();
  resultBox_->clear();
  QTextCursor cursor(resultBox_->document());
  for (const QString& text : texts) {
    // The break goes before each text but the first, so no empty line trails and each text starts
    // one past the end before it.
    if (!ends_.isEmpty()) cursor.insertText(QStringLiteral("\n"));
    cursor.insertText(text);
    ends_ << cursor.position();
  }
  resultBox_->moveCursor(QTextCursor::Start);
  choose(texts.isEmpty() ? -1 : 0);
}

void ResultPane::chooseAtCursor() {
  if (ends_.isEmpty()) return;
  // The first end at or after the cursor. For "abc" and "de" the ends are 3 and 6: a cursor at 3
  // is still in the first text, one at 4 in the second.
  const auto end = std::lower_bound(ends_.cbegin(), ends_.cend(), resultBox_->textCursor().position());
  // A cursor past the last end counts as in the last text.
  const qsizetype index = std::min<qsizetype>(end - ends_.cbegin(), ends_.size() - 1);
  if (index != chosen_) choose(index);
}

// Among several, the chosen one is marked, so that it is plain which the
// actions are for.
void ResultPane::choose(qsizetype index) {
  chosen_ = index;
  // With index -1 the chosen text is empty, so the actions are told that there is nothing.
  contentActions_->showContent(chosenText());
  QList<QTextEdit::ExtraSelection> marks;
  if (results_.size() > 1) {
    QTextEdit::ExtraSelection mark;
    mark.cursor = QTextCursor(resultBox_->document());
    // One past the previous end skips the line break: after an end of 3 the mark starts at 4.
    mark.cursor.setPosition(index == 0 ? 0 : ends_[index - 1] + 1);
    mark.cursor.setPosition(ends_[index], QTextCursor::KeepAnchor);
    mark.format.setBackground(resultBox_->palette().color(QPalette::AlternateBase));
    marks << mark;
  }
  // Set even when empty, which takes away the marks of the results before.
  resultBox_->setExtraSelections(marks);
}
