// The decode side of the main dialog: recognition from the camera with the
// timer, the still road (grabbed, loaded or dropped pictures) and the
// counters kept along the way.
#include <QClipboard>
#include <QDesktopServices>
#include <QFile>
#include <QGuiApplication>
#include <QMimeData>
#include <QPlainTextEdit>
#include <QStatusBar>
#include <QTemporaryFile>
#include <QTime>
#include <QUrl>
#include <filesystem>
#include <new>
#include <utility>

#include "app/barcode_dlg.h"
#include "app/barcode_dlg_drop.h"
#include "app/file_dialog.h"
#include "app/temp_folder.h"
#include "capture/capture_messages.h"
#include "capture/video_capture.h"
#include "engine/decoder.h"
#include "engine/read_symbol.h"
#include "image/any_picture.h"
#include "image/bmp_file.h"
#include "image/picture_file.h"
#include "image/picture_kind.h"
#include "res/resource.h"
#include "text/append_report.h"
#include "text/result_text.h"
#include "text/segment_text.h"

using namespace qr2d::engine;

namespace {

constexpr int kRecognizeTimer = 0;
constexpr int kRecognizePeriodMs = 200;

constexpr const char* kStatusLine = "Waiting for recognize";
constexpr const char* kStatusStep = " > ";
constexpr const char* kCorrectedPrefix = "Decoding:  Corrected ";
constexpr const char* kCorrectedSuffix = " bad models";
constexpr const char* kNoImageText = " No Image Data Yet !";
const QString kImageFilter = QStringLiteral("Image Files (*.bmp *.jpg *.jpeg *.png *.gif *.webp);;All Files (*)");

std::filesystem::path FilePath(const QString& path) { return QFile::encodeName(path).toStdString(); }

}  // namespace

QrResult CBarcodeDlg::DecodePicture(std::vector<QrSymbolRead>& symbols) {
  try {
    if (!m_pDecodeWorkspace) m_pDecodeWorkspace = std::make_unique<QrDecodeWorkspace>();
    return QrReadSymbols(*m_pDecodeWorkspace, m_pImage->Pixels().data(), m_pImage->Width(), m_pImage->Height(),
                         kQrOutputText, symbols);
  } catch (const std::bad_alloc&) {
    return QR_ERR_MEMORY;
  }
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
  const std::string shown = SymbolLine(kept);
  text.append(shown.data(), static_cast<qsizetype>(shown.size()));
}

CBarcodeDlg::SymbolsShown CBarcodeDlg::TakeSymbols(const std::vector<QrSymbolRead>& symbols, bool lengthStop,
                                                   AppendJoiner& joiner) {
  SymbolsShown shown;
  std::vector<SymbolToShow> read;
  for (const QrSymbolRead& symbol : symbols) {
    QPolygonF outline;
    for (const QrPointF& corner : symbol.corners) outline << QPointF(corner.x, corner.y);
    shown.outlines.push_back(outline);
    QByteArray line;
    AppendDecodedText(symbol.output, lengthStop ? symbol.length : -1, line);
    read.push_back({symbol.output, line.toStdString()});
  }
  const SymbolsReadOut out = ReadOutSymbols(read, joiner, lengthStop);
  for (std::size_t i = 0; i < symbols.size(); ++i) {
    if (out.fresh[i])
      AppendLogNumber(QString::fromUtf8(kCorrectedPrefix), symbols[i].info.correctedCount,
                      QString::fromUtf8(kCorrectedSuffix));
  }
  for (const std::string& line : out.lines) shown.lines << QString::fromStdString(line);
  for (const std::string& status : out.partStatus) shown.partStatus << QString::fromStdString(status);
  shown.finished = out.finished;
  return shown;
}

void CBarcodeDlg::ShowDecoded(const SymbolsShown& shown) {
  const QString now = QTime::currentTime().toString(QStringLiteral("HH:mm:ss"));
  for (const QString& text : shown.lines) {
    auto* entry = new QListWidgetItem(now + QStringLiteral("  ") + QString(text).replace(QLatin1Char('\n'), QLatin1Char(' ')));
    entry->setData(Qt::UserRole, now + QLatin1Char('\t') + text);
    m_lstHistory.addItem(entry);
  }
  m_lstHistory.scrollToBottom();
  m_strResult = shown.lines.join(QStringLiteral("\r\n"));
  m_stcStill.ShowOutlines(shown.outlines, kOutlineMs);
  // Only a result that is a web or mail address as a whole is offered as a link.
  const QUrl url(shown.lines.value(0).trimmed(), QUrl::StrictMode);
  const bool single = shown.lines.size() == 1;
  const bool link = single && url.isValid() && !url.host().isEmpty() &&
                    (url.scheme() == QLatin1String("http") || url.scheme() == QLatin1String("https"));
  const bool mail = single && url.isValid() && url.scheme() == QLatin1String("mailto");
  m_strLink = link || mail ? url.toString() : QString();
  m_btnOpenLink.setEnabled(!m_strLink.isEmpty());
}

