// The main dialog: construction, controls and layout, data exchange, the
// message map, painting, colours, shut-down, the About box and the helpers
// that both the decode and the encode side use.
#include "app/barcode_dlg.h"

#include <QAbstractButton>
#include <QFile>
#include <QApplication>
#include <QKeyEvent>
#include <QMenu>
#include <QPainter>
#include <QPlainTextEdit>
#include <QStackedLayout>
#include <QStatusBar>
#include <QTemporaryFile>
#include <QTimer>
#include <cstdio>

#include "app/about_dlg.h"
#include "app/app_title.h"
#include "app/barcode_dlg_drop.h"
#include "app/data_exchange.h"
#include "app/dialog_builder.h"
#include "app/dialog_units.h"
#include "app/focus_notifier.h"
#include "app/message_box.h"
#include "app/resources.h"
#include "app/symbol_area.h"
#include "capture/video_capture.h"  // the dialog owns the camera
#include "image/picture_file.h"
#include "res/resource.h"

using namespace qr2d::engine;

namespace {

constexpr COLORREF kBackground = 0xDDDDDD;
constexpr COLORREF kHoverText = 0x8D0000;  // dark blue

struct ButtonLook {
  CIconButton CBarcodeDlg::*button;
  int hoverIcon;
  int idleIcon;
  const char* tooltip;
};

constexpr ButtonLook kButtonLooks[] = {
    {&CBarcodeDlg::m_btnStart, IDI_START_HOVER, IDI_START, "Start capture"},
    {&CBarcodeDlg::m_btnStop, IDI_STOP_HOVER, IDI_STOP, "Stop capture"},
    {&CBarcodeDlg::m_btnExit, IDI_EXIT_HOVER, IDI_EXIT, "Exit the program"},
    {&CBarcodeDlg::m_btnRead, IDI_READ_HOVER, IDI_READ, "QR Code recognize"},
    {&CBarcodeDlg::m_btnAbout, IDI_ABOUT_HOVER, IDI_ABOUT, "About QR project and brenlix"},
};

constexpr const char* kCaptureSizes[] = {"160 x 120", "176 x 144", "320 x 240", "352 x 288", "640 x 480"};

}  // namespace

CBarcodeDlg::CBarcodeDlg(const BarcodeOptions& options, QWidget* pParent) : QDialog(pParent), m_options(options) {
  m_hIcon = LoadIconResource(IDR_MAINFRAME);
  m_pSysMenu = new QMenu(this);
  OnInitDialog();
}

QWidget* CBarcodeDlg::GetDlgItem(int nID) const {
  const auto it = m_items.find(nID);
  return it == m_items.end() ? nullptr : it->second;
}

bool CBarcodeDlg::UpdateData(bool bSaveAndValidate) {
  CDataExchange dx{bSaveAndValidate, [this](int id) { return GetDlgItem(id); }};
  DoDataExchange(dx);
  return true;
}

// The controls bound to members (3, 1023, 2, 1010, 1009, 1005, 1001, 1000,
// 1008) are bound when the window is built; the rest exchange values here.
void CBarcodeDlg::DoDataExchange(CDataExchange& dx) {
  DDX_Text(dx, IDC_SOURCE, m_strSource);
  DDX_Text(dx, IDC_RESULT, m_strResult);
  DDX_Text(dx, IDC_FINDER_ERRORS, m_strFinderErrors);
  DDX_Text(dx, IDC_TIMING_ERRORS, m_strTimingErrors);
  DDX_Text(dx, IDC_ALIGN_ERRORS, m_strAlignErrors);
  DDX_Text(dx, IDC_TOTAL, m_strTotal);
  DDX_Text(dx, IDC_RATE, m_strRate);
  DDX_CBIndex(dx, IDC_MASK, m_nMaskType);
  DDX_CBIndex(dx, IDC_CODING, m_nCodingType);
  DDX_CBIndex(dx, IDC_BLOCK_SIZE, m_nBlockSizeIndex);
  DDX_Text(dx, IDC_INPUT, m_strInput);
  DDX_Text(dx, IDC_LOG, m_strLog);
  DDX_Radio(dx, {IDC_LEVEL_L, IDC_LEVEL_M, IDC_LEVEL_Q, IDC_LEVEL_H}, m_nLevelIndex);
  DDX_Radio(dx, {IDC_FROM_TEXT, IDC_FROM_FILE}, m_nInputSource);
  DDX_Check(dx, IDC_STRUCT_LINK, m_bStructLink);
}

