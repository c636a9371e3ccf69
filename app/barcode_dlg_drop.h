// Turns picture files dropped onto the dialog into a signal, so that the
// dialog wires the drop like any other notification.
#pragma once

#include <QObject>
#include <QString>

class QMimeData;
class QWidget;

class CPictureDrop : public QObject {
  Q_OBJECT
 public:
  // Makes the window accept drops and watches them.
  explicit CPictureDrop(QWidget* window);

  // The first local file of a drag, or an empty text when it carries none.
  static QString DroppedFile(const QMimeData* data);

 signals:
  void dropped(const QString& path);

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;
};