void CBarcodeDlg::ForgetParts() {
  if (m_appendJoiner.Messages().empty()) return;
  m_appendJoiner = AppendJoiner();
  m_pStatusBar->clearMessage();  // it named the parts still missing
}

void CBarcodeDlg::OnRecognize() {
  // Its failure is reported there, and then there is nothing to read.
  if (m_nState == StateStill || m_nState == StateIdle) OnStartCapture();
  if ((!m_capture || !m_capture->IsRunning()) && !m_options.oneShot) return;
  SetTimer(kRecognizeTimer, kRecognizePeriodMs);
  m_nState = StateRecognizing;
  EnableItem(IDC_START, false);
  EnableItem(IDC_STOP, true);
  EnableItem(IDC_INPUT, false);
  UpdateData(false);
  EnableItem(IDC_ENCODE, false);
  EnableItem(IDC_BLOCK_SIZE, false);
}

void CBarcodeDlg::OnTimer(int nIDEvent) {
  // Stopped before the box opens, so that it is shown once; the camera's
  // reason goes to the status bar and the window is usable again.
  if (!m_capture || !m_capture->IsRunning()) {
    KillTimer(nIDEvent);
    if (m_options.oneShot) {
      MessageBox(QString::fromUtf8(kCaptureNotStartedText));
      EndOneShot(1);
      return;
    }
    const QString reason = m_capture ? QString::fromStdString(m_capture->ErrorText()) : QString();
    const QString text = QString::fromUtf8(kCaptureNotStartedText);
    OnStopCapture();
    m_pStatusBar->showMessage(reason.isEmpty() ? text : text + QStringLiteral(" ") + reason);
    return;
  }
  // No frame yet: the next tick tries again.
  if (!m_pImage) m_pImage = std::make_unique<DibImage>();
  if (!m_capture->GrabFrame(*m_pImage)) return;
  // While a message's parts are being read, the last one read stays shown.
  const bool joining = !m_appendJoiner.Messages().empty();
  if (!joining) m_strResult.clear();
  std::vector<QrSymbolRead> symbols;
  const QrResult result = DecodePicture(symbols);
  // Failures feed the counters and the status line only.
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
    if (!joining) m_strResult.clear();
    UpdateData(false);
    m_strLog = log;
    return;
  }
  const SymbolsShown shown = TakeSymbols(symbols, true, m_appendJoiner);
  const QString partStatus = shown.partStatus.join(QStringLiteral("; "));
  if (!shown.finished) {
    // Parts of a message are missing: recognition goes on, and a part not
    // seen before is shown and kept meanwhile.
    if (shown.lines.isEmpty()) return;
    ++m_nDecoded;
    ShowDecoded(shown);
    m_pStatusBar->showMessage(partStatus);
    UpdateData(false);
    KeepGoodFrame();
    return;
  }
  KillTimer(nIDEvent);
  // The still is the frame that was decoded, not a newer one.
  BeginGrab();
  ShowGrabbedStill();
  ++m_nDecoded;
  UpdateData(false);
  ShowDecoded(shown);
  if (!partStatus.isEmpty()) ReportStatus(partStatus);
  EnableItem(IDC_INPUT, true);
  UpdateData(false);
  // Kept only where good/ exists; nothing is said otherwise.
  KeepGoodFrame();
  OneShotDecoded();
}

void CBarcodeDlg::OnDecodeStill() {
  if (m_nState != StateStill) return;
  UpdateData(true);
  if (!m_pImage || m_pImage->Empty()) {
    MessageBox(QString::fromUtf8(kNoImageText));
    return;
  }
  std::vector<QrSymbolRead> symbols;
  const QrResult result = DecodePicture(symbols);
  // The result box holds results only: the failure goes to the status bar
  // and the log.
  if (result != QR_OK) {
    m_strResult.clear();
    m_strLink.clear();
    m_btnOpenLink.setEnabled(false);
    if (result == QR_ERR_FINDER) {
      ++m_nFinderFailures;
    } else if (result == QR_ERR_TIMING || result == QR_ERR_ALIGNMENT) {
      ++m_nPatternFailures;
    }
    ReportStatus(QString::fromStdString(QrResultText(result)).trimmed());
    return;
  }
  ++m_nDecoded;
  UpdateData(false);
  // The parts a picture holds are joined within it.
  AppendJoiner joiner;
  const SymbolsShown shown = TakeSymbols(symbols, false, joiner);
  ShowDecoded(shown);
  QStringList status{symbols.size() == 1 ? QStringLiteral("1 symbol read")
                                         : QStringLiteral("%1 symbols read").arg(symbols.size())};
  status << shown.partStatus;
  m_pStatusBar->showMessage(status.join(QStringLiteral("; ")));
  UpdateData(false);
  OneShotDecoded();
}

void CBarcodeDlg::OnLoadImage() {
  // A path is taken as it stands: trailing blanks can belong to a file name here.
  const QString path = GetOpenFileName(this, kImageFilter, LastFolder());
  if (path.trimmed().isEmpty()) return;
  RememberFolder(path);
  LoadPicture(path);
}

