// SPDX-License-Identifier: Apache-2.0
#include "app/main_window.h"

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QCloseEvent>
#include <QComboBox>
#include <QFile>
#include <QFileSystemWatcher>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QListWidget>
#include <QMenuBar>
#include <QMimeData>
#include <QPlainTextEdit>
#include <QScreen>
#include <QStatusBar>
#include <QTemporaryFile>
#include <algorithm>
#include <cstdio>

#include "app/about_dialog.h"
#include "app/app_settings.h"
#include "app/app_title.h"
#include "app/box_height.h"
#include "app/camera_source.h"
#include "app/camera_view.h"
#include "app/encode_parameters.h"
#include "app/encoder_pane.h"
#include "app/history_pane.h"
#include "app/icon_button.h"
#include "app/message_box.h"
#include "app/message_log.h"
#include "app/picture_drop.h"
#include "app/resources.h"
#include "app/result_pane.h"
#include "app/temp_folder.h"
#include "app/window_look.h"
#include "app/window_placement.h"
#include "capture/camera_list.h"
#include "capture/capture_messages.h"
#include "capture/video_capture.h"

namespace {

// The window's type size, as it has always been.
constexpr int kPointSize = 9;
// The right column keeps this many average characters of width whatever the
// window's size, so the symbol area keeps its room.
constexpr int kRightColumnChars = 50;
// The log shows its lines unbroken at least this many average characters wide.
constexpr int kLogChars = 44;
// The window's first size, where the screen has room for it.
constexpr QSize kStartSize(1000, 700);
constexpr const char* kCaptureSizes[] = {"160 x 120", "176 x 144", "320 x 240", "352 x 288", "640 x 480"};
constexpr int kDefaultCaptureSize = 4;

IconButton* CameraButton(const char* name, const QString& text, const QString& tooltip) {
  auto* button = new IconButton(text, ButtonIcon(QLatin1String(name)), ButtonIcon(QLatin1String(name) + QStringLiteral("-hover")));
  button->setObjectName(QLatin1String(name) + QStringLiteral("Button"));
  button->setToolTip(tooltip);
  return button;
}

}  // namespace

