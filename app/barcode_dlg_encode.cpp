// The encode side of the main dialog: input from the text box or a data
// file, the encoder's parameters, drawing the symbol and saving it.
#include <QComboBox>
#include <QFile>
#include <QFileInfo>
#include <QPainter>
#include <QPlainTextEdit>
#include <QSaveFile>
#include <QStandardItemModel>
#include <QStatusBar>
#include <algorithm>
#include <optional>

#include "app/barcode_dlg.h"
#include "app/file_dialog.h"
#include "app/message_box.h"
#include "app/symbol_area.h"
#include "engine/encoder.h"
#include "image/symbol_bitmap.h"
#include "qr2d/qr2d.h"
#include "text/charset.h"
#include "res/resource.h"

using namespace qr2d::engine;

namespace {

// Takes bytes from the text box or a data file into m_data, encodes them into the modules of
// m_matrix, and draws or saves the result. OnEncode is the hub: it refreshes typed input, picks an
// encoder by symbology, coding type and size, then redraws and reports. The parameter handlers
// store a setting and encode again only while a symbol is ready. m_bSymbolReady says that a symbol
// can be saved, m_bSymbolShown that it may be drawn. m_symbol is held only when the qr2d library
// made the symbol, and it decides how the symbol is described and saved.
const QString kDataFileFilter = QStringLiteral(
    "Char sequence files(*.qrm, *.txt) (*.qrm *.txt *.QRM *.TXT);;Raw data files(*.qrd) (*.qrd *.QRD)");
// The first is the saved bitmap of old; PNG and SVG by their filter or name.
const QString kBmpFilter = QStringLiteral("Bmp files(*.bmp) (*.bmp *.BMP)");
const QString kPngFilter = QStringLiteral("PNG files (*.png *.PNG)");
const QString kSvgFilter = QStringLiteral("SVG files (*.svg *.SVG)");

enum class SymbolFileKind { Bmp, Png, Svg };

// By the name's ending when it has one of ours, else by the filter chosen
// (and the name gets that ending).
SymbolFileKind SymbolFileKindFor(QString& path, const QString& filter) {
  // A known ending beats the filter: "a.PNG" stays as typed and is a PNG even under the BMP
  // filter. Any other ending is kept as part of the name, so "a.jpg" under the BMP filter becomes
  // "a.jpg.bmp".
  for (const auto& [ending, kind] : {std::pair{".png", SymbolFileKind::Png}, std::pair{".svg", SymbolFileKind::Svg},
                                     std::pair{".bmp", SymbolFileKind::Bmp}}) {
    if (path.endsWith(QLatin1String(ending), Qt::CaseInsensitive)) return kind;
  }
  // The filter is compared as whole text, so the save dialog must be given these same constants;
  // an unknown filter falls through to BMP.
  if (filter == kPngFilter) {
    path += QStringLiteral(".png");
    return SymbolFileKind::Png;
  }
  if (filter == kSvgFilter) {
    path += QStringLiteral(".svg");
    return SymbolFileKind::Svg;
  }
  path += QStringLiteral(".bmp");
  return SymbolFileKind::Bmp;
}

// Replaces path only once the whole file is written.
bool SaveWhole(const QString& path, const char* bytes, qint64 size) {
  QSaveFile file(path);
  // After a failed or short write commit() is not reached, and QSaveFile drops its temporary file
  // when it is destroyed, leaving the old file at path as it was.
  return file.open(QIODevice::WriteOnly) && file.write(bytes, size) == size && file.commit();
}

// Micro QR and rMQR as the library draws them, in their quiet zone of two
// modules; nullopt when the picture cannot be made.
std::optional<QByteArray> LibraryPicture(const qr2d::Matrix& symbol, SymbolFileKind kind, int moduleSize) {
  const qr2d::PictureOptions options{.moduleSize = moduleSize, .margin = qr2d::kQuietZone};
  // Generic, so one conversion serves whatever the three drawing calls return, as long as it has
  // data() and size(). The bytes are copied, because the library's result is gone once the call
  // ends.
  const auto bytesOf = [](const auto& made) -> std::optional<QByteArray> {
    if (!made) return std::nullopt;
    return QByteArray(reinterpret_cast<const char*>(made->data()), static_cast<qsizetype>(made->size()));
  };
  switch (kind) {
    case SymbolFileKind::Svg: return bytesOf(symbol.toSvg(options));
    case SymbolFileKind::Png: return bytesOf(symbol.toPng(options));
    default: return bytesOf(symbol.toBmp(options));
  }
}

// "Auto Parse": the library's encoder chooses the segments, as qr2d encode
// does; every other type is one segment of that mode, as saved symbols
// always were.
constexpr int kAutoParse = 129;
// The record's coding type for each entry of the coding-type list; -1: none.
constexpr int kCodingTypes[] = {kAutoParse, 4, 1, 2, 13, -1, -1};
// An index into kCodingTypes, not a coding type: it selects 13 there. It has to move along if the
// entries are reordered.
constexpr int kChineseIndex = 4;

constexpr const char* kTooLargeText = "Picture is larger than display zone, please select a small block size!";

QString TrimTrailingSpace(const QString& text) {
  qsizetype end = text.size();
  while (end > 0 && text.at(end - 1).isSpace()) --end;
  return text.left(end);
}

}  // namespace