// Every notification to its handler, in one place.
void CBarcodeDlg::MessageMap() {
  const auto clicked = [this](int id, auto handler) {
    auto* button = qobject_cast<QAbstractButton*>(GetDlgItem(id));
    if (button != nullptr) connect(button, &QAbstractButton::clicked, this, handler);
  };
  const auto selected = [this](int id, auto handler) {
    auto* combo = qobject_cast<QComboBox*>(GetDlgItem(id));
    if (combo != nullptr) connect(combo, &QComboBox::activated, this, handler);
  };
  // System menu: the window's context menu carries its About entry.
  setContextMenuPolicy(Qt::CustomContextMenu);
  connect(this, &QWidget::customContextMenuRequested, this, [this](const QPoint& at) {
    if (!m_pSysMenu->isEmpty()) m_pSysMenu->popup(mapToGlobal(at));
  });
  connect(m_pSysMenu, &QMenu::triggered, this, [this](QAction* action) { OnSysCommand(action->data().toInt(), 0); });
  // Painting: paintEvent calls OnPaint. The dragged icon is the window icon.
  // Colours: OnCtlColor answers for each control once the brush exists.
  connect(this, &QDialog::finished, this, &CBarcodeDlg::OnDestroy);
  connect(&m_timer, &QTimer::timeout, this, [this] { OnTimer(0); });
  clicked(IDC_START, [this] { OnStartCapture(); });
  clicked(IDC_STOP, [this] { OnStopCapture(); });
  clicked(IDC_PAUSE, [this] { OnGrabStill(); });
  clicked(IDC_READ, [this] { OnRecognize(); });
  clicked(IDC_DECODE, [this] { OnDecodeStill(); });
  clicked(IDC_LOAD, [this] { OnLoadImage(); });
  clicked(IDC_ENCODE, [this] { OnEncode(); });
  clicked(IDC_SAVE, [this] { OnSaveSymbol(); });
  clicked(IDC_FROM_TEXT, [this] { OnInputFromText(); });
  clicked(IDC_FROM_FILE, [this] { OnInputFromFile(); });
  clicked(IDC_BROWSE, [this] { OnLoadDataFile(); });
  m_pInputFocus = new CFocusNotifier(GetDlgItem(IDC_INPUT));
  connect(m_pInputFocus, &CFocusNotifier::focusOut, this, &CBarcodeDlg::OnInputKillFocus);
  if (auto* input = qobject_cast<QPlainTextEdit*>(GetDlgItem(IDC_INPUT))) {
    connect(input, &QPlainTextEdit::textChanged, this, &CBarcodeDlg::OnInputEdited);
  }
  // Queued: the drag is over before the picture is read and any box opens.
  m_pPictureDrop = new CPictureDrop(this);
  connect(m_pPictureDrop, &CPictureDrop::dropped, this, &CBarcodeDlg::OnDropPicture, Qt::QueuedConnection);
  selected(IDC_BLOCK_SIZE, [this] { OnBlockSizeChange(); });
  selected(IDC_MASK, [this] { OnMaskChange(); });
  selected(IDC_CODING, [this] { OnCodingTypeChange(); });
  clicked(IDC_LEVEL_L, [this] { OnLevelChange(0); });
  clicked(IDC_LEVEL_M, [this] { OnLevelChange(1); });
  clicked(IDC_LEVEL_Q, [this] { OnLevelChange(2); });
  clicked(IDC_LEVEL_H, [this] { OnLevelChange(3); });
  clicked(IDC_STRUCT_LINK, [this] { OnStructLink(); });  // command 4 has no control
  clicked(IDC_ABOUT, [this] { OnAbout(); });
  clicked(IDCANCEL, [this] { reject(); });
  // What the window adds.
  connect(&m_actOpen, &QAction::triggered, this, &CBarcodeDlg::OnOpenPicture);
  connect(&m_actPaste, &QAction::triggered, this, &CBarcodeDlg::OnPastePicture);
  connect(&m_actSave, &QAction::triggered, this, &CBarcodeDlg::OnSaveSymbol);
  connect(&m_actCopy, &QAction::triggered, this, &CBarcodeDlg::OnCopyResult);
  connect(&m_actQuit, &QAction::triggered, this, &CBarcodeDlg::reject);
  connect(&m_actAbout, &QAction::triggered, this, &CBarcodeDlg::OnAbout);
  connect(&m_btnCopy, &QPushButton::clicked, this, &CBarcodeDlg::OnCopyResult);
  connect(&m_btnOpenLink, &QPushButton::clicked, this, &CBarcodeDlg::OnOpenLink);
  connect(&m_cboCamera, &QComboBox::activated, this, &CBarcodeDlg::OnCameraChange);
  connect(&m_cboSymbology, &QComboBox::activated, this, &CBarcodeDlg::OnSymbologyChange);
  connect(&m_cboSymbolSize, &QComboBox::activated, this, &CBarcodeDlg::OnSymbolSizeChange);
  connect(&m_cboRmqrShape, &QComboBox::activated, this, [this] { Reencode(); });
  m_lstHistory.setContextMenuPolicy(Qt::ActionsContextMenu);
  m_lstHistory.addAction(&m_actCopy);
}

