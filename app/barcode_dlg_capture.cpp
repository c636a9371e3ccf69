// The camera side of the main dialog: Start, Stop, the hidden Pause button
// that grabs a still, and the capture size.
#include <QFile>
#include <filesystem>
#include <iterator>

#include "app/barcode_dlg.h"
#include "app/barcode_dlg_drop.h"
#include "app/focus_notifier.h"
#include "app/image_view.h"
#include "capture/capture_messages.h"
#include "capture/video_capture.h"
#include "image/bmp_file.h"
#include "res/resource.h"

namespace {

struct CaptureSizeChoice {
  int width;
  int height;
};

// By the capture-size list's index.
constexpr CaptureSizeChoice kCaptureSizeChoices[] = {
    {160, 120}, {176, 144}, {320, 240}, {352, 288}, {640, 480},
};

constexpr int kFrameRate = 30;

std::filesystem::path FilePath(const QString& path) { return QFile::encodeName(path).toStdString(); }

}  // namespace

CBarcodeDlg::~CBarcodeDlg() {
  if (!m_bDestroyed) OnDestroy();
  // The base destructor hides the window, which moves the focus; no handler
  // may run on the half-destroyed dialog then.
  delete m_pInputFocus;
  m_pInputFocus = nullptr;
  delete m_pPictureDrop;
  m_pPictureDrop = nullptr;
}

CVideoCapture& CBarcodeDlg::Capture() {
  if (!m_capture) {
    m_capture = std::make_unique<CVideoCapture>();
    m_capture->SetDevice(m_options.cameraDevice);
  }
  return *m_capture;
}

void CBarcodeDlg::ReadCaptureSize() {
  const int index = m_cboCaptureSize.currentIndex();
  const bool chosen = index >= 0 && index < static_cast<int>(std::size(kCaptureSizeChoices));
  const CaptureSizeChoice size = chosen ? kCaptureSizeChoices[index] : CaptureSizeChoice{640, 480};
  m_nImageWidth = size.width;
  m_nImageHeight = size.height;
}

void CBarcodeDlg::OnStartCapture() {
  // 1. Starting the camera clears the message log.
  m_strLog.clear();
  UpdateData(false);

  // 2.
  CVideoCapture& capture = Capture();
  if (!capture.IsRunning()) {
    ReadCaptureSize();
    capture.Init(this, kFrameRate, CVideoCapture::CaptureSize(m_nImageWidth, m_nImageHeight), 0);
    if (capture.Start() != 0) {
      MessageBox(QString::fromUtf8(kCaptureInitFailedText));
      return;
    }
    m_pImage = std::make_unique<DibImage>();
  }
  // The size the camera agreed on: it may differ from the one asked for, and
  // a picture loaded since may have changed the members.
  const BITMAPINFOHEADER format = capture.FrameFormat();
  if (format.biWidth > 0 && format.biHeight > 0) {
    m_nImageWidth = format.biWidth;
    m_nImageHeight = format.biHeight;
  }

  // 3.
  MoveItem(m_pImageView, {});
  CenterPicture();
  MoveItem(&m_stcPreview, m_rcCentered);
  MoveItem(&m_stcStill, {});

  // 4.
  capture.SetPreviewWindow(&m_stcPreview);
  capture.SetDisplaySize(m_nImageWidth, m_nImageHeight);
  capture.SetPreview(true);

  // 5.
  m_nState = StatePreview;
  EnableItem(IDC_START, false);
  EnableItem(IDC_STOP, true);
  EnableItem(IDC_CAPTURE_SIZE, false);
  EnableItem(IDC_LOAD, false);
  EnableItem(IDC_READ, true);
  EnableItem(IDC_INPUT, true);

  // 6.
  m_strResult.clear();
  UpdateData(false);
}

void CBarcodeDlg::OnStopCapture() {
  if (m_nState == StateRecognizing) {
    KillTimer(0);
    EnableItem(IDC_INPUT, true);
    EnableItem(IDC_ENCODE, true);
    EnableItem(IDC_BLOCK_SIZE, true);
  }
  m_nState = StateIdle;
  if (m_capture) {
    m_capture->SetPreview(false);
    m_capture->Stop();
  }
  EnableItem(IDC_START, true);
  EnableItem(IDC_STOP, false);
  EnableItem(IDC_CAPTURE_SIZE, true);
  EnableItem(IDC_LOAD, true);
  EnableItem(IDC_READ, false);
  MoveItem(&m_stcPreview, {});
  MoveItem(&m_stcStill, {});
}

void CBarcodeDlg::BeginGrab() {
  m_nState = StateRecognizing;
  KillTimer(0);
  EnableItem(IDC_INPUT, true);
  UpdateData(false);
  EnableItem(IDC_ENCODE, true);
  EnableItem(IDC_BLOCK_SIZE, true);
}

void CBarcodeDlg::OnGrabStill() {
  // 1. The timer stops before any box can open.
  BeginGrab();
  // 2.
  if (!m_capture || !m_capture->IsRunning()) {
    MessageBox(QString::fromUtf8(kCaptureNotStartedText));
    return;
  }
  // 3.
  if (!m_pImage) m_pImage = std::make_unique<DibImage>();
  if (!m_capture->GrabFrame(*m_pImage)) {
    MessageBox(QString::fromUtf8(kCaptureCannotGrabText));
    return;
  }
  ShowGrabbedStill();
}

void CBarcodeDlg::ShowGrabbedStill() {
  // 4. The file only shows the still; the decoder works on m_pImage.
  m_strImagePath = QString::fromUtf8(kTempImagePath);
  if (!WriteBmpFile(FilePath(m_strImagePath), *m_pImage)) {
    MessageBox(QString::fromUtf8(kCaptureTempFileFailedText));
    return;
  }
  // 5. The live picture stops; the camera keeps streaming.
  UpdateData(false);
  if (m_capture) m_capture->SetPreview(false);
  // 6.
  if (!ShowStill()) return;
  // 7. A still too large for the still control is in the picture view.
  MoveItem(&m_stcPreview, {});
  if (!m_hStill.isNull()) MoveItem(&m_stcStill, m_rcCentered);
  m_nState = StateStill;
  EnableItem(IDC_START, true);
  EnableItem(IDC_STOP, true);
}