// Returns 0 when the chosen entry has a coding type. Otherwise it tells the user, returns 1 and
// leaves m_encodeInfo as it was, so the type used before stays in force.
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

// Greys out the list entries that MapCodingType would refuse: those marked -1 and those past the
// end of the table. It relies on the combo box having a QStandardItemModel, which is Qt's default,
// and does nothing with another model.
void CBarcodeDlg::OfferCodingTypes() {
  auto* combo = qobject_cast<QComboBox*>(GetDlgItem(IDC_CODING));
  auto* model = combo != nullptr ? qobject_cast<QStandardItemModel*>(combo->model()) : nullptr;
  if (model == nullptr) return;
  for (int i = 0; i < model->rowCount(); ++i) {
    const bool usable = i < static_cast<int>(std::size(kCodingTypes)) && kCodingTypes[i] >= 0;
    model->item(i)->setEnabled(usable);
  }
}

// For a caller that already has a painter open on the area; a paint device takes only one painter
// at a time.
void CBarcodeDlg::ClearSymbolArea(QPainter& dc) { dc.fillRect(m_pSymbolArea->InnerRect(), Qt::white); }

void CBarcodeDlg::ClearSymbolArea() {
  QPainter dc(&m_pSymbolArea->Surface());
  ClearSymbolArea(dc);
  // Painting has to be finished before the surface is flushed.
  dc.end();
  m_pSymbolArea->Flush();
}

namespace {

// Where a symbol of columns x rows modules goes in the symbol area's inside
// of W x H: t pixels a module where it fits, else smaller, as large as fits.
QRectF SymbolPlace(int W, int H, int columns, int rows, int t, bool& fits) {
  // Centres the symbol but keeps at least 2 pixels at the left and 7 at the top. For 21 x 21
  // modules at t = 4 in 300 x 300, both offsets are (300 - 84) / 2 = 108.
  const int x0 = std::max((W - columns * t) / 2, 2);
  const int y0 = std::max((H - rows * t) / 2, 7);
  // Asks for one spare module below the symbol and 2 pixels at the right. In the 300 x 300 example
  // 108 + 22 * 4 = 196 and 108 + 84 = 192, so it fits.
  fits = y0 + (rows + 1) * t <= H && x0 + columns * t <= W - 2;
  if (fits) return QRectF(x0, y0, columns * t, rows * t);
  // The 4 and 9 are the margins of both sides together. For 177 x 177 modules in 200 x 200 the
  // height decides: 191 / 177 gives about 1.08 pixels a module, a side of 191, placed at x = 4.5
  // and y = 7. The lower bound keeps the longer side at one pixel or more when the area is smaller
  // than its margins. Columns and rows must be positive, as they are divisors here.
  const double scale = std::max(1.0 / std::max(columns, rows),
                                std::min(static_cast<double>(W - 4) / columns, static_cast<double>(H - 9) / rows));
  const double width = columns * scale, height = rows * scale;
  return QRectF((W - width) / 2, std::max((H - height) / 2, 7.0), width, height);
}

// "rMQR R13x77, level M": what the library wrote.
QString SymbolDescription(const qr2d::Matrix& symbol) {
  const QString level(QLatin1Char(qr2d::levelName(symbol.level())));
  const QString version = QString::fromStdString(symbol.versionName());
  switch (symbol.symbology()) {
    case qr2d::Symbology::MicroQRCode: return QStringLiteral("Micro QR %1, level %2").arg(version, level);
    case qr2d::Symbology::RMQRCode: return QStringLiteral("rMQR %1, level %2").arg(version, level);
    default: return QStringLiteral("QR Code version %1, level %2").arg(version, level);
  }
}

// The bare name, for a failure message, when there is no matrix that SymbolDescription could
// describe.
QString SymbologyName(qr2d::Symbology symbology) {
  switch (symbology) {
    case qr2d::Symbology::MicroQRCode: return QStringLiteral("Micro QR");
    case qr2d::Symbology::RMQRCode: return QStringLiteral("rMQR");
    default: return QStringLiteral("QR Code");
  }
}

}  // namespace

