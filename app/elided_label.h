// SPDX-License-Identifier: Apache-2.0
// A label of one line that shortens its text with "…" to the room it is
// given, rather than widen what holds it; the whole text is its tooltip.
#pragma once

#include <QLabel>
#include <QString>

class ElidedLabel : public QLabel {
  Q_OBJECT
 public:
  explicit ElidedLabel(QWidget* parent = nullptr);

  void setFullText(const QString& text);
  const QString& fullText() const { return full_; }

 protected:
  void resizeEvent(QResizeEvent* event) override;

 private:
  void elide();

  QString full_;
};
