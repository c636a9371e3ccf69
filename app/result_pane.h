// The decode result and the history: the lines read from the last picture
// (or the history entry shown), Copy and Open link beside them, and below
// them every result read, this run and before.
#pragma once

#include <QString>
#include <QStringList>
#include <QWidget>

class HistoryPane;
class QListWidget;
class QPlainTextEdit;
class QPushButton;

class ResultPane : public QWidget {
  Q_OBJECT
 public:
  explicit ResultPane(QWidget* parent = nullptr);

  // The lines as the result; each also goes to the history, from source
  // ("camera" or "file").
  void showDecoded(const QStringList& lines, const QString& source);
  // New lines only to the history; the result stays as it is.
  void addToHistory(const QStringList& lines, const QString& source);
  void setResult(const QString& text);
  void clearResult();
  QString result() const;

  // What Copy takes: the texts of the history's chosen entries while the
  // history has the focus, else the whole result.
  QString textToCopy() const;
  // The result when it is a web or mail address as a whole; else empty.
  const QString& link() const { return link_; }

  QPlainTextEdit* resultBox() const { return resultBox_; }
  QListWidget* history() const;
  HistoryPane& historyPane() const { return *history_; }
  QPushButton* copyButton() const { return copyButton_; }
  QPushButton* openLinkButton() const { return openLinkButton_; }

 signals:
  void copyRequested();
  // Words for the status bar and the log.
  void reported(const QString& text);

 private:
  void offerLink();
  void openLink();

  QPlainTextEdit* resultBox_;
  QPushButton* copyButton_;
  QPushButton* openLinkButton_;
  HistoryPane* history_;
  QString link_;
};
