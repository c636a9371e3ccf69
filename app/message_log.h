// SPDX-License-Identifier: Apache-2.0
// The log box below the picture: what the decoder and the encoder report,
// a line at a time, and at its end the camera's passing status line, which
// is shown but not kept.
#pragma once

#include <QPlainTextEdit>
#include <QString>

class MessageLog : public QPlainTextEdit {
  Q_OBJECT
 public:
  explicit MessageLog(QWidget* parent = nullptr);

  void addLine(const QString& line);
  // prefix, n (negative numbers in hexadecimal, as the engine's codes read), suffix.
  void addNumber(const QString& prefix, int n, const QString& suffix = {});
  void clearLines();
  // Shown after the kept lines until the next line or clearLines.
  void showPassingLine(const QString& line);

  // The kept lines, each ended by '\n'.
  const QString& lines() const { return lines_; }

 private:
  void refresh(const QString& passing = {});

  QString lines_;
};
