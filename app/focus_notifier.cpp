#include "app/focus_notifier.h"

#include <QFocusEvent>
#include <QWidget>

CFocusNotifier::CFocusNotifier(QWidget* watched) : QObject(watched) { watched->installEventFilter(this); }

bool CFocusNotifier::eventFilter(QObject* watched, QEvent* event) {
  if (event->type() == QEvent::FocusIn || event->type() == QEvent::FocusOut) {
    // A pop-up menu over the widget does not move the focus away from it.
    if (static_cast<QFocusEvent*>(event)->reason() != Qt::PopupFocusReason) {
      if (event->type() == QEvent::FocusIn) {
        emit focusIn();
      } else {
        emit focusOut();
      }
    }
  }
  return QObject::eventFilter(watched, event);
}
