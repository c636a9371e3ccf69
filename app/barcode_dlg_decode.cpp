// The decode side of the main dialog: the camera, recognition with the timer,
// still pictures. These are place holders until the camera code is wired in.
#include "app/barcode_dlg.h"
#include "capture/video_capture.h"

CBarcodeDlg::~CBarcodeDlg() {
  if (!m_bDestroyed) OnDestroy();
}

void CBarcodeDlg::OnTimer(int nIDEvent) { KillTimer(nIDEvent); }

void CBarcodeDlg::OnStartCapture() {}

void CBarcodeDlg::OnStopCapture() {}

void CBarcodeDlg::OnGrabStill() {}

void CBarcodeDlg::OnRecognize() {}

void CBarcodeDlg::OnDecodeStill() {}

void CBarcodeDlg::OnLoadImage() {}

void CBarcodeDlg::ReadCaptureSize() {
  m_nImageWidth = 640;
  m_nImageHeight = 480;
}

void CBarcodeDlg::AppendDecodedText(std::span<const std::uint8_t>, std::int32_t, QByteArray&) {}

void CBarcodeDlg::ApplyCommandLineOptions() {}