MainWindow::MainWindow(const BarcodeOptions& options, std::unique_ptr<Codec> codec, QWidget* parent)
    : QMainWindow(parent),
      options_(options),
      codec_(std::move(codec)),
      captureSize_(new QComboBox),
      cameraList_(new QComboBox),
      start_(CameraButton("start", QStringLiteral("&Start"), QStringLiteral("Start capture"))),
      stop_(CameraButton("stop", QStringLiteral("S&top"), QStringLiteral("Stop capture"))),
      read_(CameraButton("read", QStringLiteral("&Read"), QStringLiteral("QR Code recognize"))),
      pause_(CameraButton("pause", QStringLiteral("&Pause"), QStringLiteral("Hold the camera's picture"))),
      exit_(CameraButton("exit", QStringLiteral("E&xit"), QStringLiteral("Exit the program"))),
      about_(CameraButton("about", QStringLiteral("&About"), QStringLiteral("About QR project and brenlix"))),
      cameraView_(new CameraView),
      resultPane_(new ResultPane),
      parameters_(new EncodeParameters),
      encoderPane_(new EncoderPane(*codec_, *parameters_)),
      log_(new MessageLog),
      reader_(std::make_unique<ContinuousReader>(*codec_)) {
  QFont font = QApplication::font();
  font.setPointSize(kPointSize);
  setFont(font);
  setWindowTitle(QString::fromUtf8(kAppTitle));
  setWindowIcon(AppIcon());

  captureSize_->setObjectName(QStringLiteral("captureSizeCombo"));
  for (const char* size : kCaptureSizes) captureSize_->addItem(QString::fromLatin1(size));
  captureSize_->setCurrentIndex(kDefaultCaptureSize);
  cameraList_->setObjectName(QStringLiteral("cameraCombo"));
  cameraList_->setToolTip(QStringLiteral("Camera"));
  fillCameraList();
  // Cameras plugged in or out while the window is up.
  if (const QString folder = CurrentCameraSource().deviceFolder; !folder.isEmpty()) devices_.addPath(folder);
  connect(&devices_, &QFileSystemWatcher::directoryChanged, this, &MainWindow::fillCameraList);

  createActions();
  arrangeWindow();
  applyLook();
  qApp->installEventFilter(this);
  restoreSettings();

  connect(start_, &QPushButton::clicked, this, &MainWindow::startCapture);
  connect(stop_, &QPushButton::clicked, this, &MainWindow::stopCapture);
  connect(pause_, &QPushButton::clicked, this, &MainWindow::grabStill);
  connect(read_, &QPushButton::clicked, this, &MainWindow::recognize);
  connect(exit_, &QPushButton::clicked, this, &MainWindow::close);
  connect(about_, &QPushButton::clicked, this, &MainWindow::showAbout);
  connect(cameraList_, &QComboBox::activated, this, &MainWindow::chooseCamera);
  connect(&recognitionTimer_, &QTimer::timeout, this, &MainWindow::readFrame);
  connect(reader_.get(), &ContinuousReader::frameRead, this, &MainWindow::takeReading);
  connect(resultPane_, &ResultPane::copyRequested, this, &MainWindow::copyResult);
  connect(resultPane_, &ResultPane::reported, this, &MainWindow::report);
  connect(encoderPane_, &EncoderPane::logged, log_, &MessageLog::addLine);
  connect(encoderPane_, &EncoderPane::logCleared, log_, &MessageLog::clearLines);
  connect(encoderPane_, &EncoderPane::statusShown, statusBar(), [this](const QString& text) { statusBar()->showMessage(text); });
  connect(encoderPane_, &EncoderPane::reported, this, &MainWindow::report);
  // Queued: the drag is over before the picture is read and any box opens.
  connect(new PictureDrop(this), &PictureDrop::dropped, this, &MainWindow::dropPicture, Qt::QueuedConnection);

  resultPane_->historyPane().load();
  cameraView_->showNothing();
  stop_->setEnabled(false);
  pause_->setEnabled(false);
  // A picture named on the command line is shown instead of the camera; with
  // no camera the picture pane says so (a one-shot run tries and is told why).
  if (options_.picturePath.empty() && (haveCamera() || options_.oneShot)) startFirstCamera();
  applyCommandLine();
}

MainWindow::~MainWindow() { shutDown(); }

void MainWindow::createActions() {
  const auto action = [this](const char* name, const QString& text, const QKeySequence& key, auto slot) {
    auto* made = new QAction(text, this);
    made->setObjectName(QLatin1String(name));
    made->setShortcut(key);
    made->setShortcutContext(Qt::WindowShortcut);
    addAction(made);
    connect(made, &QAction::triggered, this, slot);
    return made;
  };
  openAction_ = action("openAction", QStringLiteral("&Open picture..."), QKeySequence(Qt::CTRL | Qt::Key_O), &MainWindow::openPicture);
  pasteAction_ = action("pasteAction", QStringLiteral("&Paste picture"), QKeySequence(Qt::CTRL | Qt::Key_V), &MainWindow::pastePicture);
  saveAction_ = action("saveAction", QStringLiteral("&Save symbol as..."), QKeySequence(Qt::CTRL | Qt::Key_S), [this] { encoderPane_->saveSymbol(); });
  quitAction_ = action("quitAction", QStringLiteral("&Quit"), QKeySequence(Qt::CTRL | Qt::Key_Q), &MainWindow::close);
  copyAction_ = action("copyAction", QStringLiteral("&Copy result"), QKeySequence(Qt::CTRL | Qt::Key_C), &MainWindow::copyResult);
  auto* copySymbol = action("copySymbolAction", QStringLiteral("Copy s&ymbol as picture"),
                            QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_C), [this] { encoderPane_->copySymbol(); });
  aboutAction_ = action("aboutAction", QStringLiteral("&About Talmora BarCode 2D"), QKeySequence(), &MainWindow::showAbout);

  QMenu* file = menuBar()->addMenu(QStringLiteral("&File"));
  file->addAction(openAction_);
  file->addAction(pasteAction_);
  file->addAction(saveAction_);
  file->addSeparator();
  file->addAction(quitAction_);
  QMenu* edit = menuBar()->addMenu(QStringLiteral("&Edit"));
  edit->addAction(copyAction_);
  edit->addAction(copySymbol);
  edit->addAction(pasteAction_);
  QMenu* help = menuBar()->addMenu(QStringLiteral("&Help"));
  help->addAction(aboutAction_);
  resultPane_->history()->addAction(copyAction_);
}

