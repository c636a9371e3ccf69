// SPDX-License-Identifier: Apache-2.0
#include "app/message_log.h"

#include <QScrollBar>
#include <cstdint>

// Keeps the log's text in lines_ and rebuilds the whole box from it at each change, so a passing
// line, which never enters lines_, is gone at the next refresh.
MessageLog::MessageLog(QWidget* parent) : QPlainTextEdit(parent) {
  setObjectName(QStringLiteral("messageLog"));
  setReadOnly(true);
  setTabChangesFocus(true);
  setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
}

void MessageLog::addLine(const QString& line) {
  lines_ += line + QLatin1Char('\n');
  refresh();
}

void MessageLog::addNumber(const QString& prefix, int n, const QString& suffix) {
  // The cast keeps the 32 bits: -1 gives 0xffffffff, 5 stays 5.
  const QString number =
      n < 0 ? QStringLiteral("0x") + QString::number(static_cast<std::uint32_t>(n), 16) : QString::number(n);
  addLine(prefix + number + suffix);
}

void MessageLog::clearLines() {
  lines_.clear();
  refresh();
}

void MessageLog::showPassingLine(const QString& line) { refresh(line); }

void MessageLog::refresh(const QString& passing) {
  setPlainText(lines_ + passing);
  // Replacing the text loses the scroll position.
  verticalScrollBar()->setValue(verticalScrollBar()->maximum());
}
