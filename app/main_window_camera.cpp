// SPDX-License-Identifier: Apache-2.0
// The camera side of the main window: Start, Stop, Pause (a still grabbed)
// and Read, and the live reading: while the camera's picture is shown, its
// newest frame goes to the reader ten times a second, or as often as the
// reader is free; each text new in the last seconds is reported once, and
// the parts of a message are joined as they pass.
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRegularExpression>
#include <QStatusBar>
#include <QDateTime>
#include <QTemporaryFile>
#include <iterator>

#include "app/camera_view.h"
#include "app/encoder_pane.h"
#include "app/icon_button.h"
#include "app/main_window.h"
#include "app/message_log.h"
#include "app/result_pane.h"
#include "app/temp_folder.h"
#include "capture/capture_messages.h"
#include "capture/video_capture.h"
#include "image/bmp_file.h"

using namespace qr2d::engine;

namespace {

// By the capture-size list's index.
constexpr QSize kCaptureSizeChoices[] = {{160, 120}, {176, 144}, {320, 240}, {352, 288}, {640, 480}};
constexpr int kFrameRate = 30;
constexpr int kRecognizePeriodMs = 100;

constexpr const char* kStatusLine = "Waiting for recognize";
constexpr const char* kStatusStep = " > ";

// Frames of good reads go here when the folder exists.
constexpr const char* kKeptFrameFolder = "good";
constexpr const char* kKeptFramePattern = "^QRgood(\\d{1,9})\\.bmp$";

// The number after the highest QRgood<n>.bmp in folder.
int NextKeptFrameNumber(const QDir& folder) {
  static const QRegularExpression name(QString::fromLatin1(kKeptFramePattern));
  int next = 0;
  for (const QString& entry : folder.entryList(QDir::Files | QDir::Hidden | QDir::System)) {
    const QRegularExpressionMatch match = name.match(entry);
    if (match.hasMatch()) next = std::max(next, match.captured(1).toInt() + 1);
  }
  return next;
}

void Enable(std::initializer_list<QWidget*> widgets, bool on) {
  for (QWidget* widget : widgets) widget->setEnabled(on);
}

}  // namespace

bool MainWindow::haveCamera() const { return cameraList_->count() > 0; }

CVideoCapture& MainWindow::capture() {
  if (!capture_) {
    capture_ = std::make_unique<CVideoCapture>();
    capture_->SetDevice(chosenCamera());
  }
  return *capture_;
}

void MainWindow::readCaptureSize() {
  const int index = captureSize_->currentIndex();
  const bool chosen = index >= 0 && index < static_cast<int>(std::size(kCaptureSizeChoices));
  pictureSize_ = chosen ? kCaptureSizeChoices[index] : QSize(640, 480);
}

bool MainWindow::openCamera() {
  CVideoCapture& camera = capture();
  if (camera.IsRunning()) return true;
  readCaptureSize();
  camera.Init(this, kFrameRate, CVideoCapture::CaptureSize(pictureSize_.width(), pictureSize_.height()), 0);
  if (camera.Start() != 0) return false;
  picture_ = std::make_unique<DibImage>();
  return true;
}

void MainWindow::startFirstCamera() {
  const std::vector<std::string>& devices = options_.cameraDevices;
  QStringList unopened;
  // The last is left to Start, which says why when it fails too.
  for (std::size_t i = 0; i + 1 < devices.size(); ++i) {
    selectCamera(devices[i]);
    if (openCamera()) break;
    unopened << QStringLiteral("Camera %1 did not open: %2")
                    .arg(QFile::decodeName(QByteArray::fromStdString(devices[i])), QString::fromStdString(capture().ErrorText()));
    capture_.reset();
  }
  if (!capture_ && !devices.empty()) selectCamera(devices.back());
  startCapture();  // it clears the log, so the cameras passed over are said after it
  for (const QString& line : unopened) {
    if (options_.oneShot) {
      showMessage(line);
    } else {
      log_->addLine(line);
    }
  }
}

void MainWindow::startCapture() {
  // Starting the camera clears the message log, and the parts read before.
  forgetParts();
  log_->clearLines();

  if (!openCamera()) {
    // Once, with the camera's own reason; the rest of the window stays usable.
    const QString failed = QString::fromUtf8(kCaptureInitFailedText).trimmed();
    const QString reason = QString::fromStdString(capture().ErrorText());
    if (options_.oneShot) {
      showMessage(QString::fromUtf8(kCaptureInitFailedText));
    } else {
      statusBar()->showMessage(reason.isEmpty() ? failed : failed + QStringLiteral(": ") + reason);
    }
    return;
  }
  CVideoCapture& camera = capture();
  // The size the camera agreed on: it may differ from the one asked for, and
  // a picture loaded since may have changed it.
  const BITMAPINFOHEADER format = camera.FrameFormat();
  if (format.biWidth > 0 && format.biHeight > 0) pictureSize_ = QSize(format.biWidth, format.biHeight);

  cameraView_->showPreview();
  statusBar()->clearMessage();
  camera.SetPreviewWindow(cameraView_->previewSurface());
  // No fixed size: the frame is fitted to the pane, its shape kept.
  camera.SetDisplaySize(0, 0);
  camera.SetPreview(true);

  state_ = State::Preview;
  Enable({start_, captureSize_, read_}, false);
  Enable({stop_, pause_, encoderPane_->inputBox()}, true);
  resultPane_->clearResult();
  startReading();
}

void MainWindow::startReading() {
  recentTexts_.clear();
  recognitionTimer_.start(kRecognizePeriodMs);
}

void MainWindow::stopReading() {
  recognitionTimer_.stop();
  reader_->stop();
}

