// SPDX-License-Identifier: Apache-2.0
// What the command line asks of the window: a picture to show and decode at
// start, and the one-shot run (read until the first symbol, print its text,
// exit) with its time limit.
#include <QApplication>
#include <QDialog>
#include <QFile>
#include <QStatusBar>
#include <QTimer>
#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdio>

#include "app/main_window.h"
#include "app/result_pane.h"
#include "capture/video_capture.h"

namespace {

// Exit statuses of a one-shot run, as qr2d scan's.
constexpr int kExitRead = 0;
constexpr int kExitNotRead = 1;
constexpr int kExitNoCamera = 3;

void PrintError(const QString& text) {
  const QByteArray line = text.toLocal8Bit();
  std::fprintf(stderr, "barcode2d: %s\n", line.constData());
}

int TimeoutMilliseconds(double seconds) {
  const double ms = std::ceil(seconds * 1000.0);
  if (!(ms < static_cast<double>(INT_MAX))) return INT_MAX;  // also catches NaN
  return std::max(1, static_cast<int>(ms));
}

}  // namespace

void MainWindow::applyCommandLine() {
  // Closing the window of a one-shot run reads nothing.
  if (options_.oneShot) exitCode_ = kExitNotRead;

  if (!options_.picturePath.empty()) {
    const QString path = QFile::decodeName(QByteArray::fromStdString(options_.picturePath));
    if (loadPictureFile(path)) decodeStill();
    if (options_.oneShot && !oneShotEnded_) {
      const QString status = statusBar()->currentMessage();
      if (!status.isEmpty()) PrintError(path + QStringLiteral(": ") + status);
      endOneShot(kExitNotRead);
    }
    return;
  }
  if (!options_.oneShot) return;

  if (!capture_ || !capture_->IsRunning()) {
    // The reason is told; the camera's own words were already printed.
    if (capture_ && !capture_->ErrorText().empty()) PrintError(QString::fromStdString(capture_->ErrorText()));
    endOneShot(kExitNoCamera);
    return;
  }
  recognize();
  if (options_.timeoutSeconds > 0) {
    const double seconds = options_.timeoutSeconds;
    QTimer::singleShot(TimeoutMilliseconds(seconds), this, [this, seconds] {
      if (oneShotEnded_) return;
      PrintError(QStringLiteral("no QR Code symbol read in %1 seconds").arg(seconds));
      endOneShot(kExitNotRead);
    });
  }
}

void MainWindow::oneShotDecoded() {
  if (!options_.oneShot || oneShotEnded_) return;
  const QByteArray text = resultPane_->result().toUtf8() + '\n';
  std::fwrite(text.constData(), 1, static_cast<std::size_t>(text.size()), stdout);  // may hold zero bytes
  std::fflush(stdout);
  endOneShot(kExitRead);
}

void MainWindow::endOneShot(int exitCode) {
  if (oneShotEnded_) return;  // the first outcome stands
  oneShotEnded_ = true;
  exitCode_ = exitCode;
  recognitionTimer_.stop();
  // Deferred: the run may end while the window is still being built, before
  // its event loop runs.
  QTimer::singleShot(0, this, [this] {
    for (QWidget* window : QApplication::topLevelWidgets()) {
      auto* box = qobject_cast<QDialog*>(window);
      if (box != nullptr && box->isVisible() && box->isModal()) box->reject();
    }
    close();
  });
}
