// The encode side of the main dialog: input from the text box or a data
// file, the encoder's parameters, drawing the symbol and saving it.
#include <QFile>
#include <QFileInfo>
#include <QPainter>
#include <algorithm>

#include "app/barcode_dlg.h"
#include "app/file_dialog.h"
#include "app/message_box.h"
#include "app/symbol_area.h"
#include "engine/encoder.h"
#include "image/symbol_bitmap.h"
#include "res/resource.h"

namespace {

const QString kDataFileFilter = QStringLiteral(
    "Char sequence files(*.qrm, *.txt) (*.qrm *.txt *.QRM *.TXT);;Raw data files(*.qrd) (*.qrd *.QRD)");
const QString kSaveFilter = QStringLiteral("Bmp files(*.bmp) (*.bmp *.BMP)");

// The record's coding type for each entry of the coding-type list; -1: none.
constexpr int kCodingTypes[] = {129, 4, 1, 2, 13, -1, -1};

QString TrimTrailingSpace(const QString& text) {
  qsizetype end = text.size();
  while (end > 0 && text.at(end - 1).isSpace()) --end;
  return text.left(end);
}

}  // namespace

int CBarcodeDlg::MapCodingType() {
  const bool known = m_nCodingType >= 0 && m_nCodingType < static_cast<int>(std::size(kCodingTypes)) &&
                     kCodingTypes[m_nCodingType] >= 0;
  if (!known) {
    MessageBox(QStringLiteral("No definition of Encoding type"));
    return 1;
  }
  m_encodeInfo.codingType = kCodingTypes[m_nCodingType];
  return 0;
}

void CBarcodeDlg::ClearSymbolArea(QPainter& dc) { dc.fillRect(m_pSymbolArea->InnerRect(), Qt::white); }

void CBarcodeDlg::ClearSymbolArea() {
  QPainter dc(&m_pSymbolArea->Surface());
  ClearSymbolArea(dc);
  dc.end();
  m_pSymbolArea->Flush();
}

bool CBarcodeDlg::DrawSymbol(QPainter& dc) {
  ClearSymbolArea(dc);
  const QRect inner = m_pSymbolArea->InnerRect();
  const int W = inner.width(), H = inner.height(), t = m_nModuleSize, N = m_nModules;
  if (m_nDataLength == 0 || !m_bSymbolShown) return false;
  const int x0 = std::max((W - N * t) / 2, 2);
  const int y0 = std::max((H - N * t) / 2, 7);
  if (y0 + (N + 1) * t > H) {
    MessageBox(QStringLiteral("Picture is large than display zone, please select a small block size!"));
    m_bSymbolShown = 0;
    return false;
  }
  for (int i = 0; i < N; ++i) {
    for (int j = 0; j < N; ++j) {
      const std::uint8_t module = m_matrix[static_cast<std::size_t>(i) * N + j];
      dc.fillRect(x0 + j * t, y0 + i * t, t, t, module == 1 || module == 2 ? Qt::black : Qt::white);
    }
  }
  return true;
}

void CBarcodeDlg::OnEncode() {
  bool encoded = false;
  if (m_nDataLength == 0) {
    m_bSymbolReady = 0;
    AppendLog(m_bInputTooLong ? QStringLiteral("The input text is longer than %1 bytes, nothing is encoded").arg(kMaxDataBytes)
                              : QStringLiteral("Please input data or load data file"));
  } else {
    if (m_nMaskType == 0) m_encodeInfo.mask = kQrMaskAuto;
    if (m_nCodingType == 0) m_encodeInfo.codingType = 129;
    int size = 0;
    const QrResult result = QrEncoding(
        m_encodeInfo, std::span<const std::uint8_t>(m_data.data(), static_cast<std::size_t>(m_nDataLength)), m_matrix,
        size);
    if (result < 0) {
      m_bSymbolReady = m_bSymbolShown = 0;
      if (result == QR_ERR_CAPACITY) {
        AppendLog(QStringLiteral("Exceed the capacity of one QR Code!"));
      } else {
        AppendLog(QStringLiteral("An Error occurs in QR encoding core, Code: 0x") +
                  QString::number(static_cast<std::uint32_t>(result), 16));
      }
    } else {
      m_nModules = size;
      m_bSymbolReady = m_bSymbolShown = 1;
      encoded = true;
      if (m_nMaskType == 0) AppendLogNumber(QStringLiteral("Encoding:  Mask type is set to "), m_encodeInfo.mask, {});
      UpdateData(false);
    }
  }
  // Reported once per encoding, not at every repaint.
  if (RedrawSymbol() && encoded) {
    AppendLogNumber(QStringLiteral("Encoding:  Version "), (m_nModules - 17) / 4, {});
    AppendLogNumber(QStringLiteral("Encoding:  Mode block number "), m_nModules, {});
  }
  UpdateData(false);
}

