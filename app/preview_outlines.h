// SPDX-License-Identifier: Apache-2.0
// The outlines of the symbols just read, drawn over the camera's live
// picture where the frame is fitted into it; each reading's outlines stand
// until the next one or for kStandMs.
#pragma once

#include <QPolygonF>
#include <QSize>
#include <QTimer>
#include <QWidget>
#include <vector>

class PreviewOutlines : public QWidget {
  Q_OBJECT
 public:
  static constexpr int kStandMs = 600;

  // Covers preview, whose size it follows.
  explicit PreviewOutlines(QWidget* preview);

  // In pixels (y down) of a frame of frameSize.
  void show(std::vector<QPolygonF> outlines, QSize frameSize);
  void clear();
  const std::vector<QPolygonF>& outlines() const { return outlines_; }
  // Where a frame pixel lies in the preview.
  QTransform frameToWidget() const;

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;
  void paintEvent(QPaintEvent* event) override;

 private:
  std::vector<QPolygonF> outlines_;
  QSize frameSize_;
  QTimer standTimer_;
};