// Returns true only when a symbol was drawn. The area is cleared first, so every early return
// leaves it white.
bool CBarcodeDlg::DrawSymbol(QPainter& dc) {
  ClearSymbolArea(dc);
  const QRect inner = m_pSymbolArea->InnerRect();
  const int columns = m_nModules, rows = m_nModuleRows;
  // The length test matters after a switch of the input source: that drops the data without
  // resetting m_bSymbolShown, and a repaint must not bring the old symbol back.
  if (m_nDataLength == 0 || !m_bSymbolShown || columns <= 0 || rows <= 0) return false;
  bool fits = true;
  const QRectF place = SymbolPlace(inner.width(), inner.height(), columns, rows, m_nModuleSize, fits);
  // One pixel a module, drawn to the place's size without smoothing: at the
  // block size every module is a t x t square.
  QImage modules(columns, rows, QImage::Format_RGB32);
  for (int i = 0; i < rows; ++i) {
    auto* line = reinterpret_cast<QRgb*>(modules.scanLine(i));
    for (int j = 0; j < columns; ++j) {
      // m_matrix is packed row by row with a stride of columns, not of a fixed maximum width. The
      // values 1 and 2 are both dark; any other is light.
      const std::uint8_t module = m_matrix[static_cast<std::size_t>(i) * columns + j];
      line[j] = module == 1 || module == 2 ? qRgb(0, 0, 0) : qRgb(255, 255, 255);
    }
  }
  dc.setRenderHint(QPainter::SmoothPixmapTransform, false);
  dc.drawImage(place, modules);
  return true;
}

// Reports only when the symbol goes from fitting to not fitting. m_bSymbolScaled remembers the
// last answer, so trying several block sizes that are all too large gives one message until one
// fits or OnEncode resets the flag.
void CBarcodeDlg::CheckSymbolFits() {
  if (!m_bSymbolShown || m_nModules <= 0) return;
  const QRect inner = m_pSymbolArea->InnerRect();
  bool fits = true;
  SymbolPlace(inner.width(), inner.height(), m_nModules, m_nModuleRows, m_nModuleSize, fits);
  if (!fits && !m_bSymbolScaled) ReportStatus(QString::fromUtf8(kTooLargeText));
  m_bSymbolScaled = !fits;
}

// Brings the text box into m_data as the bytes to encode. Refused text sets m_nDataLength to 0 and
// leaves its reason in m_strInputRefused, which OnEncode logs. With a data file as the source it
// returns at once, so the loaded bytes are neither replaced nor converted.
void CBarcodeDlg::TakeInputText() {
  if (m_nInputSource != 0) return;
  UpdateData(true);
  QString text = m_strInput;
  text.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
  QByteArray bytes = text.toUtf8();
  m_strInputRefused.clear();
  // Decided by the stored coding type, so that type must be up to date before this runs.
  if (m_encodeInfo.codingType == kCodingTypes[kChineseIndex] && !bytes.isEmpty()) {
    // The Chinese mode holds GB 2312 characters.
    const auto gb = ConvertCharset("UTF-8", "GB2312", std::string(bytes.constData(), bytes.size()));
    if (!gb) {
      m_strInputRefused = QStringLiteral("The text cannot be expressed in GB 2312, nothing is encoded");
      m_nDataLength = 0;
      return;
    }
    bytes = QByteArray(gb->data(), static_cast<qsizetype>(gb->size()));
  }
  // Measured after the conversion, on the bytes that will be encoded: 1000 Chinese characters
  // count as 2000 bytes in GB 2312 but 3000 in UTF-8. The check must come before the copy, which
  // has no bound of its own.
  if (bytes.size() > kMaxDataBytes) {
    m_strInputRefused = QStringLiteral("The input text is longer than %1 bytes, nothing is encoded").arg(kMaxDataBytes);
    m_nDataLength = 0;
    return;
  }
  m_data.fill(0);
  std::copy(bytes.begin(), bytes.end(), m_data.begin());
  m_nDataLength = static_cast<int>(bytes.size());
}