void CBarcodeDlg::OnOpenPicture() {
  const QString path = GetOpenFileName(this, kImageFilter, LastFolder());
  if (path.trimmed().isEmpty()) return;
  RememberFolder(path);
  if (LoadPicture(path)) OnDecodeStill();
}

void CBarcodeDlg::OnDropPicture(const QString& path) {
  if (LoadPicture(path)) OnDecodeStill();
}

// A picture on the clipboard goes the road of a file: through a private
// temporary BMP file, which the still road reads.
void CBarcodeDlg::OnPastePicture() {
  const QMimeData* data = QGuiApplication::clipboard()->mimeData();
  const QString file = CPictureDrop::DroppedFile(data);
  if (!file.isEmpty()) {
    OnDropPicture(file);
    return;
  }
  const QImage image = data != nullptr && data->hasImage() ? qvariant_cast<QImage>(data->imageData()) : QImage();
  if (image.isNull()) {
    ReportStatus(QStringLiteral("The clipboard holds no picture"));
    return;
  }
  QTemporaryFile pasted(TempFolder() + QStringLiteral("/barcode2d-paste-XXXXXX.bmp"));
  if (!pasted.open() || !image.convertToFormat(QImage::Format_RGB888).save(&pasted, "BMP") || !pasted.flush()) {
    MessageBox(QString::fromUtf8(kCaptureTempFileFailedText));
    return;
  }
  if (LoadPicture(pasted.fileName())) OnDecodeStill();
}

// What the user chose in a text box or the history, else the whole result.
void CBarcodeDlg::OnCopyResult() {
  if (auto* box = qobject_cast<QPlainTextEdit*>(focusWidget()); box != nullptr && box->textCursor().hasSelection()) {
    box->copy();
    return;
  }
  QStringList lines;
  if (m_lstHistory.hasFocus()) {
    for (const QListWidgetItem* entry : m_lstHistory.selectedItems()) lines << entry->data(Qt::UserRole).toString();
  }
  UpdateData(true);
  const QString text = lines.isEmpty() ? QString(m_strResult).replace(QStringLiteral("\r\n"), QStringLiteral("\n"))
                                       : lines.join(QLatin1Char('\n'));
  if (text.isEmpty()) {
    m_pStatusBar->showMessage(QStringLiteral("Nothing to copy yet"));
    return;
  }
  QGuiApplication::clipboard()->setText(text);
  m_pStatusBar->showMessage(QStringLiteral("Copied"));
}

// Opened only when asked: a symbol can hold any address.
void CBarcodeDlg::OnOpenLink() {
  if (m_strLink.isEmpty()) return;
  if (!QDesktopServices::openUrl(QUrl(m_strLink))) ReportStatus(QStringLiteral("Cannot open %1").arg(m_strLink));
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

  // The picture layer picks the reader, as for qr2d decode (GIF, WebP and
  // PNG by their first bytes, ".bmp" in any case, JPEG otherwise). What the
  // readers say is told in one box with the failure, or in the log when the
  // picture was read after all.
  auto picture = std::make_unique<DibImage>();
  QStringList details;
  const PictureMessageCallback messages = [&details](PictureMessageKind, const char* caption, const char* text) {
    details << QString::fromUtf8(caption) + QStringLiteral(": ") + QString::fromLocal8Bit(text);
  };
  const AnyPictureRead any = ReadAnyPictureFile(FilePath(path), *picture, messages);
  const PictureReadResult& read = any.picture;
  if (!any.Ok()) {
    const QString kind = QString::fromUtf8(PictureKindName(any.kind));
    QString text = any.unsupported      ? kind + QStringLiteral(" pictures are not supported (BMP, JPEG, PNG, GIF and WebP are)")
                   : !any.error.empty() ? kind + QStringLiteral(": ") + QString::fromStdString(any.error)
                                        : QString::fromUtf8(PictureReadStatusText(read.status));
    if (!details.isEmpty()) text += QLatin1Char('\n') + details.join(QLatin1Char('\n'));
    return failed(text);
  }
  for (const QString& detail : details) AppendLog(detail);

  // A picture that is not a 24-bit BMP file is shown from a private
  // temporary file, gone once it is shown.
  QTemporaryFile shownFile;
  if (recognizing) {
    // The loaded picture ends recognition, or the next tick would replace it.
    EnableItem(IDC_INPUT, true);
    EnableItem(IDC_ENCODE, true);
    EnableItem(IDC_BLOCK_SIZE, true);
  }
  std::unique_ptr<DibImage> previous = std::exchange(m_pImage, std::move(picture));
  const QString previousPath = m_strImagePath;
  m_strImagePath = path;
  if (read.format != PictureFormat::Bmp || read.bitCount != 24) {
    if (!WriteTempImage(shownFile)) {
      m_pImage = std::move(previous);
      m_strImagePath = previousPath;
      return failed(QString::fromUtf8(kCaptureTempFileFailedText));
    }
  }

  // The camera, if running, is not stopped.
  m_strResult.clear();
  UpdateData(false);
  m_nImageWidth = m_pImage->Width();
  m_nImageHeight = m_pImage->Height();
  ShowStill();
  m_nState = StateStill;
  return true;
}
