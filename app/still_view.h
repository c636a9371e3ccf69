// The picture pane's still: the current picture scaled to fit with its shape
// kept, and for a short while after a read the outline of every symbol found.
#pragma once

#include <QImage>
#include <QLabel>
#include <QPolygonF>
#include <QTimer>
#include <QTransform>
#include <vector>

class CStillView : public QLabel {
  Q_OBJECT
 public:
  explicit CStillView(QWidget* parent = nullptr);

  // A null image shows nothing; any outline goes with the old picture.
  void SetPicture(const QImage& picture);
  const QImage& Picture() const { return m_picture; }

  // Symbol outlines in picture pixels (y down), shown for ms milliseconds.
  void ShowOutlines(std::vector<QPolygonF> outlines, int ms);
  const std::vector<QPolygonF>& Outlines() const { return m_outlines; }

  // Where the picture lies in the widget: scaled to fit, centred.
  QTransform PictureToWidget() const;

  QSize sizeHint() const override;
  QSize minimumSizeHint() const override;

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  QImage m_picture;
  std::vector<QPolygonF> m_outlines;
  QTimer m_outlineTimer;
};
