// SPDX-License-Identifier: Apache-2.0
// The symbol area: a flat frame showing the symbol just encoded, centred at
// its block size, or smaller where it does not fit with its quiet zone.
#pragma once

#include <QGroupBox>
#include <QImage>

class SymbolArea : public QGroupBox {
  Q_OBJECT
 public:
  explicit SymbolArea(QWidget* parent = nullptr);

  // modules: one pixel a module, black or white; quietZone: the light
  // modules its readers need on every side.
  void showSymbol(const QImage& modules, int quietZone);
  void clear();
  bool hasSymbol() const { return !modules_.isNull(); }
  void setModuleSize(int pixels);
  int moduleSize() const { return moduleSize_; }
  // Whether the symbol shown fits at its block size, quiet zone included.
  bool symbolFits() const;

  // Inside the frame: 2 pixels in at the left, right and bottom, 7 at the top.
  QRect innerRect() const;

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  QRectF symbolPlace(bool& fits) const;

  QImage modules_;
  int quietZone_ = 0;
  int moduleSize_ = 4;
};
