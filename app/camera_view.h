// SPDX-License-Identifier: Apache-2.0
// The picture pane: nothing, the camera's live picture, or a still with the
// outlines of the symbols read in it.
#pragma once

#include <QGroupBox>
#include <QImage>
#include <QPolygonF>
#include <vector>

#include "app/still_view.h"

class PreviewOutlines;
class QLabel;
class QStackedLayout;

class CameraView : public QGroupBox {
  Q_OBJECT
 public:
  enum class Page { Nothing, Preview, Still };
  // How long a read symbol stays outlined.
  static constexpr int kOutlineMs = 3000;

  explicit CameraView(QWidget* parent = nullptr);

  // Where the camera draws its frames.
  QWidget* previewSurface() const;

  void showNothing();
  // With no camera, the empty picture says so and what to do instead.
  void setCameraPresent(bool present);
  void showPreview();
  void showStill(const QImage& picture);
  void showOutlines(std::vector<QPolygonF> outlines);
  // Outlines of a frame of frameSize over the live picture.
  void showLiveOutlines(std::vector<QPolygonF> outlines, QSize frameSize);
  Page page() const;

  StillView& still() const { return *still_; }
  PreviewOutlines& liveOutlines() const { return *liveOutlines_; }

 private:
  QStackedLayout* pages_;
  QLabel* nothing_;
  QLabel* preview_;
  StillView* still_;
  PreviewOutlines* liveOutlines_;
};
