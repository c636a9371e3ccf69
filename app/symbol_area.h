// The symbol area: a flat frame whose inside is a drawing surface. The
// dialog draws the symbol into the surface at any time; the widget shows it.
#pragma once

#include <QGroupBox>
#include <QImage>

class CSymbolArea : public QGroupBox {
  Q_OBJECT
 public:
  explicit CSymbolArea(QWidget* parent = nullptr);

  // The client rectangle less 2 pixels at the left, right and bottom and 7 at
  // the top, where the frame runs.
  QRect InnerRect() const;
  // The surface, in client coordinates; it follows the widget's size.
  QImage& Surface();
  // Shows what was drawn into the surface.
  void Flush() { update(); }

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  QImage m_surface;
};
