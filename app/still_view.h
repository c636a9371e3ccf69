// SPDX-License-Identifier: Apache-2.0
// The still: the current picture scaled to fit with its shape kept, and for
// a short while after a read the outline of every symbol found.
#pragma once

#include <QImage>
#include <QPolygonF>
#include <QTimer>
#include <QTransform>
#include <QWidget>
#include <vector>

class StillView : public QWidget {
  Q_OBJECT
 public:
  explicit StillView(QWidget* parent = nullptr);

  // A null image shows nothing; any outline goes with the old picture.
  void setPicture(const QImage& picture);
  const QImage& picture() const { return picture_; }

  // Symbol outlines in picture pixels (y down), shown for ms milliseconds.
  void showOutlines(std::vector<QPolygonF> outlines, int ms);
  const std::vector<QPolygonF>& outlines() const { return outlines_; }

  // Where the picture lies in the widget: scaled to fit, centred.
  QTransform pictureToWidget() const;

  QSize sizeHint() const override;
  QSize minimumSizeHint() const override;

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  QImage picture_;
  std::vector<QPolygonF> outlines_;
  QTimer outlineTimer_;
};