// A parameter change does not create a first symbol. After a failed encoding m_bSymbolReady is 0
// as well, so further changes only store their setting until OnEncode is run again.
void CBarcodeDlg::Reencode() {
  if (m_bSymbolReady) OnEncode();
}

// The engine is used only for a QR Code in one fixed mode with the size list on its first entry or
// on none. Everything else, Auto Parse and a chosen minimum size included, goes to the library.
bool CBarcodeDlg::EncodesThroughEngine() const {
  return ChosenSymbology() == qr2d::Symbology::QRCode && m_encodeInfo.codingType != kAutoParse &&
         m_cboSymbolSize.currentIndex() <= 0;
}

qr2d::EncodeOptions CBarcodeDlg::ChosenEncodeOptions() const {
  qr2d::EncodeOptions options{.level = static_cast<qr2d::Level>(m_encodeInfo.ecLevel), .symbology = ChosenSymbology()};
  // The record's coding types are the mode indicators, as qr2d::Mode numbers them.
  if (m_encodeInfo.codingType != kAutoParse) options.mode = static_cast<qr2d::Mode>(m_encodeInfo.codingType);
  if (options.symbology == qr2d::Symbology::QRCode) {
    // The automatic mask has a different marker on each side: kQrMaskAuto in the record, -1 in the
    // library's options.
    options.mask = m_encodeInfo.mask == kQrMaskAuto ? -1 : m_encodeInfo.mask;
    // An entry without a number reads as 0 and becomes version 1, the smallest. The chosen size is
    // a lower bound, so longer data can still get a larger symbol.
    options.minVersion = std::max(1, m_cboSymbolSize.currentData().toInt());
  } else {
    // For the other symbologies the entry's data is a version name, not a number. No mask is
    // passed on.
    options.version = m_cboSymbolSize.currentData().toString().toStdString();
    options.rmqrShape = static_cast<qr2d::RmqrShape>(m_cboRmqrShape.currentData().toInt());
  }
  return options;
}

qr2d::Result<qr2d::Matrix> CBarcodeDlg::EncodeChosen() const {
  const std::span<const std::uint8_t> data(m_data.data(), static_cast<std::size_t>(m_nDataLength));
  const qr2d::EncodeOptions options = ChosenEncodeOptions();
  // Auto Parse takes the held bytes as text (UTF-8 typed or loaded, raw bytes
  // of a data file); one mode takes them as stored (Chinese: GB 2312).
  if (!options.mode) return qr2d::encode(std::string_view(reinterpret_cast<const char*>(data.data()), data.size()), options);
  return qr2d::encode(data, options);
}

// Encodes a QR Code by either road and leaves its modules in m_matrix and its side in size.
// Library errors are turned into engine codes, so OnEncode has one kind of result to handle.
QrResult CBarcodeDlg::EncodeHeldData(int& size) {
  // Cleared before either road is taken: OnEncode and OnSaveSymbol look at m_symbol, and one left
  // from an earlier run would be described in place of the engine's symbol.
  m_symbol.reset();
  if (EncodesThroughEngine()) {
    const std::span<const std::uint8_t> data(m_data.data(), static_cast<std::size_t>(m_nDataLength));
    return QrEncoding(m_encodeInfo, data, m_matrix, size);
  }
  auto symbol = EncodeChosen();
  if (!symbol) {
    if (symbol.error() == qr2d::Error::TooMuchData) return QR_ERR_CAPACITY;
    return symbol.error() == qr2d::Error::OutOfMemory ? QR_ERR_MEMORY : QR_ERR_UNDEFINED;
  }
  // Copied to the same place the engine writes to, so drawing and saving a QR Code need not know
  // who encoded it.
  std::copy(symbol->modules().begin(), symbol->modules().end(), m_matrix.begin());
  size = symbol->size();
  m_encodeInfo.version = symbol->version();
  // Stores the mask actually used, which OnEncode logs when the choice was automatic.
  m_encodeInfo.mask = symbol->mask();
  // Moved last, since the lines above still read from it.
  m_symbol = std::move(*symbol);
  return QR_OK;
}

