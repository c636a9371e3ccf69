// SPDX-License-Identifier: Apache-2.0
// The decode result and the history: the texts read from the last picture
// (or the history entry shown), Copy beside them, what the chosen one holds
// and its actions below them, and below those every result read, this run
// and before.
#pragma once

#include <QList>
#include <QString>
#include <QStringList>
#include <QWidget>

class ContentActions;
class HistoryPane;
class QListWidget;
class QPlainTextEdit;
class QPushButton;

class ResultPane : public QWidget {
  Q_OBJECT
 public:
  explicit ResultPane(QWidget* parent = nullptr);

  // The texts as the result, one after the other; each also goes to the
  // history, from source ("camera" or "file").
  void showDecoded(const QStringList& texts, const QString& source);
  // New texts only to the history; the result stays as it is.
  void addToHistory(const QStringList& texts, const QString& source);
  void setResult(const QString& text);
  void clearResult();
  QString result() const;

  // What Copy takes: the texts of the history's chosen entries while the
  // history has the focus, else the whole result.
  QString textToCopy() const;
  // The text the content actions are for: the one the cursor is in; empty
  // when there is no result.
  QString chosenText() const { return results_.value(chosen_); }

  QPlainTextEdit* resultBox() const { return resultBox_; }
  QListWidget* history() const;
  HistoryPane& historyPane() const { return *history_; }
  ContentActions& contentActions() const { return *contentActions_; }
  QPushButton* copyButton() const { return copyButton_; }
  // Its controls, in the order Tab visits them.
  QList<QWidget*> tabOrder() const;

 signals:
  void copyRequested();
  // Words for the status bar and the log.
  void reported(const QString& text);

 private:
  void showResults(const QStringList& texts);
  // The text the cursor is in becomes the chosen one.
  void chooseAtCursor();
  void choose(qsizetype index);

  QPlainTextEdit* resultBox_;
  QPushButton* copyButton_;
  ContentActions* contentActions_;
  HistoryPane* history_;
  QStringList results_;
  QList<int> ends_;  // where each result ends in the box
  qsizetype chosen_ = -1;
};
