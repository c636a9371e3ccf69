// The camera side of the main dialog: Start, Stop, the hidden Pause button
// that grabs a still, and the capture size.
#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QStatusBar>
#include <QTemporaryFile>
#include <iterator>

#include "app/barcode_dlg.h"
#include "app/barcode_dlg_drop.h"
#include "app/focus_notifier.h"
#include "app/temp_folder.h"
#include "capture/camera_list.h"
#include "capture/capture_messages.h"
#include "capture/video_capture.h"
#include "image/bmp_file.h"
#include "res/resource.h"

using namespace qr2d::engine;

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

}  // namespace

CBarcodeDlg::~CBarcodeDlg() {
  if (!m_bDestroyed) OnDestroy();
  // The base destructor hides the window, which moves the focus; no handler
  // may run on the half-destroyed dialog then.
  delete m_pInputFocus;
  m_pInputFocus = nullptr;
  delete m_pPictureDrop;
  m_pPictureDrop = nullptr;
  // The preview and the still are members of their own, destroyed after the
  // picture group that holds them: it must not delete them.
  m_stcPreview.setParent(nullptr);
  m_stcStill.setParent(nullptr);
}

CVideoCapture& CBarcodeDlg::Capture() {
  if (!m_capture) {
    m_capture = std::make_unique<CVideoCapture>();
    m_capture->SetDevice(ChosenCamera());
  }
  return *m_capture;
}

std::string CBarcodeDlg::ChosenCamera() const {
  if (m_cboCamera.currentIndex() < 0) return m_options.cameraDevice;
  return QFile::encodeName(m_cboCamera.currentData().toString()).toStdString();
}

// The command line's camera first, then the one chosen last time, then the
// first the system has.
void CBarcodeDlg::FillCameraList() {
  m_cboCamera.clear();
  // The camera of last time is offered even while it is away.
  const std::string wanted = m_options.cameraDevice.empty() ? QFile::encodeName(StoredCamera()).toStdString()
                                                            : m_options.cameraDevice;
  for (const CameraEntry& camera : ListCameras(wanted)) {
    m_cboCamera.addItem(QString::fromStdString(camera.label), QFile::decodeName(QByteArray::fromStdString(camera.device)));
  }
  const int index = m_cboCamera.findData(QFile::decodeName(QByteArray::fromStdString(wanted)));
  m_cboCamera.setCurrentIndex(index >= 0 ? index : (m_cboCamera.count() > 0 ? 0 : -1));
  if (m_cboCamera.count() == 0) m_cboCamera.setPlaceholderText(QStringLiteral("No camera found"));
}

// Another camera: the running one stops, the chosen one starts in its place.
void CBarcodeDlg::OnCameraChange() {
  const bool wasOn = m_capture && m_capture->IsRunning();
  if (m_capture) OnStopCapture();
  m_capture.reset();
  if (wasOn || m_nState == StateIdle) OnStartCapture();
}

void CBarcodeDlg::ReadCaptureSize() {
  const int index = m_cboCaptureSize.currentIndex();
  const bool chosen = index >= 0 && index < static_cast<int>(std::size(kCaptureSizeChoices));
  const CaptureSizeChoice size = chosen ? kCaptureSizeChoices[index] : CaptureSizeChoice{640, 480};
  m_nImageWidth = size.width;
  m_nImageHeight = size.height;
}

void CBarcodeDlg::OnStartCapture() {
  // Starting the camera clears the message log, and the parts read before.
  ForgetParts();
  m_strLog.clear();
  UpdateData(false);

  CVideoCapture& capture = Capture();
  if (!capture.IsRunning()) {
    ReadCaptureSize();
    capture.Init(this, kFrameRate, CVideoCapture::CaptureSize(m_nImageWidth, m_nImageHeight), 0);
    if (capture.Start() != 0) {
      // Once, with the camera's own reason; the rest of the window stays usable.
      const QString failed = QString::fromUtf8(kCaptureInitFailedText).trimmed();
      const QString reason = QString::fromStdString(capture.ErrorText());
      if (m_options.oneShot) {
        MessageBox(QString::fromUtf8(kCaptureInitFailedText));
      } else {
        m_pStatusBar->showMessage(reason.isEmpty() ? failed : failed + QStringLiteral(": ") + reason);
      }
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

  ShowPicturePage(&m_stcPreview);
  m_pStatusBar->clearMessage();

  capture.SetPreviewWindow(&m_stcPreview);
  // No fixed size: the frame is fitted to the pane, its shape kept.
  capture.SetDisplaySize(0, 0);
  capture.SetPreview(true);

  m_nState = StatePreview;
  EnableItem(IDC_START, false);
  EnableItem(IDC_STOP, true);
  EnableItem(IDC_CAPTURE_SIZE, false);
  EnableItem(IDC_LOAD, false);
  EnableItem(IDC_READ, true);
  EnableItem(IDC_INPUT, true);

  m_strResult.clear();
  UpdateData(false);
}

void CBarcodeDlg::OnStopCapture() {
  ForgetParts();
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
  ShowPicturePage(m_pNoPicture);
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
  // The timer stops before any box can open.
  BeginGrab();
  if (!m_capture || !m_capture->IsRunning()) {
    MessageBox(QString::fromUtf8(kCaptureNotStartedText));
    return;
  }
  if (!m_pImage) m_pImage = std::make_unique<DibImage>();
  if (!m_capture->GrabFrame(*m_pImage)) {
    MessageBox(QString::fromUtf8(kCaptureCannotGrabText));
    return;
  }
  ShowGrabbedStill();
}

void CBarcodeDlg::ShowGrabbedStill() {
  // The file only shows the still; the decoder works on m_pImage. It is
  // private to this run and gone once the still is shown.
  QTemporaryFile file;
  if (!WriteTempImage(file)) {
    MessageBox(QString::fromUtf8(kCaptureTempFileFailedText));
    return;
  }
  // The live picture stops; the camera keeps streaming.
  UpdateData(false);
  if (m_capture) m_capture->SetPreview(false);
  if (!ShowStill()) return;
  m_nState = StateStill;
  EnableItem(IDC_START, true);
  EnableItem(IDC_STOP, true);
}

bool CBarcodeDlg::WriteTempImage(QTemporaryFile& file) {
  std::vector<std::uint8_t> bytes;
  if (!WriteBmpBytes(*m_pImage, bytes)) return false;
  // Created exclusively, readable by the user alone.
  file.setFileTemplate(TempFolder() + QStringLiteral("/barcode2d-XXXXXX.bmp"));
  if (!file.open()) return false;
  const auto size = static_cast<qint64>(bytes.size());
  if (file.write(reinterpret_cast<const char*>(bytes.data()), size) != size || !file.flush()) return false;
  m_strImagePath = file.fileName();
  return true;
}

// Never over a file of an earlier run: after the highest number, and only a
// name that does not exist yet.
void CBarcodeDlg::KeepGoodFrame() {
  const QDir folder(QString::fromUtf8(kKeptFrameFolder));
  if (!folder.exists()) return;
  std::vector<std::uint8_t> bytes;
  if (!WriteBmpBytes(*m_pImage, bytes)) return;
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
    m_strImagePath = path;
    return;
  }
}
