// SPDX-License-Identifier: Apache-2.0
#include "app/camera_view.h"

#include <QLabel>

#include <QStackedLayout>

#include "app/preview_outlines.h"

namespace {
// Stacks a notice, the live preview and a still in one group box and shows one of them at a time.
// The show methods for pages switch the stack, while the outline methods and setCameraPresent()
// only change what a page holds. The current page is kept in the stacked layout alone, and page()
// reads it back from there.
const QString kNoCameraText = QStringLiteral(
    "No camera found.\n\nConnect one and choose it in the camera list, or read a picture:\n"
    "open one (Ctrl+O), paste one (Ctrl+V) or drop one here.");
}  // namespace

// The labels and the still view start without a parent; addWidget() gives them to this box, which
// then deletes them. liveOutlines_ is built on preview_, so preview_ has to stay declared before
// it.
CameraView::CameraView(QWidget* parent)
    : QGroupBox(parent),
      pages_(new QStackedLayout(this)),
      nothing_(new QLabel),
      preview_(new QLabel),
      still_(new StillView),
      liveOutlines_(new PreviewOutlines(preview_)) {
  setObjectName(QStringLiteral("cameraView"));
  preview_->setMinimumSize(160, 120);
  nothing_->setObjectName(QStringLiteral("cameraNotice"));
  nothing_->setAlignment(Qt::AlignCenter);
  nothing_->setWordWrap(true);
  pages_->addWidget(nothing_);
  pages_->addWidget(preview_);
  pages_->addWidget(still_);
  setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
}

QWidget* CameraView::previewSurface() const { return preview_; }

void CameraView::showNothing() { pages_->setCurrentWidget(nothing_); }

// Changes the words only: the notice is seen once showNothing() has made its page current.
void CameraView::setCameraPresent(bool present) { nothing_->setText(present ? QString() : kNoCameraText); }

void CameraView::showPreview() {
  liveOutlines_->clear();
  pages_->setCurrentWidget(preview_);
}

void CameraView::showStill(const QImage& picture) {
  still_->setPicture(picture);
  pages_->setCurrentWidget(still_);
}

void CameraView::showOutlines(std::vector<QPolygonF> outlines) { still_->showOutlines(std::move(outlines), kOutlineMs); }

void CameraView::showLiveOutlines(std::vector<QPolygonF> outlines, QSize frameSize) {
  liveOutlines_->show(std::move(outlines), frameSize);
}

// A new view answers Nothing, because a stacked layout makes the first widget added to it the
// current one.
CameraView::Page CameraView::page() const {
  if (pages_->currentWidget() == preview_) return Page::Preview;
  if (pages_->currentWidget() == still_) return Page::Still;
  return Page::Nothing;
}
