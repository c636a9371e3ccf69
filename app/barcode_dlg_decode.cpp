// The decode side of the main dialog: recognition from the camera with the
// timer, the still road (grabbed, loaded or dropped pictures) and the
// counters kept along the way.
#include <QFile>
#include <filesystem>
#include <new>

#include "app/barcode_dlg.h"
#include "app/file_dialog.h"
#include "capture/capture_messages.h"
#include "capture/video_capture.h"
#include "engine/decoder.h"
#include "engine/read_symbol.h"
#include "image/bmp_file.h"
#include "image/picture_file.h"
#include "res/resource.h"
#include "text/result_text.h"
#include "text/segment_text.h"

namespace {

constexpr int kRecognizeTimer = 0;
constexpr int kRecognizePeriodMs = 200;
// The decoder's output buffer, as large as the frame buffer.
constexpr std::size_t kDecodeOutputSize = 0x100000;

constexpr const char* kStatusLine = "Waiting for recognize";
constexpr const char* kStatusStep = " > ";
constexpr const char* kCorrectedPrefix = "Decoding:  Corrected ";
constexpr const char* kCorrectedSuffix = " bad models";
constexpr const char* kKeptFrameName = "good/QRgood%1.bmp";
constexpr const char* kNoImageText = " No Image Data Yet !";
const QString kImageFilter = QStringLiteral("Image Files (*.bmp *.jpg *.jpeg);;All Files (*)");

std::filesystem::path FilePath(const QString& path) { return QFile::encodeName(path).toStdString(); }

}  // namespace

QrResult CBarcodeDlg::DecodePicture(QrSymbolInfo& info, std::vector<std::uint8_t>& out, std::int32_t& nLength) {
  try {
    out.assign(kDecodeOutputSize, 0);
    if (!m_pDecodeWorkspace) m_pDecodeWorkspace = std::make_unique<QrDecodeWorkspace>();
  } catch (const std::bad_alloc&) {
    return QR_ERR_MEMORY;
  }
  nLength = static_cast<std::int32_t>(out.size());
  return QrReadSymbol(*m_pDecodeWorkspace, info, m_pImage->Pixels().data(), m_pImage->Width(), m_pImage->Height(), kQrOutputText,
                      out.data(), nLength);
}

void CBarcodeDlg::AppendDecodedText(std::span<const std::uint8_t> records, std::int32_t nReportedLength,
                                    QByteArray& text) {
  const auto segments = SplitSegmentStream(records);
  if (!segments) return;
  std::vector<DecodedSegment> kept;
  std::int64_t consumed = 0;  // 3 + count per record read, as the length stop counts
  for (const DecodedSegment& segment : *segments) {
    if (nReportedLength >= 0 && consumed > nReportedLength) break;
    kept.push_back(segment);
    consumed += 3 + segment.count;
  }
  const std::string shown = SegmentText(kept);
  text.append(shown.data(), static_cast<qsizetype>(shown.size()));
}

void CBarcodeDlg::OnRecognize() {
  // 1. Its failure is reported there.
  if (m_nState == StateStill || m_nState == StateIdle) OnStartCapture();
  // 2.
  SetTimer(kRecognizeTimer, kRecognizePeriodMs);
  // 3.
  m_nState = StateRecognizing;
  EnableItem(IDC_START, false);
  EnableItem(IDC_STOP, true);
  EnableItem(IDC_INPUT, false);
  UpdateData(false);
  EnableItem(IDC_ENCODE, false);
  EnableItem(IDC_BLOCK_SIZE, false);
}

void CBarcodeDlg::OnTimer(int nIDEvent) {
  // 1. Stopped before the box opens, so that it is shown once.
  if (!m_capture || !m_capture->IsRunning()) {
    KillTimer(nIDEvent);
    MessageBox(QString::fromUtf8(kCaptureNotStartedText));
    if (m_options.oneShot) EndOneShot(1);
    return;
  }
  // 2. No frame yet: the next tick tries again.
  if (!m_pImage) m_pImage = std::make_unique<DibImage>();
  if (!m_capture->GrabFrame(*m_pImage)) return;
  // 3.
  m_strResult.clear();
  // 4.
  QrSymbolInfo info;
  std::vector<std::uint8_t> out;
  std::int32_t nLength = 0;
  const QrResult result = DecodePicture(info, out, nLength);
  // 5. Failures feed the counters and the status line only.
  if (result != QR_OK) {
    if (result == QR_ERR_FINDER) {
      ++m_nFinderFailures;
    } else if (result == QR_ERR_TIMING) {
      ++m_nPatternFailures;
      UpdateData(false);
    } else if (result == QR_ERR_ALIGNMENT) {
      ++m_nPatternFailures;
    }
    const int k = (m_nFinderFailures + 2 * m_nPatternFailures) % 5;
    const QString status = QString::fromUtf8(kStatusLine) + QString::fromUtf8(kStatusStep).repeated(k);
    // The status line stands at the end of the log box but is not kept in the log.
    const QString log = m_strLog;
    m_strLog = log + status;
    m_strResult.clear();
    UpdateData(false);
    m_strLog = log;
    return;
  }
  // 6.1
  KillTimer(nIDEvent);
  // 6.2 The still is the frame that was decoded, not a newer one.
  BeginGrab();
  ShowGrabbedStill();
  // 6.3
  m_strImagePath = QString::fromUtf8(kKeptFrameName).arg(m_nDecoded);
  ++m_nDecoded;
  UpdateData(false);
  // 6.4
  QByteArray text;
  AppendDecodedText(out, nLength, text);
  out = {};
  m_strResult = QString::fromUtf8(text);
  // 6.5
  AppendLogNumber(QString::fromUtf8(kCorrectedPrefix), info.correctedCount, QString::fromUtf8(kCorrectedSuffix));
  // 6.6
  EnableItem(IDC_INPUT, true);
  UpdateData(false);
  // 6.7 Kept only where good/ exists; nothing is said otherwise.
  (void)WriteBmpFile(FilePath(m_strImagePath), *m_pImage);
  OneShotDecoded();
}