bool CBarcodeDlg::OnInitDialog() {
  // The controls of the window, arranged by layouts; the platform's font
  // at the window's point size.
  QFont font = QApplication::font();
  font.setPointSize(kMainDialogTemplate.pointSize);
  setFont(font);
  setWindowFlags(Qt::Window);  // resizable, with the status bar's size grip
  m_pSymbolArea = new CSymbolArea(this);
  const BoundControls bound = {
      {IDC_ABOUT, &m_btnAbout},        {IDC_READ, &m_btnRead},       {IDCANCEL, &m_btnExit},
      {IDC_STOP, &m_btnStop},          {IDC_START, &m_btnStart},     {IDC_CAPTURE_SIZE, &m_cboCaptureSize},
      {IDC_STILL, &m_stcStill},        {IDC_PREVIEW, &m_stcPreview}, {IDC_PICTURE_GROUP, &m_grpPicture},
      {IDC_SYMBOL_AREA, m_pSymbolArea},
  };
  m_items = BuildDialogControls(*this, kMainDialogTemplate, GetDialogBaseUnits(font), bound);
  m_items[IDC_CAMERA] = &m_cboCamera;
  m_items[IDC_COPY] = &m_btnCopy;
  m_items[IDC_OPEN_LINK] = &m_btnOpenLink;
  m_items[IDC_HISTORY] = &m_lstHistory;
  m_items[IDC_SYMBOLOGY] = &m_cboSymbology;
  m_items[IDC_SYMBOL_SIZE] = &m_cboSymbolSize;
  m_items[IDC_RMQR_SHAPE] = &m_cboRmqrShape;
  for (CIconButton* button : {&m_btnAbout, &m_btnRead, &m_btnExit, &m_btnStop, &m_btnStart}) {
    button->PreSubclassWindow();
  }
  CreateActions();
  ArrangeControls();
  MessageMap();
  UpdateData(false);

  // The About entry of the system menu.
  const QString about = QString::fromUtf8(kStringAboutBox);
  if (!about.isEmpty()) m_pSysMenu->addAction(about)->setData(IDM_ABOUTBOX);

  setWindowIcon(m_hIcon);

  for (const char* size : kCaptureSizes) m_cboCaptureSize.addItem(QString::fromUtf8(size));
  m_cboCaptureSize.setCurrentIndex(4);
  FillCameraList();

  ShowPicturePage(m_pNoPicture);
  m_nState = StateIdle;
  EnableItem(IDC_START, true);
  EnableItem(IDC_STOP, false);

  // No still yet; the still road makes its temporary file when it needs one.
  m_strImagePath.clear();

  m_nFinderFailures = m_nPatternFailures = m_nDecoded = 0;
  m_data.fill(0);
  m_bSymbolReady = m_bSymbolShown = 0;
  m_nDataLength = 0;

  m_nCodingType = 1;
  m_nLevelIndex = 1;
  m_nInputSource = 0;
  m_nMaskType = 0;
  m_nBlockSizeIndex = 3;
  m_strInput.clear();
  RestoreSettings();

  EnableItem(IDC_BROWSE, false);
  EnableItem(IDC_INPUT, true);

  // The encoder record.
  OfferCodingTypes();
  MapCodingType();
  OfferSymbologyChoices();
  m_encodeInfo.ecLevel = m_nLevelIndex;
  m_encodeInfo.reserved = 0;
  m_nModuleSize = m_nBlockSizeIndex + 1;
  m_encodeInfo.mask = m_nMaskType == 0 ? 8 : m_nMaskType - 1;

  UpdateData(false);
  SetupButtons();
  ApplyControlColors();
  setWindowTitle(QString::fromUtf8(kAppTitle));

  // A picture named on the command line is shown instead of the camera.
  if (m_options.picturePath.empty()) OnStartCapture();
  ApplyCommandLineOptions();
  return true;
}