// Unlike EncodeHeldData it reports its own failure, so OnEncode only needs to know whether a
// symbol was written.
bool CBarcodeDlg::EncodeOtherSymbology() {
  auto symbol = EncodeChosen();
  if (!symbol) {
    m_symbol.reset();
    ReportStatus(QStringLiteral("No %1 symbol written: %2").arg(SymbologyName(ChosenSymbology()), QString::fromUtf8(symbol.message())));
    return false;
  }
  std::copy(symbol->modules().begin(), symbol->modules().end(), m_matrix.begin());
  // Width and height are kept apart because rMQR symbols are not square: R13x77 gives 77 columns
  // and 13 rows.
  m_nModules = symbol->width();
  m_nModuleRows = symbol->height();
  m_symbol = std::move(*symbol);
  return true;
}

void CBarcodeDlg::OnEncode() {
  // What the text box holds now, not what it held when it lost the focus.
  TakeInputText();
  bool encoded = false;
  if (m_nDataLength == 0) {
    // With neither ready nor shown set, the redraw below leaves the area white and saving is
    // refused.
    m_bSymbolReady = m_bSymbolShown = 0;
    AppendLog(!m_strInputRefused.isEmpty() ? m_strInputRefused : QStringLiteral("Please input data or load data file"));
  } else {
    // Encoding overwrites the record's mask with the one it used. Without this reset, an automatic
    // run that ended with mask 3 would pin the next run to mask 3.
    if (m_nMaskType == 0) m_encodeInfo.mask = kQrMaskAuto;
    if (m_nCodingType == 0) m_encodeInfo.codingType = kAutoParse;
    bool written = false;
    if (ChosenSymbology() != qr2d::Symbology::QRCode) {
      written = EncodeOtherSymbology();
    } else {
      int size = 0;
      const QrResult result = EncodeHeldData(size);
      if (result == QR_ERR_CAPACITY) {
        AppendLog(QStringLiteral("Exceed the capacity of one QR Code!"));
      } else if (result < 0) {
        // The code is printed as unsigned, so a negative one appears in two's complement: -1 would
        // read 0xffffffff.
        AppendLog(QStringLiteral("An Error occurs in QR encoding core, Code: 0x") +
                  QString::number(static_cast<std::uint32_t>(result), 16));
      } else {
        m_nModules = m_nModuleRows = size;
        written = true;
        if (m_nMaskType == 0) AppendLogNumber(QStringLiteral("Encoding:  Mask type is set to "), m_encodeInfo.mask, {});
      }
    }
    if (!written) {
      m_bSymbolReady = m_bSymbolShown = 0;
    } else {
      m_bSymbolReady = m_bSymbolShown = 1;
      // Remembers which text the symbol stands for. OnInputEdited and OnSaveSymbol compare against
      // it to see whether the symbol is out of date; data from a file has no such text.
      m_strEncodedText = m_nInputSource == 0 ? m_strInput : QString();
      encoded = true;
      UpdateData(false);
    }
  }
  // Reported once per encoding, not at every repaint.
  m_bSymbolScaled = false;
  if (RedrawSymbol() && encoded) {
    if (m_symbol && m_symbol->symbology() != qr2d::Symbology::QRCode) {
      AppendLog(QStringLiteral("Encoding:  ") + SymbolDescription(*m_symbol));
    } else {
      // A QR Code's side is 17 + 4 * version, so 21 modules give version 1 and 177 give version
      // 40.
      AppendLogNumber(QStringLiteral("Encoding:  Version "), (m_nModules - 17) / 4, {});
      AppendLogNumber(QStringLiteral("Encoding:  Mode block number "), m_nModules, {});
    }
  }
  if (encoded && m_pStatusBar != nullptr) {
    m_pStatusBar->showMessage(m_symbol ? SymbolDescription(*m_symbol)
                                       : QStringLiteral("QR Code version %1, level %2")
                                             .arg((m_nModules - 17) / 4)
                                             .arg(QLatin1Char(qr2d::levelName(static_cast<qr2d::Level>(m_encodeInfo.ecLevel)))));
  }
  CheckSymbolFits();
  UpdateData(false);
}

