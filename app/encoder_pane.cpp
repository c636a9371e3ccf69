// SPDX-License-Identifier: Apache-2.0
#include "app/encoder_pane.h"

#include <QClipboard>
#include <QComboBox>
#include <QGuiApplication>
#include <QImage>
#include <QFile>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSaveFile>
#include <QStandardItemModel>
#include <QVBoxLayout>
#include <algorithm>

#include "app/app_settings.h"
#include "app/box_height.h"
#include "app/file_dialog.h"
#include "app/message_box.h"
#include "app/symbol_area.h"
#include "engine/encoder.h"
#include "image/symbol_bitmap.h"
#include "text/charset.h"
#include "text/mode_fit.h"
#include "text/result_text.h"

using namespace qr2d::engine;

namespace {

const QString kDataFileFilter = QStringLiteral(
    "Char sequence files(*.qrm, *.txt) (*.qrm *.txt *.QRM *.TXT);;Raw data files(*.qrd) (*.qrd *.QRD)");
// The first is the saved bitmap of old; PNG and SVG by their filter or name.
const QString kBmpFilter = QStringLiteral("Bmp files(*.bmp) (*.bmp *.BMP)");
const QString kPngFilter = QStringLiteral("PNG files (*.png *.PNG)");
const QString kSvgFilter = QStringLiteral("SVG files (*.svg *.SVG)");

// By the name's ending when it has one of ours, else by the filter chosen
// (and the name gets that ending).
SymbolFileKind SymbolFileKindFor(QString& path, const QString& filter) {
  for (const auto& [ending, kind] : {std::pair{".png", SymbolFileKind::Png}, std::pair{".svg", SymbolFileKind::Svg},
                                     std::pair{".bmp", SymbolFileKind::Bmp}}) {
    if (path.endsWith(QLatin1String(ending), Qt::CaseInsensitive)) return kind;
  }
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
  return file.open(QIODevice::WriteOnly) && file.write(bytes, size) == size && file.commit();
}

template <typename Bytes>
QByteArray ByteArrayOf(const Bytes& bytes) {
  return QByteArray(reinterpret_cast<const char*>(bytes.data()), static_cast<qsizetype>(bytes.size()));
}

// Micro QR and rMQR as the library draws them, in their quiet zone of two
// modules; nullopt when the picture cannot be made.
std::optional<QByteArray> LibraryPicture(const qr2d::Matrix& symbol, SymbolFileKind kind, int moduleSize) {
  const qr2d::PictureOptions options{.moduleSize = moduleSize, .margin = qr2d::kQuietZone};
  const auto bytesOf = [](const auto& made) -> std::optional<QByteArray> {
    if (!made) return std::nullopt;
    return ByteArrayOf(*made);
  };
  switch (kind) {
    case SymbolFileKind::Svg: return bytesOf(symbol.toSvg(options));
    case SymbolFileKind::Png: return bytesOf(symbol.toPng(options));
    default: return bytesOf(symbol.toBmp(options));
  }
}

// QR Code as the engine draws it, the saved bitmap of old among them.
std::optional<QByteArray> EnginePicture(std::span<const std::uint8_t> matrix, int side, SymbolFileKind kind, int moduleSize) {
  SymbolImageStatus made = SymbolImageStatus::Ok;
  QByteArray bytes;
  if (kind == SymbolFileKind::Svg) {
    std::string svg;
    made = BuildSymbolSvg(matrix, side, svg);
    bytes = QByteArray::fromStdString(svg);
  } else {
    std::vector<std::uint8_t> picture;
    made = kind == SymbolFileKind::Png ? BuildSymbolPng(matrix, side, moduleSize, picture)
                                       : BuildSymbolBitmap(matrix, side, moduleSize, picture);
    bytes = ByteArrayOf(picture);
  }
  if (made != SymbolImageStatus::Ok) return std::nullopt;
  return bytes;
}

// "Auto Parse": the library's encoder chooses the segments, as qr2d encode
// does; every other type is one segment of that mode, as saved symbols
// always were.
constexpr int kAutoParse = 129;
constexpr const char* kCodingNames[] = {"Auto Parse", "Byte", "Number", "Number and character", "Chinese", "FNC1", "ECI"};
// The record's coding type for each entry of the coding-type list; -1: none.
constexpr int kCodingTypes[] = {kAutoParse, 4, 1, 2, 13, -1, -1};
constexpr int kChineseIndex = 4;
constexpr int kByteIndex = 1;
constexpr int kBlockSizes = 10;
constexpr int kDefaultBlockSizeIndex = 3;
// Long enough to be a pause in typing, short enough to feel live.
constexpr int kRedrawDelayMs = 300;

constexpr const char* kTooLargeText = "Picture is larger than display zone, please select a small block size!";
const QString kNoSymbolText = QStringLiteral("Please generate a QR code first");
const QString kNoPictureText = QStringLiteral("The symbol picture could not be made");

QString TrimTrailingSpace(const QString& text) {
  qsizetype end = text.size();
  while (end > 0 && text.at(end - 1).isSpace()) --end;
  return text.left(end);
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

QString SymbologyName(qr2d::Symbology symbology) {
  switch (symbology) {
    case qr2d::Symbology::MicroQRCode: return QStringLiteral("Micro QR");
    case qr2d::Symbology::RMQRCode: return QStringLiteral("rMQR");
    default: return QStringLiteral("QR Code");
  }
}

QLabel* OneLineLabel(const QString& text, QWidget* buddy) {
  auto* label = new QLabel(text);
  label->setWordWrap(false);
  label->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
  label->setBuddy(buddy);
  return label;
}

}  // namespace

EncoderPane::EncoderPane(Codec& codec, EncodeParameters& parameters, QWidget* parent)
    : QWidget(parent),
      codec_(codec),
      parameters_(parameters),
      input_(new QPlainTextEdit),
      blockSize_(new QComboBox),
      encode_(new QPushButton(QStringLiteral("E&ncode"))),
      save_(new QPushButton(QStringLiteral("Sa&ve"))),
      coding_(new QComboBox),
      area_(new SymbolArea),
      matrix_(kQrMaxModules, 0) {
  input_->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
  input_->setTabChangesFocus(true);  // Tab moves on, as everywhere in the window
  input_->setObjectName(QStringLiteral("inputBox"));
  blockSize_->setObjectName(QStringLiteral("blockSizeCombo"));
  encode_->setObjectName(QStringLiteral("encodeButton"));
  save_->setObjectName(QStringLiteral("saveButton"));
  coding_->setObjectName(QStringLiteral("codingCombo"));
  for (int size = 1; size <= kBlockSizes; ++size) blockSize_->addItem(QString::number(size));
  for (const char* name : kCodingNames) coding_->addItem(QString::fromLatin1(name));
  for (QComboBox* combo : {blockSize_, coding_}) combo->setSizeAdjustPolicy(QComboBox::AdjustToContents);
  for (QPushButton* button : {encode_, save_}) button->setAutoDefault(false);
  offerCodingTypes();

  auto* inputLabel = new QLabel(QStringLiteral("Input Text Contents :"));
  inputLabel->setBuddy(input_);
  auto* blockRow = new QHBoxLayout;
  blockRow->addWidget(OneLineLabel(QStringLiteral("Block size"), blockSize_));
  blockRow->addWidget(blockSize_);
  blockRow->addStretch(1);
  blockRow->addWidget(encode_);
  blockRow->addWidget(save_);
  auto* codingRow = new QHBoxLayout;
  auto* codingLabel = OneLineLabel(QStringLiteral("Coding type"), coding_);
  codingLabel->setObjectName(QStringLiteral("codingLabel"));
  codingRow->addWidget(codingLabel);
  codingRow->addWidget(coding_, 1);
  auto* column = new QVBoxLayout(this);
  column->setContentsMargins(0, 0, 0, 0);
  column->addWidget(inputLabel);
  column->addWidget(input_, 2);
  column->addLayout(blockRow);
  column->addLayout(codingRow);
  column->addWidget(area_, 5);
  SetMinimumLines(input_, kBoxLines);
  area_->setMinimumHeight(120);

  info_.ecLevel = parameters_.level();
  info_.mask = kQrMaskAuto;
  restoreChoices(parameters_.level(), 0, kDefaultBlockSizeIndex);
  coding_->setCurrentIndex(kByteIndex);
  takeCodingType(kByteIndex);

  redrawTimer_.setSingleShot(true);
  redrawTimer_.setInterval(kRedrawDelayMs);
  connect(&redrawTimer_, &QTimer::timeout, this, &EncoderPane::redrawForText);
  connect(input_, &QPlainTextEdit::textChanged, this, &EncoderPane::inputEdited);
  connect(blockSize_, &QComboBox::activated, this, &EncoderPane::chooseBlockSize);
  connect(coding_, &QComboBox::activated, this, &EncoderPane::chooseCodingType);
  connect(encode_, &QPushButton::clicked, this, &EncoderPane::encode);
  connect(save_, &QPushButton::clicked, this, &EncoderPane::saveSymbol);
  connect(&parameters_, &EncodeParameters::sourceChosen, this, &EncoderPane::chooseSource);
  connect(&parameters_, &EncodeParameters::browseClicked, this, &EncoderPane::loadDataFile);
  connect(&parameters_, &EncodeParameters::levelChosen, this, &EncoderPane::chooseLevel);
  connect(&parameters_, &EncodeParameters::maskChosen, this, &EncoderPane::chooseMask);
  connect(&parameters_, &EncodeParameters::symbologyChosen, this, &EncoderPane::followSymbology);
  connect(&parameters_, &EncodeParameters::sizeChosen, this, &EncoderPane::reencode);
  connect(&parameters_, &EncodeParameters::shapeChosen, this, &EncoderPane::reencode);
}

int EncoderPane::blockSizeIndex() const { return blockSize_->currentIndex(); }

int EncoderPane::codingTypeIndex() const { return coding_->currentIndex(); }

void EncoderPane::restoreCodingType(int index) {
  if (index < 0 || index >= static_cast<int>(std::size(kCodingTypes)) || kCodingTypes[index] < 0) return;
  coding_->setCurrentIndex(index);
  takeCodingType(index);
}

int EncoderPane::moduleSize() const { return area_->moduleSize(); }

void EncoderPane::restoreChoices(int level, int maskIndex, int blockSizeIndex) {
  parameters_.setLevel(level);
  parameters_.setMaskIndex(maskIndex);
  blockSize_->setCurrentIndex(blockSizeIndex);
  info_.ecLevel = parameters_.level();
  info_.mask = maskIndex == 0 ? kQrMaskAuto : maskIndex - 1;
  area_->setModuleSize(blockSizeIndex + 1);
}

std::span<const std::uint8_t> EncoderPane::symbolModules() const {
  return {matrix_.data(), static_cast<std::size_t>(columns_) * static_cast<std::size_t>(rows_)};
}

QList<QWidget*> EncoderPane::tabOrder() const { return {input_, blockSize_, encode_, save_, coding_}; }

void EncoderPane::offerCodingTypes() {
  auto* model = qobject_cast<QStandardItemModel*>(coding_->model());
  if (model == nullptr) return;
  for (int i = 0; i < model->rowCount(); ++i) model->item(i)->setEnabled(kCodingTypes[i] >= 0);
}

// False, said in a box, for a coding type the encoder does not have; the
// one before stays.
bool EncoderPane::takeCodingType(int index) {
  const bool known = index >= 0 && index < static_cast<int>(std::size(kCodingTypes)) && kCodingTypes[index] >= 0;
  if (!known) {
    ShowMessageBox(this, QStringLiteral("No definition of Encoding type"));
    const auto* kept = std::find(std::begin(kCodingTypes), std::end(kCodingTypes), info_.codingType);
    coding_->setCurrentIndex(static_cast<int>(kept - std::begin(kCodingTypes)));
    return false;
  }
  info_.codingType = kCodingTypes[index];
  return true;
}

void EncoderPane::takeInputText() {
  if (parameters_.source() != EncodeParameters::Source::Text) return;
  QByteArray bytes = input_->toPlainText().toUtf8();
  inputRefused_.clear();
  if (info_.codingType == kCodingTypes[kChineseIndex] && !bytes.isEmpty()) {
    // The Chinese mode holds GB 2312 characters.
    const auto gb = ConvertCharset("UTF-8", "GB2312", bytes.toStdString());
    if (!gb) {
      inputRefused_ = QStringLiteral("The text cannot be expressed in GB 2312, nothing is encoded");
      data_.clear();
      return;
    }
    bytes = ByteArrayOf(*gb);
  }
  if (bytes.size() > kMaxDataBytes) {
    inputRefused_ = QStringLiteral("The input text is longer than %1 bytes, nothing is encoded").arg(kMaxDataBytes);
    data_.clear();
    return;
  }
  data_ = bytes;
}

void EncoderPane::reencode() {
  refusedText_.clear();  // other settings may take the text
  if (symbolReady_) encode();
}

bool EncoderPane::throughEngine() const {
  return parameters_.symbology() == qr2d::Symbology::QRCode && info_.codingType != kAutoParse &&
         parameters_.smallestSize();
}

qr2d::EncodeOptions EncoderPane::chosenOptions() const {
  qr2d::EncodeOptions options{.level = static_cast<qr2d::Level>(info_.ecLevel), .symbology = parameters_.symbology()};
  // The record's coding types are the mode indicators, as qr2d::Mode numbers them.
  if (info_.codingType != kAutoParse) options.mode = static_cast<qr2d::Mode>(info_.codingType);
  if (options.symbology == qr2d::Symbology::QRCode) {
    options.mask = info_.mask == kQrMaskAuto ? -1 : info_.mask;
    options.minVersion = std::max(1, parameters_.leastVersion());
  } else {
    options.version = parameters_.versionName();
    options.rmqrShape = parameters_.rmqrShape();
  }
  return options;
}

// Auto Parse takes the held bytes as text (UTF-8 typed or loaded, raw bytes
// of a data file); one mode takes them as stored (Chinese: GB 2312).
qr2d::Result<qr2d::Matrix> EncoderPane::encodeChosen() {
  const qr2d::EncodeOptions options = chosenOptions();
  const std::span<const std::uint8_t> data(reinterpret_cast<const std::uint8_t*>(data_.constData()),
                                           static_cast<std::size_t>(data_.size()));
  return codec_.encode(data, !options.mode.has_value(), options);
}

QrResult EncoderPane::encodeQrCode(int& size) {
  symbol_.reset();
  if (throughEngine()) {
    const std::span<const std::uint8_t> data(reinterpret_cast<const std::uint8_t*>(data_.constData()),
                                             static_cast<std::size_t>(data_.size()));
    return codec_.encodeSegment(info_, data, matrix_, size);
  }
  auto symbol = encodeChosen();
  if (!symbol) {
    if (symbol.error() == qr2d::Error::TooMuchData) return QR_ERR_CAPACITY;
    return symbol.error() == qr2d::Error::OutOfMemory ? QR_ERR_MEMORY : QR_ERR_UNDEFINED;
  }
  std::copy(symbol->modules().begin(), symbol->modules().end(), matrix_.begin());
  size = symbol->size();
  info_.version = symbol->version();
  info_.mask = symbol->mask();
  symbol_ = std::move(*symbol);
  return QR_OK;
}

// Said once, on the status bar and in the log, with the engine's code in the
// log only; too long a text is told what one symbol holds at this level.
void EncoderPane::refuse(QrResult result) {
  // Measured in UTF-8 where typed: the held bytes of Chinese are GB 2312.
  const QByteArray text = parameters_.source() == EncodeParameters::Source::Text ? input_->toPlainText().toUtf8() : data_;
  const std::span<const std::uint8_t> bytes(reinterpret_cast<const std::uint8_t*>(text.constData()),
                                            static_cast<std::size_t>(text.size()));
  const std::int32_t type = info_.codingType == kAutoParse ? 0 : info_.codingType;
  QString words = QString::fromUtf8(QrEncodeResultMessage(result));
  if (result == QR_ERR_CAPACITY) {
    words += QStringLiteral(": ") +
             QString::fromStdString(CapacityText(MeasuringCodingType(type, bytes), info_.ecLevel, bytes));
  } else if (result == QR_ERR_UNDEFINED && (type == 1 || type == 2 || type == 13)) {
    if (const auto misfit = FirstModeMisfit(type, bytes)) words = QString::fromStdString(ModeMisfitText(type, *misfit));
  }
  emit statusShown(words);
  emit logged(words + QStringLiteral(" (code %1)").arg(QString::fromStdString(QrResultCode(result))));
}

bool EncoderPane::encodeOtherSymbology() {
  auto symbol = encodeChosen();
  if (!symbol) {
    symbol_.reset();
    emit reported(QStringLiteral("No %1 symbol written: %2")
                      .arg(SymbologyName(parameters_.symbology()), QString::fromUtf8(symbol.message())));
    return false;
  }
  std::copy(symbol->modules().begin(), symbol->modules().end(), matrix_.begin());
  columns_ = symbol->width();
  rows_ = symbol->height();
  symbol_ = std::move(*symbol);
  return true;
}

void EncoderPane::encode() {
  redrawTimer_.stop();  // this encoding is the redraw
  // What the text box holds now, not what it held when it lost the focus.
  takeInputText();
  bool written = false;
  if (data_.isEmpty()) {
    emit logged(!inputRefused_.isEmpty() ? inputRefused_ : QStringLiteral("Please input data or load data file"));
  } else {
    if (parameters_.maskIndex() == 0) info_.mask = kQrMaskAuto;
    if (coding_->currentIndex() == 0) info_.codingType = kAutoParse;
    if (parameters_.symbology() != qr2d::Symbology::QRCode) {
      written = encodeOtherSymbology();
    } else {
      int size = 0;
      const QrResult result = encodeQrCode(size);
      if (result != QR_OK) {
        refuse(result);
      } else {
        columns_ = rows_ = size;
        written = true;
        if (parameters_.maskIndex() == 0)
          emit logged(QStringLiteral("Encoding:  Mask type is set to %1").arg(info_.mask));
      }
    }
  }
  symbolReady_ = written;
  refusedText_ = written || parameters_.source() != EncodeParameters::Source::Text ? QString() : input_->toPlainText();
  symbolScaled_ = false;  // said once per encoding, not at every repaint
  if (!written) {
    area_->clear();
    return;
  }
  encodedText_ = parameters_.source() == EncodeParameters::Source::Text ? input_->toPlainText() : QString();
  showHeldSymbol();
  if (symbol_ && symbol_->symbology() != qr2d::Symbology::QRCode) {
    emit logged(QStringLiteral("Encoding:  ") + SymbolDescription(*symbol_));
    emit statusShown(SymbolDescription(*symbol_));
  } else {
    const int version = (columns_ - 17) / 4;
    emit logged(QStringLiteral("Encoding:  Version %1").arg(version));
    emit logged(QStringLiteral("Encoding:  %1 x %1 modules").arg(columns_));
    emit statusShown(symbol_ ? SymbolDescription(*symbol_)
                             : QStringLiteral("QR Code version %1, level %2")
                                   .arg(version)
                                   .arg(QLatin1Char(qr2d::levelName(static_cast<qr2d::Level>(info_.ecLevel)))));
  }
  checkSymbolFits();
}

void EncoderPane::showHeldSymbol() {
  QImage modules(columns_, rows_, QImage::Format_RGB32);
  for (int i = 0; i < rows_; ++i) {
    auto* line = reinterpret_cast<QRgb*>(modules.scanLine(i));
    for (int j = 0; j < columns_; ++j) {
      const std::uint8_t module = matrix_[static_cast<std::size_t>(i) * columns_ + j];
      line[j] = module == 1 || module == 2 ? qRgb(0, 0, 0) : qRgb(255, 255, 255);
    }
  }
  // The standard's quiet zones: four modules for QR Code, two for Micro QR and rMQR.
  const bool qrCode = !symbol_ || symbol_->symbology() == qr2d::Symbology::QRCode;
  area_->showSymbol(modules, qrCode ? 4 : 2);
}

void EncoderPane::checkSymbolFits() {
  if (!area_->hasSymbol()) return;
  const bool fits = area_->symbolFits();
  if (!fits && !symbolScaled_) emit reported(QString::fromUtf8(kTooLargeText));
  symbolScaled_ = !fits;
}

bool EncoderPane::holdTypedSymbol() {
  // The symbol saved or copied is the one of the text box as it reads now.
  const QString typed = input_->toPlainText();
  const bool stale = typed != encodedText_ || (!symbolReady_ && !typed.isEmpty());
  // A text just refused is not refused a second time.
  const bool refused = !symbolReady_ && typed == refusedText_;
  if (parameters_.source() == EncodeParameters::Source::Text && stale && !refused) encode();
  if (!symbolReady_) emit logged(kNoSymbolText);
  return symbolReady_;
}

std::optional<QByteArray> EncoderPane::heldSymbolPicture(SymbolFileKind kind) const {
  return symbol_ && symbol_->symbology() != qr2d::Symbology::QRCode
             ? LibraryPicture(*symbol_, kind, area_->moduleSize())
             : EnginePicture(symbolModules(), columns_, kind, area_->moduleSize());
}

void EncoderPane::saveSymbol() {
  if (!holdTypedSymbol()) return;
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
  const std::optional<QByteArray> bytes = heldSymbolPicture(kind);
  if (!bytes) {
    ShowMessageBox(this, kNoPictureText);
    return;
  }
  if (!SaveWhole(path, bytes->constData(), bytes->size())) {
    ShowMessageBox(this, QStringLiteral("Can not write the file %1").arg(path));
    return;
  }
  emit statusShown(QStringLiteral("Saved %1").arg(path));
}

// The picture Save would write as PNG, so that what is pasted reads the same.
void EncoderPane::copySymbol() {
  if (!holdTypedSymbol()) return;
  const std::optional<QByteArray> bytes = heldSymbolPicture(SymbolFileKind::Png);
  const QImage picture = bytes ? QImage::fromData(*bytes, "PNG") : QImage();
  if (picture.isNull()) {
    emit reported(kNoPictureText);
    return;
  }
  QGuiApplication::clipboard()->setImage(picture);
  emit statusShown(QStringLiteral("Symbol copied as a picture"));
}

void EncoderPane::forgetData() {
  input_->clear();
  data_.clear();
  inputRefused_.clear();
  area_->clear();
}

void EncoderPane::chooseSource(EncodeParameters::Source source) {
  const bool fromText = source == EncodeParameters::Source::Text;
  // From the text box a new symbol is needed; a file leaves the last one to save.
  if (fromText) symbolReady_ = false;
  parameters_.setBrowseEnabled(!fromText);
  input_->setEnabled(fromText);
  forgetData();
  emit logCleared();
  emit logged(fromText ? QStringLiteral("Switch to input mode") : QStringLiteral("Switch to load mode"));
}

// A symbol that no longer holds the text is not left beside it; the new one
// is drawn once the typing pauses, so that a pause logs one encoding.
void EncoderPane::inputEdited() {
  if (parameters_.source() != EncodeParameters::Source::Text) return;
  const QString typed = input_->toPlainText();
  if (area_->hasSymbol() && typed != encodedText_) area_->clear();
  if (typed.isEmpty()) {
    redrawTimer_.stop();
  } else {
    redrawTimer_.start();
  }
}

void EncoderPane::redrawForText() {
  if (parameters_.source() != EncodeParameters::Source::Text) return;
  const QString typed = input_->toPlainText();
  // Back to the text drawn, or to one refused as the choices stand: nothing new to say.
  if (typed.isEmpty() || typed == refusedText_) return;
  if (symbolReady_ && typed == encodedText_) {
    if (!area_->hasSymbol()) showHeldSymbol();
    return;
  }
  encode();
}

void EncoderPane::loadDataFile() {
  const QString path = GetOpenFileName(this, kDataFileFilter, LastFolder());
  if (path.isEmpty()) return;
  QFile file(path);
  if (!file.open(QIODevice::ReadOnly)) {
    ShowMessageBox(this, QStringLiteral("Can not open the file %1").arg(path));
    return;
  }
  const qint64 length = file.size();
  if (length > kMaxDataBytes) {
    // Nothing is read: the previous input stays.
    ShowMessageBox(this, QStringLiteral("Too many bytes in the file"));
    return;
  }
  const QByteArray bytes = file.read(length);
  if (bytes.size() != length) {
    ShowMessageBox(this, QStringLiteral("Can not read the file %1").arg(path));
    return;
  }
  forgetData();
  data_ = bytes;
  const QString ending = TrimTrailingSpace(path).toLower().right(4);
  if (ending == QStringLiteral(".qrm") || ending == QStringLiteral(".txt")) {
    const qsizetype zero = bytes.indexOf('\0');
    input_->setPlainText(QString::fromUtf8(zero < 0 ? bytes : bytes.left(zero)));
  } else {
    emit logged(QStringLiteral("Raw byte data, can not be displayed"));
  }
}

// The held symbol follows the choices; the result and the log stay.
void EncoderPane::chooseLevel(int level) {
  info_.ecLevel = level;
  reencode();
}

void EncoderPane::chooseMask(int index) {
  info_.mask = index == 0 ? kQrMaskAuto : index - 1;
  reencode();
}

void EncoderPane::chooseCodingType(int index) {
  if (takeCodingType(index)) reencode();
}

void EncoderPane::chooseBlockSize() {
  area_->setModuleSize(blockSize_->currentIndex() + 1);
  checkSymbolFits();
}

void EncoderPane::followSymbology() {
  info_.ecLevel = parameters_.level();
  reencode();
}