QLayout* MainWindow::createCameraRow() {
  // The lists are as wide as their longest entry.
  captureSize_->setSizeAdjustPolicy(QComboBox::AdjustToContents);
  cameraList_->setSizeAdjustPolicy(QComboBox::AdjustToContents);
  cameraList_->setMinimumContentsLength(16);
  auto* row = new QHBoxLayout;
  row->addWidget(captureSize_);
  row->addWidget(cameraList_);
  for (IconButton* button : {start_, stop_, pause_, read_, exit_}) row->addWidget(button);
  row->addStretch(1);
  row->addWidget(about_);
  return row;
}

// The picture on the left, the encoder's choices and the log below it, the
// result and the encoder in a column of fixed width on the right.
void MainWindow::arrangeWindow() {
  auto* right = new QWidget;
  auto* column = new QVBoxLayout(right);
  column->setContentsMargins(0, 0, 0, 0);
  column->addWidget(resultPane_, 3);
  column->addWidget(encoderPane_, 7);
  // Never narrower than its labels and buttons need: a font whose average
  // character is narrow (a CJK one) would otherwise cut them.
  right->setFixedWidth(std::max(fontMetrics().averageCharWidth() * kRightColumnChars, right->minimumSizeHint().width()));

  auto* bottom = new QHBoxLayout;
  bottom->addWidget(parameters_);
  bottom->addWidget(log_, 1);
  SetMinimumLines(log_, kBoxLines + 2);
  log_->setMinimumWidth(fontMetrics().averageCharWidth() * kLogChars);

  auto* central = new QWidget;
  auto* grid = new QGridLayout(central);
  grid->addLayout(createCameraRow(), 0, 0, 1, 2);
  grid->addWidget(cameraView_, 1, 0);
  grid->addLayout(bottom, 2, 0);
  grid->addWidget(right, 1, 1, 2, 1);
  grid->setRowStretch(1, 1);
  grid->setColumnStretch(0, 1);
  setCentralWidget(central);
  statusBar()->setSizeGripEnabled(true);

  // Tab order: the camera row, then the right column, then the choices below the picture.
  QList<QWidget*> order;
  order << captureSize_ << cameraList_ << start_ << stop_ << pause_ << read_ << exit_ << about_ << resultPane_->tabOrder()
        << encoderPane_->tabOrder() << parameters_->tabOrder() << log_;
  for (qsizetype i = 1; i < order.size(); ++i) QWidget::setTabOrder(order[i - 1], order[i]);

  // Roomy, but never beyond the screen: a window taller than the screen has
  // its bottom controls cut off.
  QSize first = sizeHint().expandedTo(kStartSize);
  if (const QScreen* on = screen()) first = first.boundedTo(on->availableGeometry().size() * 0.9);
  resize(first.expandedTo(minimumSizeHint()));
}

void MainWindow::applyLook() {
  setPalette(WindowPalette(QApplication::palette()));
  for (QPlainTextEdit* box : findChildren<QPlainTextEdit*>()) box->setPalette(TextBoxPalette(box->palette(), palette(), box->isReadOnly()));
}

