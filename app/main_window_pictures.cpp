// SPDX-License-Identifier: Apache-2.0
// The still side of the main window: pictures loaded, opened, pasted or
// dropped, shown as the still and decoded, and what a read shows.
#include <QFile>
#include <QFileInfo>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QComboBox>
#include <QStatusBar>
#include <QTemporaryFile>
#include <filesystem>
#include <utility>

#include "app/app_settings.h"
#include "app/camera_view.h"
#include "app/encoder_pane.h"
#include "app/file_dialog.h"
#include "app/main_window.h"
#include "app/message_log.h"
#include "app/result_pane.h"
#include "app/still_picture.h"
#include "app/temp_folder.h"
#include "capture/capture_messages.h"
#include "image/any_picture.h"
#include "image/picture_kind.h"
#include "text/result_text.h"

using namespace qr2d::engine;

namespace {

constexpr const char* kCorrectedPrefix = "Decoding:  Corrected ";
constexpr const char* kCorrectedSuffix = " damaged modules";
const QString kImageFilter = QStringLiteral("Image Files (*.bmp *.jpg *.jpeg *.png *.gif *.webp);;All Files (*)");

std::filesystem::path FilePath(const QString& path) { return QFile::encodeName(path).toStdString(); }

}  // namespace

void MainWindow::logCorrections(const SymbolLines& shown) {
  for (std::size_t i = 0; i < shown.freshCorrections.size(); ++i) {
    // A smaller kind's symbol says which it is before its corrections.
    const QString kind = shown.freshKinds.value(static_cast<qsizetype>(i));
    if (!kind.isEmpty()) log_->addLine(QStringLiteral("Decoding:  ") + kind);
    log_->addNumber(QString::fromUtf8(kCorrectedPrefix), shown.freshCorrections[i], QString::fromUtf8(kCorrectedSuffix));
  }
}

void MainWindow::showDecoded(const SymbolLines& shown) {
  resultPane_->showDecoded(shown.lines, QStringLiteral("file"));
  cameraView_->showOutlines(shown.outlines);
}

void MainWindow::decodeStill() {
  // A still always has its picture.
  if (state_ != State::Still || !picture_) return;
  std::vector<QrSymbolRead> symbols;
  const QrResult result = codec_->readSymbols(*picture_, symbols);
  // The result box holds results only: the failure goes to the status bar
  // and the log.
  if (result != QR_OK) {
    resultPane_->clearResult();
    if (result == QR_ERR_FINDER) {
      ++counts_.finderFailures;
    } else if (result == QR_ERR_TIMING || result == QR_ERR_ALIGNMENT) {
      ++counts_.patternFailures;
    }
    // The engine's code is for the log, where someone looks for it.
    statusBar()->showMessage(QString::fromUtf8(QrResultMessage(result)));
    log_->addLine(QString::fromStdString(QrResultText(result)));
    return;
  }
  ++counts_.decoded;
  // The parts a picture holds are joined within it.
  AppendJoiner joiner;
  const SymbolLines shown = TakeSymbolLines(symbols, false, joiner);
  logCorrections(shown);
  showDecoded(shown);
  QStringList status{symbols.size() == 1 ? QStringLiteral("1 symbol read")
                                         : QStringLiteral("%1 symbols read").arg(symbols.size())};
  status << shown.partStatus;
  statusBar()->showMessage(status.join(QStringLiteral("; ")));
  oneShotDecoded();
}

void MainWindow::loadPicture() {
  // A path is taken as it stands: trailing blanks can belong to a file name here.
  const QString path = GetOpenFileName(this, kImageFilter, LastFolder());
  if (path.trimmed().isEmpty()) return;
  RememberFolder(path);
  loadPictureFile(path);
}

void MainWindow::openPicture() {
  const QString path = GetOpenFileName(this, kImageFilter, LastFolder());
  if (path.trimmed().isEmpty()) return;
  RememberFolder(path);
  if (loadPictureFile(path)) decodeStill();
}

void MainWindow::dropPicture(const QString& path) {
  if (loadPictureFile(path)) decodeStill();
}

bool MainWindow::loadPictureFile(const QString& path) {
  // No frame may be read while a box of the load is open.
  const bool reading = state_ == State::Preview;
  if (reading) stopReading();
  // Every word about the file names it.
  const auto failed = [&](const QString& text) {
    showMessage(QFileInfo(path).fileName() + QStringLiteral(": ") + text);
    if (reading) startReading();
    return false;
  };

  // The picture layer picks the reader, as for qr2d decode (GIF, WebP and
  // PNG by their first bytes, ".bmp" in any case, JPEG otherwise). What the
  // readers say is told in one box with the failure, or in the log when the
  // picture was read after all.
  auto loaded = std::make_unique<DibImage>();
  QStringList details;
  const PictureMessageCallback messages = [&details](PictureMessageKind, const char* caption, const char* text) {
    details << QString::fromUtf8(caption) + QStringLiteral(": ") + QString::fromLocal8Bit(text);
  };
  const AnyPictureRead any = ReadAnyPictureFile(FilePath(path), *loaded, messages);
  const PictureReadResult& read = any.picture;
  if (!any.Ok()) {
    const QString kind = QString::fromUtf8(PictureKindName(any.kind));
    QString text = any.unsupported      ? kind + QStringLiteral(" pictures are not supported (BMP, JPEG, PNG, GIF and WebP are)")
                   : !any.error.empty() ? kind + QStringLiteral(": ") + QString::fromStdString(any.error)
                                        : QString::fromStdString(PictureReadText(read));
    if (!details.isEmpty()) text += QLatin1Char('\n') + details.join(QLatin1Char('\n'));
    return failed(text);
  }
  for (const QString& detail : details) log_->addLine(detail);

  // A picture that is not a 24-bit BMP file is shown from a private
  // temporary file, gone once it is shown.
  QTemporaryFile shownFile;
  QString shownPath = path;
  if (read.format != PictureFormat::Bmp || read.bitCount != 24) {
    if (!WriteTempPicture(*loaded, shownFile)) return failed(QString::fromUtf8(kCaptureTempFileFailedText));
    shownPath = shownFile.fileName();
  }
  std::unique_ptr<DibImage> previous = std::exchange(picture_, std::move(loaded));
  const QString previousPath = std::exchange(picturePath_, shownPath);

  // The camera, if running, is not stopped.
  resultPane_->clearResult();
  pictureSize_ = QSize(picture_->Width(), picture_->Height());
  if (!showStillFile()) {
    picture_ = std::move(previous);
    picturePath_ = previousPath;
    return false;
  }
  state_ = State::Still;
  return true;
}

bool MainWindow::showStillFile() {
  const QImage shown = ReadStillPicture(picturePath_);
  if (shown.isNull()) {
    showMessage(QStringLiteral("Read Temp File Failed!"));
    return false;
  }
  cameraView_->showStill(shown);
  return true;
}