void CBarcodeDlg::SetupButtons() {
  m_brBackground = QBrush(ColorFromRef(kBackground));
  for (const ButtonLook& look : kButtonLooks) {
    CIconButton& button = this->*look.button;
    button.SetIcons(look.hoverIcon, look.idleIcon);
    button.SetBorderDrawn(false);
    button.SetHoverCursor(IDC_HAND_CURSOR);
    button.SetStateColor(CIconButton::BTNST_COLOR_BK_OUT, kBackground);
    button.SetStateColor(CIconButton::BTNST_COLOR_BK_IN, kBackground);
    button.SetStateColor(CIconButton::BTNST_COLOR_FG_IN, kHoverText);
    button.SetStateColor(CIconButton::BTNST_COLOR_BK_FOCUS, kBackground);
    button.SetTooltip(QString::fromUtf8(look.tooltip));
  }
}

// What the dialog answers for each control's colour query, applied to the
// control's palette: the grey for the dialog, static texts, buttons that are
// not push buttons and read-only or disabled edits.
void CBarcodeDlg::ApplyControlColors() {
  QPalette own = palette();
  own.setBrush(QPalette::Window, OnCtlColor(this, CTLCOLOR_DLG));
  setPalette(own);
  setAutoFillBackground(true);
  const QBrush statics = OnCtlColor(this, CTLCOLOR_STATIC);
  for (QPlainTextEdit* edit : findChildren<QPlainTextEdit*>()) {
    QPalette p = edit->palette();
    if (edit->isReadOnly()) p.setBrush(QPalette::Base, statics);
    p.setBrush(QPalette::Disabled, QPalette::Base, statics);
    edit->setPalette(p);
  }
}

QBrush CBarcodeDlg::OnCtlColor(QWidget*, int nCtlColor) const {
  if (nCtlColor == CTLCOLOR_STATIC || nCtlColor == CTLCOLOR_DLG) return m_brBackground;
  return QBrush();
}

void CBarcodeDlg::OnSysCommand(int nID, int) {
  if ((nID & 0xFFF0) == IDM_ABOUTBOX) {
    CAboutDlg dlgAbout(this);
    dlgAbout.exec();
  }
}

// Escape belongs to the control that has the focus; only Exit, Quit and the
// close box end the program.
void CBarcodeDlg::keyPressEvent(QKeyEvent* event) {
  if (event->key() == Qt::Key_Escape) {
    event->ignore();
    return;
  }
  QDialog::keyPressEvent(event);
}

void CBarcodeDlg::paintEvent(QPaintEvent* event) {
  QDialog::paintEvent(event);
  m_bPainting = true;
  OnPaint();
  m_bPainting = false;
}