// Qt tells a window of the desktop's new colours through the application.
bool MainWindow::eventFilter(QObject* watched, QEvent* event) {
  if (watched == qApp && event->type() == QEvent::ApplicationPaletteChange) applyLook();
  return QMainWindow::eventFilter(watched, event);
}

// Placed once its frame is known, unless it went back where it was left.
void MainWindow::showEvent(QShowEvent* event) {
  QMainWindow::showEvent(event);
  if (placed_) return;
  placed_ = true;
  if (const QScreen* on = screen()) PlaceWithin(*this, on->availableGeometry());
}

void MainWindow::changeEvent(QEvent* event) {
  QMainWindow::changeEvent(event);
  if (event->type() == QEvent::ThemeChange) applyLook();
}

void MainWindow::restoreSettings() {
  const auto settings = OpenSettings();
  if (!settings) return;
  // A stored place that no screen holds (another machine's, or an edited
  // file) gives the default size, placed when shown.
  const QByteArray geometry = settings->value(QLatin1String(settings_key::kGeometry)).toByteArray();
  const QSize defaultSize = size();
  if (!geometry.isEmpty()) {
    placed_ = restoreGeometry(geometry) && FitsTheScreens(*this);
    if (!placed_) resize(defaultSize);
  }
  encoderPane_->restoreChoices(StoredIndex(*settings, settings_key::kLevel, 4, parameters_->level()),
                               StoredIndex(*settings, settings_key::kMask, 9, parameters_->maskIndex()),
                               StoredIndex(*settings, settings_key::kBlockSize, 10, encoderPane_->blockSizeIndex()));
  encoderPane_->restoreCodingType(StoredIndex(*settings, settings_key::kCodingType, encoderPane_->codingBox()->count(),
                                              encoderPane_->codingTypeIndex()));
}

void MainWindow::saveSettings() const {
  const auto settings = OpenSettings();
  if (!settings) return;
  settings->setValue(QLatin1String(settings_key::kGeometry), saveGeometry());
  settings->setValue(QLatin1String(settings_key::kLevel), parameters_->level());
  settings->setValue(QLatin1String(settings_key::kMask), parameters_->maskIndex());
  settings->setValue(QLatin1String(settings_key::kBlockSize), encoderPane_->blockSizeIndex());
  settings->setValue(QLatin1String(settings_key::kCodingType), encoderPane_->codingTypeIndex());
  // A camera chosen here is remembered, not one the command line gave.
  if (cameraList_->currentIndex() >= 0 && !givenOnCommandLine(chosenCamera()))
    settings->setValue(QLatin1String(settings_key::kCamera), cameraList_->currentData());
}

void MainWindow::closeEvent(QCloseEvent* event) {
  shutDown();
  QMainWindow::closeEvent(event);
}

void MainWindow::shutDown() {
  if (shutDown_) return;
  shutDown_ = true;
  saveSettings();
  stopCapture();
  picture_.reset();
}

void MainWindow::showAbout() {
  AboutDialog about(this);
  about.exec();
}

void MainWindow::report(const QString& text) {
  statusBar()->showMessage(text);
  log_->addLine(text);
}

void MainWindow::showMessage(const QString& text) {
  if (options_.oneShot) {
    // A one-shot run is unattended: it must not wait on a box.
    const QByteArray line = text.toLocal8Bit();
    std::fprintf(stderr, "barcode2d:%s%s\n", line.startsWith(' ') ? "" : " ", line.constData());
    return;
  }
  ShowMessageBox(this, text);
}

// What the user chose in a text box or the history, else the whole result.
void MainWindow::copyResult() {
  if (auto* box = qobject_cast<QPlainTextEdit*>(focusWidget()); box != nullptr && box->textCursor().hasSelection()) {
    box->copy();
    return;
  }
  const QString text = resultPane_->textToCopy();
  if (text.isEmpty()) {
    statusBar()->showMessage(QStringLiteral("Nothing to copy yet"));
    return;
  }
  QGuiApplication::clipboard()->setText(text);
  statusBar()->showMessage(QStringLiteral("Copied"));
}

