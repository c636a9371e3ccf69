// The window's arrangement: the menus and their shortcuts, and the layouts
// that keep the picture pane on the left, the result, input text and encoder
// on the right, the encode parameters and the log below, at any size.
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QMenuBar>
#include <QPlainTextEdit>
#include <QRadioButton>
#include <QScreen>
#include <QStackedLayout>
#include <QStatusBar>
#include <QVBoxLayout>
#include <vector>

#include "app/barcode_dlg.h"
#include "app/symbol_area.h"
#include "res/resource.h"

namespace {

// The right column keeps this many average characters of width whatever the
// window's size, so the symbol area keeps its room.
constexpr int kRightColumnChars = 50;
// Lines of text the result, history, input and log boxes show at least.
constexpr int kBoxLines = 3;
// The log shows its lines unbroken at least this many average characters wide.
constexpr int kLogChars = 44;
// The window's first size, where the screen has room for it.
constexpr QSize kStartSize(1000, 700);

void SetUpAction(QAction& action, const QString& text, const QKeySequence& key, QWidget* window) {
  action.setText(text);
  if (!key.isEmpty()) action.setShortcut(key);
  action.setShortcutContext(Qt::WindowShortcut);
  window->addAction(&action);
}

int LinesHeight(const QWidget* widget, int lines) {
  return widget->fontMetrics().lineSpacing() * lines + 2 * widget->style()->pixelMetric(QStyle::PM_DefaultFrameWidth) + 8;
}

}  // namespace

void CBarcodeDlg::CreateActions() {
  SetUpAction(m_actOpen, QStringLiteral("&Open picture..."), QKeySequence(Qt::CTRL | Qt::Key_O), this);
  SetUpAction(m_actPaste, QStringLiteral("&Paste picture"), QKeySequence(Qt::CTRL | Qt::Key_V), this);
  SetUpAction(m_actSave, QStringLiteral("&Save symbol as..."), QKeySequence(Qt::CTRL | Qt::Key_S), this);
  SetUpAction(m_actQuit, QStringLiteral("&Quit"), QKeySequence(Qt::CTRL | Qt::Key_Q), this);
  SetUpAction(m_actCopy, QStringLiteral("&Copy result"), QKeySequence(Qt::CTRL | Qt::Key_C), this);
  SetUpAction(m_actAbout, QStringLiteral("&About Talmora BarCode 2D"), QKeySequence(), this);

  m_pMenuBar = new QMenuBar(this);
  QMenu* file = m_pMenuBar->addMenu(QStringLiteral("&File"));
  file->addAction(&m_actOpen);
  file->addAction(&m_actPaste);
  file->addAction(&m_actSave);
  file->addSeparator();
  file->addAction(&m_actQuit);
  QMenu* edit = m_pMenuBar->addMenu(QStringLiteral("&Edit"));
  edit->addAction(&m_actCopy);
  edit->addAction(&m_actPaste);
  QMenu* help = m_pMenuBar->addMenu(QStringLiteral("&Help"));
  help->addAction(&m_actAbout);

  m_pStatusBar = new QStatusBar(this);
}