// A minimised window shows the window icon, which the window system draws.
void CBarcodeDlg::OnPaint() {
  if (isMinimized()) return;
  RedrawSymbol();
}

bool CBarcodeDlg::RedrawSymbol() {
  if (m_pSymbolArea == nullptr) return false;
  QPainter dc(&m_pSymbolArea->Surface());
  const bool drawn = DrawSymbol(dc);
  dc.end();
  m_pSymbolArea->Flush();
  return drawn;
}

void CBarcodeDlg::OnDestroy() {
  if (m_bDestroyed) return;
  m_bDestroyed = true;
  SaveSettings();
  OnStopCapture();
  m_pImage.reset();
}

void CBarcodeDlg::OnAbout() {
  CAboutDlg dlgAbout(this);
  dlgAbout.exec();
}

void CBarcodeDlg::AppendLog(const QString& text) { m_strLog += text + QStringLiteral("\r\n"); }

void CBarcodeDlg::AppendLogNumber(const QString& prefix, int n, const QString& suffix) {
  m_strLog += prefix;
  if (n < 0) {
    m_strLog += QStringLiteral("0x") + QString::number(static_cast<std::uint32_t>(n), 16);
  } else {
    m_strLog += QString::number(n);
  }
  m_strLog += suffix + QStringLiteral("\r\n");
}

bool CBarcodeDlg::ShowStill() {
  // Read back by the program's own reader, with qr2d's limits: Qt's reader
  // refuses pictures above its allocation limit (about 33 megapixels) that
  // qr2d and the decoder read.
  DibImage still;
  if (!ReadPictureFile(QFile::encodeName(m_strImagePath).toStdString(), still).Ok()) {
    MessageBox(QStringLiteral("Read Temp File Failed!"));
    return false;
  }
  const std::span<const std::uint8_t> rows = still.Pixels();
  // Bottom-up rows of blue, green, red; the view's copy turned top-down.
  const QImage picture = QImage(rows.data(), still.Width(), still.Height(), 3 * still.Width(), QImage::Format_BGR888)
                             .mirrored(false, true);
  if (picture.isNull()) {
    MessageBox(QStringLiteral("Read Temp File Failed!"));
    return false;
  }
  m_stcStill.SetPicture(picture);  // the still view holds the one copy
  ShowPicturePage(&m_stcStill);
  return true;
}

void CBarcodeDlg::ShowPicturePage(QWidget* page) {
  if (m_pPictureStack != nullptr) m_pPictureStack->setCurrentWidget(page);
}

void CBarcodeDlg::ReportStatus(const QString& text) {
  if (m_pStatusBar != nullptr) m_pStatusBar->showMessage(text);
  AppendLog(text);
  UpdateData(false);
}

QString CBarcodeDlg::StatusText() const { return m_pStatusBar != nullptr ? m_pStatusBar->currentMessage() : QString(); }

void CBarcodeDlg::MessageBox(const QString& text) {
  if (m_options.oneShot) {
    // A one-shot run is unattended: it must not wait on a box.
    const QByteArray line = text.toLocal8Bit();
    std::fprintf(stderr, "barcode2d:%s%s\n", line.startsWith(' ') ? "" : " ", line.constData());
    return;
  }
  if (m_bPainting) {
    // A modal box cannot open inside a paint; it opens right after it.
    QTimer::singleShot(0, this, [this, text] { ShowMessageBox(this, text); });
    return;
  }
  ShowMessageBox(this, text);
}

void CBarcodeDlg::EnableItem(int nID, bool bEnable) {
  if (QWidget* item = GetDlgItem(nID)) item->setEnabled(bEnable);
}

void CBarcodeDlg::SetTimer(int nIDEvent, int nElapse) {
  (void)nIDEvent;  // the dialog has one timer, id 0
  m_timer.start(nElapse);
}

void CBarcodeDlg::KillTimer(int nIDEvent) {
  (void)nIDEvent;
  m_timer.stop();
}
