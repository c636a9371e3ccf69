// The main dialog: construction, controls and layout, data exchange, the
// message map, painting, colours, shut-down, the About box and the helpers
// that both the decode and the encode side use.
#include "app/barcode_dlg.h"

#include <QAbstractButton>
#include <QFile>
#include <QMenu>
#include <QPainter>
#include <QPlainTextEdit>
#include <QTimer>
#include <cstdio>

#include "app/about_dlg.h"
#include "app/app_title.h"
#include "app/barcode_dlg_drop.h"
#include "app/data_exchange.h"
#include "app/dialog_builder.h"
#include "app/focus_notifier.h"
#include "app/image_view.h"
#include "app/message_box.h"
#include "app/resources.h"
#include "app/symbol_area.h"
#include "capture/video_capture.h"  // the dialog owns the camera
#include "res/resource.h"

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
// 1008) are given their place by the template when the dialog is built.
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
  connect(m_pInputFocus, &CFocusNotifier::focusIn, this, &CBarcodeDlg::OnInputSetFocus);
  connect(m_pInputFocus, &CFocusNotifier::focusOut, this, &CBarcodeDlg::OnInputKillFocus);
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
}

bool CBarcodeDlg::OnInitDialog() {
  // 1. The window and its controls from template 102.
  const DialogBaseUnits units = ApplyDialogTemplate(*this, kMainDialogTemplate);
  m_pSymbolArea = new CSymbolArea(this);
  const BoundControls bound = {
      {IDC_ABOUT, &m_btnAbout},        {IDC_READ, &m_btnRead},       {IDCANCEL, &m_btnExit},
      {IDC_STOP, &m_btnStop},          {IDC_START, &m_btnStart},     {IDC_CAPTURE_SIZE, &m_cboCaptureSize},
      {IDC_STILL, &m_stcStill},        {IDC_PREVIEW, &m_stcPreview}, {IDC_PICTURE_GROUP, &m_grpPicture},
      {IDC_SYMBOL_AREA, m_pSymbolArea},
  };
  m_items = BuildDialogControls(*this, kMainDialogTemplate, units, bound);
  for (CIconButton* button : {&m_btnAbout, &m_btnRead, &m_btnExit, &m_btnStop, &m_btnStart}) {
    button->PreSubclassWindow();
  }
  MessageMap();
  UpdateData(false);

  // 2. The About entry of the system menu.
  const QString about = QString::fromUtf8(kStringAboutBox);
  if (!about.isEmpty()) m_pSysMenu->addAction(about)->setData(IDM_ABOUTBOX);

  // 3.
  setWindowIcon(m_hIcon);

  // 4. Layout in pixels of the client area.
  const CRect client = CRect::FromQRect(rect());
  m_rcPicture = {client.left + 4, client.top + 30, client.left + 4 + 656, client.top + 30 + 496};
  const int L = m_rcPicture.left, T = m_rcPicture.top, R = m_rcPicture.right, B = m_rcPicture.bottom;
  MoveItem(&m_grpPicture, m_rcPicture);
  const int width = (client.right - 4) - (R + 4);
  MoveItem(GetDlgItem(IDC_RESULT), {R + 4, T + 6, R + 4 + width, B / 4 + 50});
  MoveItem(GetDlgItem(IDC_INPUT), {R + 4, B / 4 + 63, R + 4 + width, (2 * B) / 4 + 78});
  MoveItem(m_pSymbolArea, {R + 4, B - 160, R + 4 + (client.right - R - 8), B - 160 + 310});

  // 5.
  for (const char* size : kCaptureSizes) m_cboCaptureSize.addItem(QString::fromUtf8(size));
  m_cboCaptureSize.setCurrentIndex(4);

  // 6.
  MoveItem(&m_stcPreview, {});
  m_nState = StateIdle;
  EnableItem(IDC_START, true);
  EnableItem(IDC_STOP, false);

  // 7.
  m_strImagePath = QString::fromUtf8(kTempImagePath);

  // 8. The scrolling view for large stills, hidden until needed.
  m_pImageView = new CImageView(this);
  m_pImageView->setObjectName(QStringLiteral("ScrollBar"));
  m_pImageView->setGeometry(0, 0, 0, 0);
  m_pImageView->SetScrollRange(CImageView::SB_HORZ, {0, R - L, 0, 0}, true);
  m_pImageView->SetScrollRange(CImageView::SB_VERT, {0, B - T, 0, 0}, true);
  QTimer::singleShot(0, m_pImageView, [view = m_pImageView, cx = R - L, cy = B - T] {
    view->OnSize(cx, cy);
  });
  m_pImageView->raise();

  // 9.
  m_nFinderFailures = m_nPatternFailures = m_nDecoded = 0;
  m_data.fill(0);
  m_bSymbolReady = m_bSymbolShown = 0;
  m_nDataLength = 0;

  // 10.
  m_nCodingType = 1;
  m_nLevelIndex = 1;
  m_nInputSource = 0;
  m_nMaskType = 0;
  m_nBlockSizeIndex = 3;
  m_strInput.clear();

  // 11.
  EnableItem(IDC_BROWSE, false);
  EnableItem(IDC_INPUT, true);

  // 12. The encoder record.
  MapCodingType();
  m_encodeInfo.ecLevel = m_nLevelIndex;
  m_encodeInfo.reserved = 0;
  m_nModuleSize = m_nBlockSizeIndex + 1;
  m_encodeInfo.mask = m_nMaskType == 0 ? 8 : m_nMaskType - 1;

  // 13.-15.
  UpdateData(false);
  SetupButtons();
  ApplyControlColors();
  setWindowTitle(QString::fromUtf8(kAppTitle));

  // 16. A picture named on the command line is shown instead of the camera.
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
  OnStopCapture();
  m_pImage.reset();
  if (m_strImagePath == QString::fromUtf8(kTempImagePath)) QFile::remove(m_strImagePath);
  m_hStill = QPixmap();
  delete m_pImageView;
  m_pImageView = nullptr;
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

void CBarcodeDlg::CenterPicture() {
  const int L = m_rcPicture.left, T = m_rcPicture.top, R = m_rcPicture.right, B = m_rcPicture.bottom;
  const int w = m_nImageWidth, h = m_nImageHeight;
  int x = L + 4, y = T + 4;
  if (!(R - L < w || B - T < h)) {
    x = L + (R - L - w) / 2;
    y = T + (B - T - h) / 2 + 3;
  }
  m_rcCentered = {x, y, x + w, y + h};
}

bool CBarcodeDlg::ShowStill() {
  m_hStill = QPixmap();
  QPixmap bitmap(m_strImagePath, "BMP");
  if (bitmap.isNull()) {
    MessageBox(QStringLiteral("Read Temp File Failed!"));
    return false;
  }
  const QSize picture = m_pImage != nullptr ? QSize(m_pImage->Width(), m_pImage->Height()) : bitmap.size();
  const bool fits = picture.width() <= 640 && picture.height() <= 480;
  if (fits) {
    MoveItem(m_pImageView, {});
    MoveItem(&m_stcStill, m_rcCentered);
    m_stcStill.raise();
    m_hStill = bitmap;
    m_stcStill.setPixmap(m_hStill);
  } else {
    MoveItem(&m_stcStill, {});
    MoveItem(m_pImageView, m_rcPicture);
    m_pImageView->raise();
    m_pImageView->SetBitmap(bitmap);
  }
  return true;
}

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

void CBarcodeDlg::MoveItem(QWidget* pWnd, const CRect& rc) {
  if (pWnd != nullptr) pWnd->setGeometry(rc.ToQRect());
}

void CBarcodeDlg::SetTimer(int nIDEvent, int nElapse) {
  (void)nIDEvent;  // the dialog has one timer, id 0
  m_timer.start(nElapse);
}

void CBarcodeDlg::KillTimer(int nIDEvent) {
  (void)nIDEvent;
  m_timer.stop();
}
