// SPDX-License-Identifier: Apache-2.0
// Turns picture files dropped onto a window into a signal, which the
// window wires like any other.
#pragma once

#include <QObject>
#include <QString>

class QMimeData;
class QWidget;

class PictureDrop : public QObject {
  Q_OBJECT
 public:
  // Makes the window accept drops and watches them.
  explicit PictureDrop(QWidget* window);

  // The first local file of a drag, or an empty text when it carries none.
  static QString droppedFile(const QMimeData* data);

 signals:
  void dropped(const QString& path);

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;
};
