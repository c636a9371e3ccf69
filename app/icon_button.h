// SPDX-License-Identifier: Apache-2.0
// A flat push button that draws itself: an icon beside its caption on the
// window's colour, another icon and caption colour while the pointer is
// over it, embossed while disabled, and the hand cursor.
#pragma once

#include <QColor>
#include <QIcon>
#include <QPushButton>

class IconButton : public QPushButton {
  Q_OBJECT
 public:
  // hoverIcon may be null: the idle icon in every state.
  IconButton(const QString& text, const QIcon& idleIcon, const QIcon& hoverIcon, QWidget* parent = nullptr);

  bool isHovered() const { return hovered_; }
  // What it paints with, from its palette.
  QColor backgroundColor() const;
  QColor hoverTextColor() const;

  QSize sizeHint() const override;
  QSize minimumSizeHint() const override;

 protected:
  void paintEvent(QPaintEvent* event) override;
  void mouseMoveEvent(QMouseEvent* event) override;
  void mouseDoubleClickEvent(QMouseEvent* event) override;
  void leaveEvent(QEvent* event) override;
  void focusOutEvent(QFocusEvent* event) override;
  void changeEvent(QEvent* event) override;

 private:
  void setHovered(bool on);
  QRect drawIcon(QPainter& painter) const;
  void drawCaption(QPainter& painter, QRect area) const;

  QIcon idleIcon_;
  QIcon hoverIcon_;
  bool hovered_ = false;
};
