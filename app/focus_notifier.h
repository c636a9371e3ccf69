// Turns a widget's focus events into signals, so that the dialog can wire
// "gains focus" and "loses focus" like any other notification.
#pragma once

#include <QObject>

class CFocusNotifier : public QObject {
  Q_OBJECT
 public:
  explicit CFocusNotifier(QWidget* watched);

 signals:
  void focusIn();
  void focusOut();

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;
};