void CBarcodeDlg::OnSaveSymbol() {
  // The symbol saved is the one of the text box as it reads now.
  UpdateData(true);
  // Out of date when the text differs from the encoded one, or when there is text but no ready
  // symbol.
  const bool stale = m_strInput != m_strEncodedText || (!m_bSymbolReady && !m_strInput.isEmpty());
  // If this encoding fails, m_bSymbolReady is 0 and the test below stops the save. Data from a
  // file is not encoded again, so the last symbol made is saved.
  if (m_nInputSource == 0 && stale) OnEncode();
  if (!m_bSymbolReady) {
    AppendLog(QStringLiteral("Please generate a QR code first"));
    UpdateData(false);
    return;
  }
  QString filter;
  const QString chosen = GetSaveFileName(this, kBmpFilter + QStringLiteral(";;") + kPngFilter + QStringLiteral(";;") + kSvgFilter,
                                         LastFolder(), &filter);
  if (chosen.isEmpty()) return;
  QString path = chosen;
  const SymbolFileKind kind = SymbolFileKindFor(path, filter);
  // The file chooser asked about the name as typed, not about the one with its ending.
  if (path != chosen && QFileInfo::exists(path) &&
      !AskYesNo(this, QStringLiteral("%1 already exists.\nDo you want to replace it?").arg(path))) {
    return;
  }
  RememberFolder(path);
  const std::span<const std::uint8_t> matrix(m_matrix.data(), static_cast<std::size_t>(m_nModules) * m_nModules);
  bool written = false;
  // Only Micro QR and rMQR are drawn by the library here. A QR Code takes the builders below even
  // when the library encoded it; they are given one side length, which describes a square symbol
  // only.
  if (m_symbol && m_symbol->symbology() != qr2d::Symbology::QRCode) {
    const std::optional<QByteArray> picture = LibraryPicture(*m_symbol, kind, m_nModuleSize);
    if (!picture) {
      MessageBox(QStringLiteral("The symbol picture could not be made"));
      return;
    }
    written = SaveWhole(path, picture->constData(), picture->size());
  } else if (kind == SymbolFileKind::Svg) {
    std::string svg;
    if (BuildSymbolSvg(matrix, m_nModules, svg) != SymbolImageStatus::Ok) {
      MessageBox(QStringLiteral("The symbol picture could not be made"));
      return;
    }
    written = SaveWhole(path, svg.data(), static_cast<qint64>(svg.size()));
  } else {
    std::vector<std::uint8_t> png;
    std::vector<std::uint8_t>& bytes = kind == SymbolFileKind::Png ? png : m_bmpPixels;
    const SymbolImageStatus made = kind == SymbolFileKind::Png ? BuildSymbolPng(matrix, m_nModules, m_nModuleSize, bytes)
                                                               : BuildSymbolBitmap(matrix, m_nModules, m_nModuleSize, bytes);
    if (made != SymbolImageStatus::Ok) {
      MessageBox(QStringLiteral("The symbol picture could not be made"));
      return;
    }
    written = kind == SymbolFileKind::Png
                  ? SaveWhole(path, reinterpret_cast<const char*>(bytes.data()), static_cast<qint64>(bytes.size()))
                  : WriteImageFile(QFile::encodeName(path).toStdString(), bytes) == SymbolImageStatus::Ok;
  }
  if (!written) {
    MessageBox(QStringLiteral("Can not write the file %1").arg(path));
    return;
  }
  m_pStatusBar->showMessage(QStringLiteral("Saved %1").arg(path));
}

