// The decode result and this run's history: the lines read from the last
// picture, Copy and Open link beside them, and every result of the run in a
// list whose chosen entries can be copied.
#pragma once

#include <QString>
#include <QStringList>
#include <QWidget>

class QListWidget;
class QPlainTextEdit;
class QPushButton;

class ResultPane : public QWidget {
  Q_OBJECT
 public:
  explicit ResultPane(QWidget* parent = nullptr);

  // The lines as the result, each also in the history with the time.
  void showDecoded(const QStringList& lines);
  void setResult(const QString& text);
  void clearResult();
  QString result() const;

  // What Copy takes: the history's chosen entries while the history has the
  // focus, else the whole result.
  QString textToCopy() const;
  // The result when it is a web or mail address as a whole; else empty.
  const QString& link() const { return link_; }

  QPlainTextEdit* resultBox() const { return resultBox_; }
  QListWidget* history() const { return history_; }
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
  QListWidget* history_;
  QString link_;
};