// A picture on the clipboard goes the road of a file: through a private
// temporary BMP file, which the still road reads.
void MainWindow::pastePicture() {
  const QMimeData* data = QGuiApplication::clipboard()->mimeData();
  const QString file = PictureDrop::droppedFile(data);
  if (!file.isEmpty()) {
    dropPicture(file);
    return;
  }
  const QImage image = data != nullptr && data->hasImage() ? qvariant_cast<QImage>(data->imageData()) : QImage();
  if (image.isNull()) {
    report(QStringLiteral("The clipboard holds no picture"));
    return;
  }
  QTemporaryFile pasted(TempFolder() + QStringLiteral("/barcode2d-paste-XXXXXX.bmp"));
  if (!pasted.open() || !image.convertToFormat(QImage::Format_RGB888).save(&pasted, "BMP") || !pasted.flush()) {
    showMessage(QString::fromUtf8(kCaptureTempFileFailedText));
    return;
  }
  if (loadPictureFile(pasted.fileName())) decodeStill();
}

std::string MainWindow::chosenCamera() const {
  if (cameraList_->currentIndex() < 0) return options_.cameraDevices.empty() ? std::string() : options_.cameraDevices.front();
  return QFile::encodeName(cameraList_->currentData().toString()).toStdString();
}

void MainWindow::selectCamera(const std::string& device) {
  const int index = cameraList_->findData(QFile::decodeName(QByteArray::fromStdString(device)));
  if (index >= 0) cameraList_->setCurrentIndex(index);
}

bool MainWindow::givenOnCommandLine(const std::string& device) const {
  return std::find(options_.cameraDevices.begin(), options_.cameraDevices.end(), device) != options_.cameraDevices.end();
}

// The command line's first camera, then the one chosen last time, then the
// first the system has; listed again, the one chosen stays chosen.
void MainWindow::fillCameraList() {
  const QVariant chosen = cameraList_->currentData();
  cameraList_->clear();
  // The command line's cameras, and the camera of last time, are offered even while they are away.
  std::vector<std::string> wanted = options_.cameraDevices;
  if (wanted.empty()) {
    const auto settings = OpenSettings();
    const QString stored = settings ? settings->value(QLatin1String(settings_key::kCamera)).toString() : QString();
    if (!stored.isEmpty()) wanted.push_back(QFile::encodeName(stored).toStdString());
  }
  std::vector<CameraEntry> cameras = CurrentCameraSource().list();
  for (const std::string& device : wanted) cameras = ListCameras(std::move(cameras), device);
  for (const CameraEntry& camera : cameras) {
    cameraList_->addItem(QString::fromStdString(camera.label), QFile::decodeName(QByteArray::fromStdString(camera.device)));
  }
  int index = chosen.isValid() ? cameraList_->findData(chosen) : -1;
  if (index < 0 && !wanted.empty()) index = cameraList_->findData(QFile::decodeName(QByteArray::fromStdString(wanted.front())));
  cameraList_->setCurrentIndex(index >= 0 ? index : (cameraList_->count() > 0 ? 0 : -1));
  cameraList_->setPlaceholderText(QStringLiteral("No camera found"));
  cameraView_->setCameraPresent(haveCamera());
  // Running, they are off whatever the list says.
  if (state_ != State::Preview) {
    start_->setEnabled(haveCamera());
    read_->setEnabled(haveCamera());
  }
}

// Another camera: the running one stops, the chosen one starts in its place.
void MainWindow::chooseCamera() {
  const bool wasOn = capture_ && capture_->IsRunning();
  if (capture_) stopCapture();
  capture_.reset();
  if (wasOn || state_ == State::Idle) startCapture();
}
