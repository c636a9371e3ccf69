// What the command line asks of the dialog: a picture to show and decode at
// start, and the one-shot run (read until the first symbol, print its text,
// exit) with its time limit.
#include <QApplication>
#include <QFile>
#include <QTimer>
#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdio>

#include "app/barcode_dlg.h"
#include "capture/video_capture.h"

namespace {

// Exit statuses of a one-shot run.
constexpr int kExitRead = 0;
constexpr int kExitNotRead = 1;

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

void CBarcodeDlg::ApplyCommandLineOptions() {
  // Closing the window of a one-shot run reads nothing.
  if (m_options.oneShot) m_nExitCode = kExitNotRead;

  if (!m_options.picturePath.empty()) {
    const QString path = QFile::decodeName(QByteArray::fromStdString(m_options.picturePath));
    if (LoadPicture(path)) OnDecodeStill();
    if (m_options.oneShot && !m_bOneShotEnded) {
      if (!StatusText().isEmpty()) PrintError(path + QStringLiteral(": ") + StatusText());
      EndOneShot(kExitNotRead);
    }
    return;
  }
  if (!m_options.oneShot) return;

  if (!m_capture || !m_capture->IsRunning()) {
    // The reason is told; the camera's own words were already printed.
    if (m_capture && !m_capture->ErrorText().empty()) PrintError(QString::fromStdString(m_capture->ErrorText()));
    EndOneShot(kExitNotRead);
    return;
  }
  OnRecognize();
  if (m_options.timeoutSeconds > 0) {
    const double seconds = m_options.timeoutSeconds;
    QTimer::singleShot(TimeoutMilliseconds(seconds), this, [this, seconds] {
      if (m_bOneShotEnded) return;
      PrintError(QStringLiteral("no QR Code symbol read in %1 seconds").arg(seconds));
      EndOneShot(kExitNotRead);
    });
  }
}

void CBarcodeDlg::OneShotDecoded() {
  if (!m_options.oneShot || m_bOneShotEnded) return;
  const QByteArray text = m_strResult.toUtf8() + '\n';
  std::fwrite(text.constData(), 1, static_cast<std::size_t>(text.size()), stdout);  // may hold zero bytes
  std::fflush(stdout);
  EndOneShot(kExitRead);
}

void CBarcodeDlg::EndOneShot(int nExitCode) {
  if (m_bOneShotEnded) return;  // the first outcome stands
  m_bOneShotEnded = true;
  m_nExitCode = nExitCode;
  KillTimer(0);
  // Deferred: the run may end while the dialog is still being built, before
  // its event loop runs.
  QTimer::singleShot(0, this, [this] {
    for (QWidget* window : QApplication::topLevelWidgets()) {
      auto* other = qobject_cast<QDialog*>(window);
      if (other != nullptr && other != this && other->isVisible() && other->isModal()) other->reject();
    }
    done(m_nExitCode == kExitRead ? Accepted : Rejected);
  });
}
