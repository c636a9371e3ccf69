/*
 * Filters the events of the window it is built on: a drag is accepted only while it carries a
 * local file, and a drop sends the first such path out through the signal.
 */
#include "app/barcode_dlg_drop.h"

#include <QDragEnterEvent>
#include <QDragMoveEvent>
#include <QDropEvent>
#include <QMimeData>
#include <QUrl>
#include <QWidget>

CPictureDrop::CPictureDrop(QWidget* window) : QObject(window) {
  window->setAcceptDrops(true);
  window->installEventFilter(this);
}

QString CPictureDrop::DroppedFile(const QMimeData* data) {
  if (data == nullptr || !data->hasUrls()) return {};
  for (const QUrl& url : data->urls()) {
    // Web addresses are skipped, so a drag of one followed by a file still yields the file.
    if (url.isLocalFile() && !url.toLocalFile().isEmpty()) return url.toLocalFile();
  }
  return {};
}

bool CPictureDrop::eventFilter(QObject* watched, QEvent* event) {
  switch (event->type()) {
    case QEvent::DragEnter:
    case QEvent::DragMove: {
      // QDragEnterEvent derives from QDragMoveEvent, so one cast serves both events.
      auto* drag = static_cast<QDragMoveEvent*>(event);
      if (DroppedFile(drag->mimeData()).isEmpty()) {
        drag->ignore();
      } else {
        drag->acceptProposedAction();
      }
      return true;
    }
    case QEvent::Drop: {
      auto* drop = static_cast<QDropEvent*>(event);
      const QString path = DroppedFile(drop->mimeData());
      // Returning false passes the drop on to the window's own handling.
      if (path.isEmpty()) return false;
      drop->acceptProposedAction();
      emit dropped(path);
      return true;
    }
    default:
      return QObject::eventFilter(watched, event);
  }
}
