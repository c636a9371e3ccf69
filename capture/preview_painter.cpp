// SPDX-License-Identifier: Apache-2.0
#include "capture/preview_painter.h"

#include <QEvent>
#include <QMetaObject>
#include <QPainter>
#include <QWidget>

void PublishPreview(const std::shared_ptr<PreviewSlot>& slot, QWidget* target, const QImage& image, const QRect& dest) {
  if (!slot || target == nullptr) return;
  bool queue;
  {
    std::lock_guard lock(slot->lock);
    slot->image = image;
    slot->dest = dest;
    queue = !slot->repaintQueued;
    slot->repaintQueued = true;
  }
  // Frames that come faster than the widget paints share one repaint. With
  // target as the context, the call is dropped if the widget is gone by then.
  if (queue) {
    QMetaObject::invokeMethod(
        target, [target, slot] { PreviewPainter::Attach(target, slot); }, Qt::QueuedConnection);
  }
}

QRect FitWithin(QSize picture, const QRect& area) {
  if (picture.isEmpty() || area.isEmpty()) return area;
  const QSize fitted = picture.scaled(area.size(), Qt::KeepAspectRatio);
  return QRect(area.x() + (area.width() - fitted.width()) / 2, area.y() + (area.height() - fitted.height()) / 2,
               fitted.width(), fitted.height());
}

PreviewPainter::PreviewPainter(QWidget* target) : QObject(target), m_target(target) {
  target->installEventFilter(this);
}

void PreviewPainter::Attach(QWidget* target, std::shared_ptr<PreviewSlot> slot) {
  auto* painter = target->findChild<PreviewPainter*>(QString(), Qt::FindDirectChildrenOnly);
  if (painter == nullptr) painter = new PreviewPainter(target);  // owned by target
  {
    std::lock_guard lock(slot->lock);
    slot->repaintQueued = false;
  }
  painter->m_slot = std::move(slot);
  target->update();
}

bool PreviewPainter::eventFilter(QObject* watched, QEvent* event) {
  if (watched != m_target || event->type() != QEvent::Paint || !m_slot) return false;
  QImage image;
  QRect dest;
  {
    std::lock_guard lock(m_slot->lock);
    image = m_slot->image;  // shares the pixels; the capture thread makes a new image per frame
    dest = m_slot->dest;
  }
  if (image.isNull()) return false;
  QPainter painter(m_target);
  painter.fillRect(m_target->rect(), Qt::black);
  painter.drawImage(FitWithin(image.size(), dest.isEmpty() ? m_target->rect() : dest), image);
  return true;
}