void CBarcodeDlg::ArrangeControls() {
  const auto item = [this](int id) { return GetDlgItem(id); };

  // The camera row. The lists are as wide as their longest entry.
  for (int id : {IDC_CAPTURE_SIZE, IDC_BLOCK_SIZE, IDC_MASK}) {
    if (auto* combo = qobject_cast<QComboBox*>(item(id))) combo->setSizeAdjustPolicy(QComboBox::AdjustToContents);
  }
  m_cboCamera.setSizeAdjustPolicy(QComboBox::AdjustToContents);
  m_cboCamera.setMinimumContentsLength(16);
  m_cboCamera.setToolTip(QStringLiteral("Camera"));
  auto* cameraRow = new QHBoxLayout;
  cameraRow->addWidget(&m_cboCaptureSize);
  cameraRow->addWidget(&m_cboCamera);
  for (CIconButton* button : {&m_btnStart, &m_btnStop, &m_btnRead, &m_btnExit}) cameraRow->addWidget(button);
  cameraRow->addStretch(1);
  cameraRow->addWidget(&m_btnAbout);

  // The picture pane: nothing, the camera's preview or the still.
  m_pNoPicture = new QWidget;
  m_pPictureStack = new QStackedLayout(&m_grpPicture);
  m_pPictureStack->addWidget(m_pNoPicture);
  m_pPictureStack->addWidget(&m_stcPreview);
  m_pPictureStack->addWidget(&m_stcStill);
  m_stcPreview.setMinimumSize(160, 120);
  m_grpPicture.setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);

  // The right column: result, input text and encoder.
  m_btnCopy.setText(QStringLiteral("Copy"));
  m_btnCopy.setToolTip(QStringLiteral("Copy the result (Ctrl+C)"));
  m_btnOpenLink.setText(QStringLiteral("Open link"));
  m_btnOpenLink.setEnabled(false);
  for (QPushButton* button : {&m_btnCopy, &m_btnOpenLink}) button->setAutoDefault(false);  // Enter presses neither
  m_lstHistory.setSelectionMode(QAbstractItemView::ExtendedSelection);
  m_lstHistory.setToolTip(QStringLiteral("This run's results; Ctrl+C copies the chosen ones"));
  auto* resultRow = new QHBoxLayout;
  resultRow->addWidget(item(IDC_RESULT_LABEL), 1);
  resultRow->addWidget(&m_btnCopy);
  resultRow->addWidget(&m_btnOpenLink);
  auto* blockRow = new QHBoxLayout;
  blockRow->addWidget(item(IDC_BLOCK_SIZE_LABEL));
  blockRow->addWidget(item(IDC_BLOCK_SIZE));
  blockRow->addStretch(1);
  blockRow->addWidget(item(IDC_ENCODE));
  blockRow->addWidget(item(IDC_SAVE));
  auto* codingRow = new QHBoxLayout;
  codingRow->addWidget(item(IDC_CODING_LABEL));
  codingRow->addWidget(item(IDC_CODING), 1);
  auto* right = new QVBoxLayout;
  right->addLayout(resultRow);
  right->addWidget(item(IDC_RESULT), 2);
  auto* historyLabel = new QLabel(QStringLiteral("History :"), this);
  historyLabel->setBuddy(&m_lstHistory);
  right->addWidget(historyLabel);
  right->addWidget(&m_lstHistory, 1);
  right->addWidget(item(IDC_INPUT_LABEL));
  right->addWidget(item(IDC_INPUT), 2);
  right->addLayout(blockRow);
  right->addLayout(codingRow);
  right->addWidget(m_pSymbolArea, 5);
  for (int id : {IDC_RESULT, IDC_INPUT}) item(id)->setMinimumHeight(LinesHeight(item(id), kBoxLines));
  m_lstHistory.setMinimumHeight(LinesHeight(&m_lstHistory, kBoxLines));
  m_pSymbolArea->setMinimumHeight(120);
  auto* rightPane = new QWidget(this);
  rightPane->setLayout(right);
  right->setContentsMargins(0, 0, 0, 0);
  rightPane->setFixedWidth(fontMetrics().averageCharWidth() * kRightColumnChars);

  // Below the picture: the input source and the encode parameters, the log.
  auto* source = qobject_cast<QGroupBox*>(item(IDC_SOURCE_GROUP));
  auto* sourceGrid = new QGridLayout(source);
  sourceGrid->addWidget(item(IDC_FROM_TEXT), 0, 0, 1, 2);
  sourceGrid->addWidget(item(IDC_FROM_FILE), 1, 0);
  sourceGrid->addWidget(item(IDC_BROWSE), 1, 1);
  auto* parameters = qobject_cast<QGroupBox*>(item(IDC_ENCODE_GROUP));
  auto* parameterGrid = new QGridLayout(parameters);
  auto* levels = new QHBoxLayout;
  for (int id : {IDC_LEVEL_L, IDC_LEVEL_M, IDC_LEVEL_Q, IDC_LEVEL_H}) levels->addWidget(item(id));
  parameterGrid->addWidget(item(IDC_LEVEL_LABEL), 0, 0);
  parameterGrid->addLayout(levels, 0, 1);
  parameterGrid->addWidget(item(IDC_MASK_LABEL), 1, 0);
  parameterGrid->addWidget(item(IDC_MASK), 1, 1);
  m_lblSymbology.setText(QStringLiteral("Symbol :"));
  m_lblSymbology.setBuddy(&m_cboSymbology);
  m_lblSymbolSize.setText(QStringLiteral("Size :"));
  m_lblSymbolSize.setBuddy(&m_cboSymbolSize);
  m_cboSymbology.addItem(QStringLiteral("QR Code"), static_cast<int>(qr2d::Symbology::QRCode));
  m_cboSymbology.addItem(QStringLiteral("Micro QR"), static_cast<int>(qr2d::Symbology::MicroQRCode));
  m_cboSymbology.addItem(QStringLiteral("rMQR"), static_cast<int>(qr2d::Symbology::RMQRCode));
  m_cboRmqrShape.addItem(QStringLiteral("Smallest area"), static_cast<int>(qr2d::RmqrShape::SmallestArea));
  m_cboRmqrShape.addItem(QStringLiteral("Lowest"), static_cast<int>(qr2d::RmqrShape::Lowest));
  m_cboRmqrShape.addItem(QStringLiteral("Narrowest"), static_cast<int>(qr2d::RmqrShape::Narrowest));
  m_cboRmqrShape.setToolTip(QStringLiteral("Which of the smallest rMQR sizes to prefer"));
  for (QComboBox* combo : {&m_cboSymbology, &m_cboSymbolSize, &m_cboRmqrShape})
    combo->setSizeAdjustPolicy(QComboBox::AdjustToContents);
  // Its room kept while hidden, so that switching the symbology moves nothing.
  QSizePolicy shapePolicy = m_cboRmqrShape.sizePolicy();
  shapePolicy.setRetainSizeWhenHidden(true);
  m_cboRmqrShape.setSizePolicy(shapePolicy);
  auto* sizeRow = new QHBoxLayout;
  sizeRow->addWidget(&m_cboSymbolSize);
  sizeRow->addWidget(&m_cboRmqrShape);
  sizeRow->addStretch(1);
  parameterGrid->addWidget(&m_lblSymbology, 2, 0);
  parameterGrid->addWidget(&m_cboSymbology, 2, 1, Qt::AlignLeft);
  parameterGrid->addWidget(&m_lblSymbolSize, 3, 0);
  parameterGrid->addLayout(sizeRow, 3, 1);
  for (QGroupBox* group : {source, parameters}) group->setAttribute(Qt::WA_TransparentForMouseEvents, false);
  auto* groups = new QVBoxLayout;
  groups->addWidget(source);
  groups->addWidget(parameters);
  groups->addStretch(1);
  auto* bottom = new QHBoxLayout;
  bottom->addLayout(groups);
  bottom->addWidget(item(IDC_LOG), 1);
  item(IDC_LOG)->setMinimumHeight(LinesHeight(item(IDC_LOG), kBoxLines + 2));
  item(IDC_LOG)->setMinimumWidth(fontMetrics().averageCharWidth() * kLogChars);

  // Labels keep to one line; those beside a control sit on its middle line.
  for (int id : {IDC_BLOCK_SIZE_LABEL, IDC_CODING_LABEL, IDC_LEVEL_LABEL, IDC_MASK_LABEL, IDC_RESULT_LABEL,
                 IDC_INPUT_LABEL}) {
    auto* label = qobject_cast<QLabel*>(item(id));
    if (label == nullptr) continue;
    label->setWordWrap(false);
    if (id != IDC_INPUT_LABEL) label->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
  }

  auto* grid = new QGridLayout(this);
  grid->setMenuBar(m_pMenuBar);
  grid->addLayout(cameraRow, 0, 0, 1, 2);
  grid->addWidget(&m_grpPicture, 1, 0);
  grid->addLayout(bottom, 2, 0);
  grid->addWidget(rightPane, 1, 1, 2, 1);
  grid->addWidget(m_pStatusBar, 3, 0, 1, 2);
  grid->setRowStretch(1, 1);
  grid->setColumnStretch(0, 1);

  // Tab order: the camera row, then the right column, then the parameters.
  const std::vector<QWidget*> order = {
      &m_cboCaptureSize, &m_cboCamera, &m_btnStart, &m_btnStop, &m_btnRead, &m_btnExit, &m_btnAbout,
      item(IDC_RESULT), &m_btnCopy, &m_btnOpenLink, &m_lstHistory, item(IDC_INPUT), item(IDC_BLOCK_SIZE),
      item(IDC_ENCODE), item(IDC_SAVE), item(IDC_CODING), item(IDC_FROM_TEXT), item(IDC_FROM_FILE),
      item(IDC_BROWSE), item(IDC_LEVEL_L), item(IDC_LEVEL_M), item(IDC_LEVEL_Q), item(IDC_LEVEL_H),
      item(IDC_MASK), &m_cboSymbology, &m_cboSymbolSize, &m_cboRmqrShape, item(IDC_LOG)};
  for (std::size_t i = 1; i < order.size(); ++i) QWidget::setTabOrder(order[i - 1], order[i]);

  // Roomy, but never beyond the screen: a window taller than the screen has
  // its bottom controls cut off.
  QSize start = sizeHint().expandedTo(kStartSize);
  if (const QScreen* on = screen()) start = start.boundedTo(on->availableGeometry().size() * 0.9);
  resize(start.expandedTo(minimumSizeHint()));
}
