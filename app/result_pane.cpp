#include "app/result_pane.h"

#include <QDesktopServices>
#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QDateTime>
#include <QUrl>
#include <QVBoxLayout>

#include "app/box_height.h"
#include "app/content_type.h"
#include "app/history_pane.h"

ResultPane::ResultPane(QWidget* parent)
    : QWidget(parent),
      resultBox_(new QPlainTextEdit),
      copyButton_(new QPushButton(QStringLiteral("Copy"))),
      openLinkButton_(new QPushButton(QStringLiteral("Open link"))),
      history_(new HistoryPane) {
  resultBox_->setTabChangesFocus(true);  // Tab moves on, as everywhere in the window
  resultBox_->setObjectName(QStringLiteral("resultBox"));
  resultBox_->setReadOnly(true);
  resultBox_->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
  copyButton_->setObjectName(QStringLiteral("copyButton"));
  copyButton_->setToolTip(QStringLiteral("Copy the result (Ctrl+C)"));
  openLinkButton_->setObjectName(QStringLiteral("openLinkButton"));
  openLinkButton_->setEnabled(false);
  for (QPushButton* button : {copyButton_, openLinkButton_}) button->setAutoDefault(false);  // Enter presses neither

  auto* resultLabel = new QLabel(QStringLiteral("Decode Result :"));
  resultLabel->setBuddy(resultBox_);
  auto* resultRow = new QHBoxLayout;
  resultRow->addWidget(resultLabel, 1);
  resultRow->addWidget(copyButton_);
  resultRow->addWidget(openLinkButton_);
  auto* column = new QVBoxLayout(this);
  column->setContentsMargins(0, 0, 0, 0);
  column->addLayout(resultRow);
  column->addWidget(resultBox_, 2);
  column->addWidget(history_, 1);
  SetMinimumLines(resultBox_, kBoxLines);

  connect(copyButton_, &QPushButton::clicked, this, &ResultPane::copyRequested);
  connect(openLinkButton_, &QPushButton::clicked, this, &ResultPane::openLink);
  connect(history_, &HistoryPane::entryOpened, this, [this](const HistoryEntry& entry) { setResult(entry.text); });
  connect(history_, &HistoryPane::reported, this, &ResultPane::reported);
}

QListWidget* ResultPane::history() const { return history_->list(); }

void ResultPane::showDecoded(const QStringList& lines, const QString& source) {
  addToHistory(lines, source);
  setResult(lines.join(QLatin1Char('\n')));
}

void ResultPane::addToHistory(const QStringList& lines, const QString& source) {
  const QDateTime now = QDateTime::currentDateTime();
  for (const QString& text : lines) history_->add({now, source, ContentType(text), text});
}

void ResultPane::setResult(const QString& text) {
  resultBox_->setPlainText(text);
  offerLink();
}

void ResultPane::clearResult() { setResult(QString()); }

QString ResultPane::result() const { return resultBox_->toPlainText(); }

QString ResultPane::textToCopy() const {
  const QString chosen = history()->hasFocus() ? history_->chosenText() : QString();
  return chosen.isEmpty() ? result() : chosen;
}

// Only a result that is a web or mail address as a whole is offered as a link.
void ResultPane::offerLink() {
  const QStringList lines = result().split(QLatin1Char('\n'));
  const QUrl url(lines.value(0).trimmed(), QUrl::StrictMode);
  const bool single = lines.size() == 1;
  const bool web = single && url.isValid() && !url.host().isEmpty() &&
                   (url.scheme() == QLatin1String("http") || url.scheme() == QLatin1String("https"));
  const bool mail = single && url.isValid() && url.scheme() == QLatin1String("mailto");
  link_ = web || mail ? url.toString() : QString();
  openLinkButton_->setEnabled(!link_.isEmpty());
}

// Opened only when asked: a symbol can hold any address.
void ResultPane::openLink() {
  if (link_.isEmpty()) return;
  if (!QDesktopServices::openUrl(QUrl(link_))) emit reported(QStringLiteral("Cannot open %1").arg(link_));
}
