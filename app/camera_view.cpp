#include "app/camera_view.h"

#include <QLabel>

#include "app/preview_outlines.h"
#include <QStackedLayout>

CameraView::CameraView(QWidget* parent)
    : QGroupBox(parent),
      pages_(new QStackedLayout(this)),
      nothing_(new QWidget),
      preview_(new QLabel),
      still_(new StillView),
      liveOutlines_(new PreviewOutlines(preview_)) {
  setObjectName(QStringLiteral("cameraView"));
  preview_->setMinimumSize(160, 120);
  pages_->addWidget(nothing_);
  pages_->addWidget(preview_);
  pages_->addWidget(still_);
  setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
}

QWidget* CameraView::previewSurface() const { return preview_; }

void CameraView::showNothing() { pages_->setCurrentWidget(nothing_); }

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

CameraView::Page CameraView::page() const {
  if (pages_->currentWidget() == preview_) return Page::Preview;
  if (pages_->currentWidget() == still_) return Page::Still;
  return Page::Nothing;
}