void CBarcodeDlg::OnDecodeStill() {
  // 1.
  if (m_nState != StateStill) return;
  // 2.
  UpdateData(true);
  // 3.
  if (!m_pImage || m_pImage->Empty()) {
    MessageBox(QString::fromUtf8(kNoImageText));
    return;
  }
  // 4.
  QrSymbolInfo info;
  std::vector<std::uint8_t> out;
  std::int32_t nLength = 0;
  const QrResult result = DecodePicture(info, out, nLength);
  // 5.
  if (result != QR_OK) {
    m_strResult = QString::fromStdString(QrResultText(result));
    if (result == QR_ERR_FINDER) {
      ++m_nFinderFailures;
    } else if (result == QR_ERR_TIMING || result == QR_ERR_ALIGNMENT) {
      ++m_nPatternFailures;
    }
    UpdateData(false);
    return;
  }
  // 6.
  ++m_nDecoded;
  UpdateData(false);
  QByteArray text;
  AppendDecodedText(out, -1, text);
  out = {};
  m_strResult = QString::fromUtf8(text);
  AppendLogNumber(QString::fromUtf8(kCorrectedPrefix), info.correctedCount, QString::fromUtf8(kCorrectedSuffix));
  UpdateData(false);
  OneShotDecoded();
}

void CBarcodeDlg::OnLoadImage() {
  // 1.-2. A path is taken as it stands: trailing blanks can belong to a file name here.
  const QString path = GetOpenFileName(this, kImageFilter);
  if (path.trimmed().isEmpty()) return;
  LoadPicture(path);
}

void CBarcodeDlg::OnDropPicture(const QString& path) {
  if (LoadPicture(path)) OnDecodeStill();
}

bool CBarcodeDlg::LoadPicture(const QString& path) {
  // No tick may run while a box of the load is open.
  const bool recognizing = m_nState == StateRecognizing;
  if (recognizing) KillTimer(kRecognizeTimer);
  const auto failed = [&](const QString& text) {
    MessageBox(text);
    if (recognizing) SetTimer(kRecognizeTimer, kRecognizePeriodMs);
    return false;
  };

  // 3.-4. The picture layer picks the reader (PNG by its first bytes, ".bmp"
  // in any case, JPEG otherwise).
  auto picture = std::make_unique<DibImage>();
  const PictureMessageCallback messages = [this](PictureMessageKind, const char* caption, const char* text) {
    MessageBox(QString::fromUtf8(caption) + QStringLiteral(": ") + QString::fromLocal8Bit(text));
  };
  const PictureReadResult read = ReadPictureFile(FilePath(path), *picture, messages);
  if (!read.Ok()) return failed(QString::fromUtf8(PictureReadStatusText(read.status)));

  // 5. A picture that is not a 24-bit BMP file is shown from the temporary file.
  QString shownPath = path;
  if (read.format != PictureFormat::Bmp || read.bitCount != 24) {
    shownPath = QString::fromUtf8(kTempImagePath);
    if (!WriteBmpFile(FilePath(shownPath), *picture)) return failed(QString::fromUtf8(kCaptureTempFileFailedText));
  }
  if (recognizing) {
    // The loaded picture ends recognition, or the next tick would replace it.
    EnableItem(IDC_INPUT, true);
    EnableItem(IDC_ENCODE, true);
    EnableItem(IDC_BLOCK_SIZE, true);
  }
  m_pImage = std::move(picture);

  // 6. The camera, if running, is not stopped.
  m_strResult.clear();
  UpdateData(false);
  m_strImagePath = shownPath;
  m_nImageWidth = m_pImage->Width();
  m_nImageHeight = m_pImage->Height();
  CenterPicture();
  MoveItem(&m_stcPreview, {});
  MoveItem(&m_stcStill, m_rcCentered);
  ShowStill();
  m_nState = StateStill;
  return true;
}
