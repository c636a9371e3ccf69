// SPDX-License-Identifier: Apache-2.0
// The encoder's choices below the picture: where the input comes from (the
// text box or a data file), and the level, mask, symbol type and size.
// Only what the chosen symbol type defines is offered.
#pragma once

#include <QList>
#include <QWidget>
#include <array>

#include "qr2d/qr2d.h"

class QComboBox;
class QLabel;
class QPushButton;
class QRadioButton;

class EncodeParameters : public QWidget {
  Q_OBJECT
 public:
  enum class Source { Text, File };

  explicit EncodeParameters(QWidget* parent = nullptr);

  Source source() const;
  void setBrowseEnabled(bool on);

  // 0 to 3: L, M, Q, H.
  int level() const;
  void setLevel(int level);
  // 0: chosen automatically, else mask 0 to 7 plus one.
  int maskIndex() const;
  void setMaskIndex(int index);

  qr2d::Symbology symbology() const;
  // The smallest size, or one chosen.
  bool smallestSize() const;
  // QR Code's least version (0: the smallest); 1 or more for a version chosen.
  int leastVersion() const;
  // Micro QR's and rMQR's version by name; empty for the smallest.
  std::string versionName() const;
  qr2d::RmqrShape rmqrShape() const;

  QRadioButton* levelButton(int level) const { return levelButtons_.at(static_cast<std::size_t>(level)); }
  QList<QWidget*> tabOrder() const;

 signals:
  void sourceChosen(Source source);
  void browseClicked();
  void levelChosen(int level);
  void maskChosen(int index);
  void symbologyChosen();
  void sizeChosen();
  void shapeChosen();

 private:
  // The sizes, levels, mask and shape the chosen symbology has.
  void offerSymbologyChoices();

  QRadioButton* fromText_;
  QRadioButton* fromFile_;
  QPushButton* browse_;
  std::array<QRadioButton*, 4> levelButtons_{};
  QLabel* maskLabel_;
  QComboBox* mask_;
  QComboBox* symbology_;
  QComboBox* size_;
  QComboBox* rmqrShape_;
};
