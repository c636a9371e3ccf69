// SPDX-License-Identifier: Apache-2.0
// The widget side of CDibDisplay: the newest preview image, handed over from
// the capture thread, and the painter that draws it in the widget's paint
// events on the widget's own thread.
#pragma once

#include <memory>
#include <mutex>

#include <QImage>
#include <QObject>
#include <QRect>

class QWidget;

struct PreviewSlot {
  std::mutex lock;  // held only to swap the image in or out
  QImage image;     // top-down 32-bit; null: the widget paints itself
  QRect dest;       // where the image is fitted; empty: the whole widget
  bool repaintQueued = false;
};

// The largest rectangle of picture's shape within area, centred.
QRect FitWithin(QSize picture, const QRect& area);

// Any thread: makes image the newest one of the slot and, unless one is
// already on its way, queues a repaint of target on target's thread.
void PublishPreview(const std::shared_ptr<PreviewSlot>& slot, QWidget* target, const QImage& image, const QRect& dest);

class PreviewPainter final : public QObject {
  Q_OBJECT

 public:
  // Widget's thread: the painter of target (made on first use) now shows slot.
  static void Attach(QWidget* target, std::shared_ptr<PreviewSlot> slot);

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  explicit PreviewPainter(QWidget* target);

  QWidget* m_target;
  std::shared_ptr<PreviewSlot> m_slot;
};