// Drops the data and m_bSymbolReady too, so nothing can be saved or encoded again by a parameter
// change until new text has been encoded.
void CBarcodeDlg::OnInputFromText() {
  m_nInputSource = 0;
  m_bSymbolReady = 0;
  EnableItem(IDC_BROWSE, false);
  EnableItem(IDC_INPUT, true);
  m_strInput.clear();
  m_strLog.clear();
  m_data.fill(0);
  m_nDataLength = 0;
  m_strInputRefused.clear();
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
  m_strInputRefused.clear();
  AppendLog(QStringLiteral("Switch to load mode"));
  ClearSymbolArea();
  UpdateData(false);
}

// Typed text is taken as UTF-8 with the system's line ends.
void CBarcodeDlg::OnInputKillFocus() { TakeInputText(); }

// A symbol that no longer holds the text is not left beside it.
void CBarcodeDlg::OnInputEdited() {
  if (m_nInputSource != 0 || !m_bSymbolShown) return;
  const auto* input = qobject_cast<QPlainTextEdit*>(GetDlgItem(IDC_INPUT));
  QString text = input != nullptr ? input->toPlainText() : QString();
  // The box gives bare line feeds while m_strEncodedText holds CR LF; without this, text of
  // several lines would always look changed.
  text.replace(QLatin1Char('\n'), QStringLiteral("\r\n"));
  if (text == m_strEncodedText) return;
  // Only the drawing is withdrawn. m_bSymbolReady stays, so a parameter change still encodes the
  // new text.
  m_bSymbolShown = 0;
  RedrawSymbol();
}

// Reads a whole data file into m_data as raw bytes. Every check comes before the first change of
// state, so a file that is too long, unreadable or cut short leaves the previous input in place.
void CBarcodeDlg::OnLoadDataFile() {
  UpdateData(true);
  const QString path = GetOpenFileName(this, kDataFileFilter, LastFolder());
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
  // The symbol on show belongs to the earlier data. Loading does not encode; that waits for
  // OnEncode or a parameter change.
  m_bSymbolShown = 0;
  m_strInputRefused.clear();
  m_nDataLength = static_cast<int>(length);
  std::copy(bytes.begin(), bytes.end(), m_data.begin());
  // Blanks are trimmed only to recognise the ending, so "a.txt " counts as text. The file itself
  // was opened under its full name.
  const QString trimmed = TrimTrailingSpace(path);
  if (!trimmed.isEmpty()) {
    const QString ending = trimmed.toLower().right(4);
    if (ending == QStringLiteral(".qrm") || ending == QStringLiteral(".txt")) {
      // The box shows the text up to the first zero byte, while m_data keeps all of the file:
      // "AB", a zero and "CD" show as "AB" but encode as five bytes.
      const qsizetype zero = bytes.indexOf('\0');
      m_strInput = QString::fromUtf8(zero < 0 ? bytes : bytes.left(zero));
    } else {
      AppendLog(QStringLiteral("Raw byte data, can not be displayed"));
    }
  }
  UpdateData(false);
}

// The held symbol follows the parameters; the result and the log stay.
void CBarcodeDlg::OnLevelChange(int nLevel) {
  UpdateData(true);
  m_encodeInfo.ecLevel = nLevel;
  Reencode();
}

void CBarcodeDlg::OnBlockSizeChange() {
  UpdateData(true);
  // Index 0 means one pixel a module. With no entry selected the old size stays. The modules do
  // not change, so a redraw is enough and nothing is encoded again.
  if (m_nBlockSizeIndex >= 0) m_nModuleSize = m_nBlockSizeIndex + 1;
  CheckSymbolFits();
  RedrawSymbol();
}

void CBarcodeDlg::OnMaskChange() {
  UpdateData(true);
  // Entry 0 is automatic and the others are shifted by one, so entry 4 sets mask 3. With no entry
  // selected the stored mask stays.
  if (m_nMaskType >= 0) m_encodeInfo.mask = m_nMaskType == 0 ? kQrMaskAuto : m_nMaskType - 1;
  Reencode();
}

void CBarcodeDlg::OnCodingTypeChange() {
  UpdateData(true);
  // The type has to be stored first, because encoding again makes TakeInputText convert the text
  // according to it.
  if (MapCodingType() == 0) Reencode();
}