void CBarcodeDlg::OnSaveSymbol() {
  if (!m_bSymbolReady) {
    AppendLog(QStringLiteral("Please generate a QR code first"));
    UpdateData(false);
    return;
  }
  const std::span<const std::uint8_t> matrix(m_matrix.data(), static_cast<std::size_t>(m_nModules) * m_nModules);
  if (BuildSymbolBitmap(matrix, m_nModules, m_nModuleSize, m_bmpPixels) != SymbolImageStatus::Ok) {
    MessageBox(QStringLiteral("The symbol picture could not be made"));
    return;
  }
  const QString chosen = GetSaveFileName(this, kSaveFilter);
  if (chosen.isEmpty()) return;
  QString path = chosen;
  if (!path.endsWith(QStringLiteral(".bmp"), Qt::CaseInsensitive)) path += QStringLiteral(".bmp");
  // The file chooser asked about the name as typed, not about the one with ".bmp".
  if (path != chosen && QFileInfo::exists(path) &&
      !AskYesNo(this, QStringLiteral("%1 already exists.\nDo you want to replace it?").arg(path))) {
    return;
  }
  if (WriteImageFile(QFile::encodeName(path).toStdString(), m_bmpPixels) != SymbolImageStatus::Ok) {
    MessageBox(QStringLiteral("Can not write the file %1").arg(path));
  }
}

void CBarcodeDlg::OnInputFromText() {
  m_nInputSource = 0;
  m_bSymbolReady = 0;
  EnableItem(IDC_BROWSE, false);
  EnableItem(IDC_INPUT, true);
  m_strInput.clear();
  m_strLog.clear();
  m_data.fill(0);
  m_nDataLength = 0;
  m_bInputTooLong = false;
  AppendLog(QStringLiteral("Switch to input mode"));
  ClearSymbolArea();
  UpdateData(false);
}

// Leaves m_bSymbolReady, so the last symbol can still be saved.
void CBarcodeDlg::OnInputFromFile() {
  m_nInputSource = 1;
  EnableItem(IDC_BROWSE, true);
  EnableItem(IDC_INPUT, false);
  m_strInput.clear();
  m_strLog.clear();
  m_data.fill(0);
  m_nDataLength = 0;
  m_bInputTooLong = false;
  AppendLog(QStringLiteral("Switch to load mode"));
  ClearSymbolArea();
  UpdateData(false);
}

void CBarcodeDlg::OnInputSetFocus() {
  m_strLog.clear();
  m_nDataLength = 0;
  m_bInputTooLong = false;
  m_data.fill(0);
  ClearSymbolArea();
  UpdateData(false);
}

// Typed text is taken as UTF-8 with the system's line ends.
void CBarcodeDlg::OnInputKillFocus() {
  UpdateData(true);
  QString text = m_strInput;
  text.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
  const QByteArray bytes = text.toUtf8();
  if (bytes.size() > kMaxDataBytes) {
    m_bInputTooLong = true;
    m_nDataLength = 0;
    return;
  }
  m_bInputTooLong = false;
  std::copy(bytes.begin(), bytes.end(), m_data.begin());
  m_nDataLength = static_cast<int>(bytes.size());
}

void CBarcodeDlg::OnLoadDataFile() {
  UpdateData(true);
  const QString path = GetOpenFileName(this, kDataFileFilter);
  if (path.isEmpty()) return;
  QFile file(path);
  if (!file.open(QIODevice::ReadOnly)) {
    MessageBox(QStringLiteral("Can not open the file %1").arg(path));
    return;
  }
  const qint64 length = file.size();
  if (length > kMaxDataBytes) {
    // Nothing is read: the previous input stays.
    MessageBox(QStringLiteral("Too many bytes in the file"));
    return;
  }
  const QByteArray bytes = file.read(length);
  if (bytes.size() != length) {
    MessageBox(QStringLiteral("Can not read the file %1").arg(path));
    return;
  }
  m_data.fill(0);
  m_bSymbolShown = 0;
  m_bInputTooLong = false;
  m_nDataLength = static_cast<int>(length);
  std::copy(bytes.begin(), bytes.end(), m_data.begin());
  const QString trimmed = TrimTrailingSpace(path);
  if (!trimmed.isEmpty()) {
    const QString ending = trimmed.toLower().right(4);
    if (ending == QStringLiteral(".qrm") || ending == QStringLiteral(".txt")) {
      const qsizetype zero = bytes.indexOf('\0');
      m_strInput = QString::fromUtf8(zero < 0 ? bytes : bytes.left(zero));
    } else {
      AppendLog(QStringLiteral("Raw byte data, can not be displayed"));
    }
  }
  UpdateData(false);
}

void CBarcodeDlg::OnLevelChange(int nLevel) {
  UpdateData(true);
  m_encodeInfo.ecLevel = nLevel;
  m_strLog.clear();
  m_strResult.clear();
  ClearSymbolArea();
  UpdateData(false);
}

void CBarcodeDlg::OnBlockSizeChange() {
  UpdateData(true);
  if (m_nBlockSizeIndex >= 0) m_nModuleSize = m_nBlockSizeIndex + 1;
}

void CBarcodeDlg::OnMaskChange() {
  UpdateData(true);
  if (m_nMaskType >= 0) m_encodeInfo.mask = m_nMaskType == 0 ? kQrMaskAuto : m_nMaskType - 1;
}

void CBarcodeDlg::OnCodingTypeChange() {
  UpdateData(true);
  MapCodingType();
}