void MainWindow::stopCapture() {
  forgetParts();
  stopReading();
  state_ = State::Idle;
  if (capture_) {
    capture_->SetPreview(false);
    capture_->Stop();
  }
  captureSize_->setEnabled(true);
  Enable({start_, read_}, haveCamera());
  Enable({stop_, pause_}, false);
  cameraView_->showNothing();
}

void MainWindow::grabStill() {
  // The reading stops before any box can open.
  stopReading();
  if (!capture_ || !capture_->IsRunning()) {
    showMessage(QString::fromUtf8(kCaptureNotStartedText));
    return;
  }
  if (!picture_) picture_ = std::make_unique<DibImage>();
  if (!capture_->GrabFrame(*picture_)) {
    showMessage(QString::fromUtf8(kCaptureCannotGrabText));
    return;
  }
  showGrabbedStill();
}

void MainWindow::showGrabbedStill() {
  // The file only shows the still; the decoder works on picture_. It is
  // private to this run and gone once the still is shown.
  QTemporaryFile file;
  if (!WriteTempPicture(*picture_, file)) {
    showMessage(QString::fromUtf8(kCaptureTempFileFailedText));
    return;
  }
  picturePath_ = file.fileName();
  // The live picture stops; the camera keeps streaming.
  if (capture_) capture_->SetPreview(false);
  if (!showStillFile()) return;
  state_ = State::Still;
  Enable({start_, stop_, read_}, true);
  pause_->setEnabled(false);
}

// Never over a file of an earlier run: after the highest number, and only a
// name that does not exist yet.
void MainWindow::keepGoodFrame() {
  const QDir folder(QString::fromUtf8(kKeptFrameFolder));
  if (!folder.exists()) return;
  std::vector<std::uint8_t> bytes;
  if (!WriteBmpBytes(*picture_, bytes)) return;
  constexpr int kAttempts = 100;  // another program may take names meanwhile
  for (int n = NextKeptFrameNumber(folder), tried = 0; tried < kAttempts; ++n, ++tried) {
    const QString path = folder.filePath(QStringLiteral("QRgood%1.bmp").arg(n));
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::NewOnly)) {
      if (!file.exists()) return;  // a folder we cannot write: nothing is said
      continue;
    }
    const auto size = static_cast<qint64>(bytes.size());
    if (file.write(reinterpret_cast<const char*>(bytes.data()), size) != size) {
      file.remove();
      return;
    }
    picturePath_ = path;
    return;
  }
}

void MainWindow::forgetParts() {
  if (joiner_.Messages().empty()) return;
  joiner_ = AppendJoiner();
  statusBar()->clearMessage();  // it named the parts still missing
}

void MainWindow::recognize() {
  // Its failure is reported there, and then there is nothing to read.
  if (state_ == State::Still || state_ == State::Idle) startCapture();
}

void MainWindow::readFrame() {
  // Stopped before the box opens, so that it is shown once; the camera's
  // reason goes to the status bar and the window is usable again.
  if (!capture_ || !capture_->IsRunning()) {
    stopReading();
    if (options_.oneShot) {
      showMessage(QString::fromUtf8(kCaptureNotStartedText));
      endOneShot(1);
      return;
    }
    const QString reason = capture_ ? QString::fromStdString(capture_->ErrorText()) : QString();
    const QString text = QString::fromUtf8(kCaptureNotStartedText);
    stopCapture();
    statusBar()->showMessage(reason.isEmpty() ? text : text + QStringLiteral(" ") + reason);
    return;
  }
  // No frame yet: the next tick tries again.
  DibImage frame;
  if (!capture_->GrabFrame(frame)) return;
  reader_->offer(std::move(frame));
}

void MainWindow::takeReading(const FrameReading& reading) {
  if (state_ != State::Preview) return;
  // Failures feed the counters and the passing status line only.
  if (reading.result != QR_OK) {
    if (reading.result == QR_ERR_FINDER) {
      ++counts_.finderFailures;
    } else if (reading.result == QR_ERR_TIMING || reading.result == QR_ERR_ALIGNMENT) {
      ++counts_.patternFailures;
    }
    const int steps = (counts_.finderFailures + 2 * counts_.patternFailures) % 5;
    log_->showPassingLine(QString::fromUtf8(kStatusLine) + QString::fromUtf8(kStatusStep).repeated(steps));
    return;
  }
  const SymbolLines shown = TakeSymbolLines(reading.symbols, true, joiner_);
  cameraView_->showLiveOutlines(shown.outlines, QSize(reading.frame.Width(), reading.frame.Height()));
  const qint64 now = QDateTime::currentMSecsSinceEpoch();
  QStringList fresh;
  for (const QString& line : shown.lines) {
    if (recentTexts_.isNew(line, now)) fresh << line;
  }
  // A message just joined: its parts, still in view, are not news either.
  if (shown.finished) {
    for (const QrSymbolRead& symbol : reading.symbols) {
      AppendJoiner alone;
      for (const QString& line : TakeSymbolLines({symbol}, true, alone).lines) recentTexts_.isNew(line, now);
    }
  }
  if (fresh.isEmpty()) return;
  ++counts_.decoded;
  logCorrections(shown);
  resultPane_->showDecoded(fresh, QStringLiteral("camera"));
  const QString partStatus = shown.partStatus.join(QStringLiteral("; "));
  if (!partStatus.isEmpty()) {
    // Said in the log only once a message is complete or refused.
    if (shown.finished) {
      report(partStatus);
    } else {
      statusBar()->showMessage(partStatus);
    }
  }
  // Kept only where good/ exists; nothing is said otherwise.
  picture_ = std::make_unique<DibImage>(reading.frame);
  keepGoodFrame();
  oneShotDecoded();
}
