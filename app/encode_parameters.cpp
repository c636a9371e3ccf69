// SPDX-License-Identifier: Apache-2.0
#include "app/encode_parameters.h"

#include <QButtonGroup>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

#include "engine/rmqr_size_name.h"
#include "engine/rmqr_tables.h"

namespace {

constexpr int kQrVersions = 40;
// Each name is both the entry shown and the data that versionName() returns.
constexpr const char* kMicroQrVersions[] = {"M1", "M2", "M3", "M4"};
constexpr const char* kLevelNames[] = {"L", "M", "Q", "H"};
constexpr const char* kMaskNames[] = {"Auto Select", "Type 0", "Type 1", "Type 2", "Type 3",
                                      "Type 4",      "Type 5", "Type 6", "Type 7"};

// The levels a symbology has, by level index L, M, Q, H. Micro QR's M1 has
// error detection only and H none; which level a version takes the library says.
std::array<bool, 4> LevelsOf(qr2d::Symbology symbology) {
  switch (symbology) {
    case qr2d::Symbology::MicroQRCode: return {true, true, true, false};
    case qr2d::Symbology::RMQRCode: return {false, true, false, true};
    default: return {true, true, true, true};
  }
}

QLabel* SideLabel(const QString& text, QWidget* buddy) {
  auto* label = new QLabel(text);
  label->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
  if (buddy != nullptr) label->setBuddy(buddy);
  return label;
}

}  // namespace

// The widgets are made without a parent; the layouts of the two group boxes and of this widget
// adopt them. The order matters: the level is set and the lists and maskLabel_ exist before
// offerSymbologyChoices() uses them, and the signals are connected last.
EncodeParameters::EncodeParameters(QWidget* parent)
    : QWidget(parent),
      fromText_(new QRadioButton(QStringLiteral("&Input from textbox directly"))),
      fromFile_(new QRadioButton(QStringLiteral("Load fro&m a file"))),
      browse_(new QPushButton(QStringLiteral("..."))),
      maskLabel_(nullptr),
      mask_(new QComboBox),
      symbology_(new QComboBox),
      size_(new QComboBox),
      rmqrShape_(new QComboBox) {
  fromText_->setObjectName(QStringLiteral("fromTextButton"));
  fromFile_->setObjectName(QStringLiteral("fromFileButton"));
  browse_->setObjectName(QStringLiteral("browseButton"));
  // Matches the text source checked below; later changes come through setBrowseEnabled().
  browse_->setEnabled(false);
  // Otherwise Enter in a dialog could press this button.
  browse_->setAutoDefault(false);
  // Its caption has no letter to underline.
  browse_->setShortcut(QKeySequence(Qt::ALT | Qt::Key_B));
  browse_->setToolTip(QStringLiteral("Choose the data file (Alt+B)"));
  fromText_->setChecked(true);
  auto* sources = new QButtonGroup(this);
  sources->addButton(fromText_);
  sources->addButton(fromFile_);

  auto* levels = new QButtonGroup(this);
  auto* levelRow = new QHBoxLayout;
  for (int i = 0; i < 4; ++i) {
    auto* button = new QRadioButton(QString::fromLatin1(kLevelNames[i]));
    button->setObjectName(QStringLiteral("level%1Button").arg(QLatin1String(kLevelNames[i])));
    // By number: the letters L and H are taken by Clear and the Help menu.
    button->setShortcut(QKeySequence(Qt::ALT | (Qt::Key_1 + i)));
    button->setToolTip(QStringLiteral("Level %1 (Alt+%2)").arg(QLatin1String(kLevelNames[i])).arg(i + 1));
    // The id is the level index, so idClicked can be passed on as levelChosen unchanged.
    levels->addButton(button, i);
    levelRow->addWidget(button);
    levelButtons_[static_cast<std::size_t>(i)] = button;
  }
  levelRow->addStretch(1);
  // M to begin with; offerSymbologyChoices() needs a checked level to start from.
  setLevel(1);

  mask_->setObjectName(QStringLiteral("maskCombo"));
  for (const char* name : kMaskNames) mask_->addItem(QString::fromLatin1(name));
  symbology_->setObjectName(QStringLiteral("symbologyCombo"));
  // The enum value travels as the entry's data and symbology() casts it back, so the entries'
  // order carries no meaning.
  symbology_->addItem(QStringLiteral("QR Code"), static_cast<int>(qr2d::Symbology::QRCode));
  symbology_->addItem(QStringLiteral("Micro QR"), static_cast<int>(qr2d::Symbology::MicroQRCode));
  symbology_->addItem(QStringLiteral("rMQR"), static_cast<int>(qr2d::Symbology::RMQRCode));
  size_->setObjectName(QStringLiteral("symbolSizeCombo"));
  rmqrShape_->setObjectName(QStringLiteral("rmqrShapeCombo"));
  rmqrShape_->addItem(QStringLiteral("Smallest area"), static_cast<int>(qr2d::RmqrShape::SmallestArea));
  rmqrShape_->addItem(QStringLiteral("Lowest"), static_cast<int>(qr2d::RmqrShape::Lowest));
  rmqrShape_->addItem(QStringLiteral("Narrowest"), static_cast<int>(qr2d::RmqrShape::Narrowest));
  rmqrShape_->setToolTip(QStringLiteral("Which of the smallest rMQR sizes to prefer"));
  for (QComboBox* combo : {mask_, symbology_, size_, rmqrShape_}) combo->setSizeAdjustPolicy(QComboBox::AdjustToContents);
  // Its room kept while hidden, so that switching the symbology moves nothing.
  QSizePolicy shapePolicy = rmqrShape_->sizePolicy();
  shapePolicy.setRetainSizeWhenHidden(true);
  rmqrShape_->setSizePolicy(shapePolicy);

  auto* sourceGroup = new QGroupBox(QStringLiteral("Input Text Source"));
  sourceGroup->setObjectName(QStringLiteral("sourceGroup"));
  auto* sourceGrid = new QGridLayout(sourceGroup);
  sourceGrid->addWidget(fromText_, 0, 0, 1, 2);
  sourceGrid->addWidget(fromFile_, 1, 0);
  sourceGrid->addWidget(browse_, 1, 1);

  auto* parameterGroup = new QGroupBox(QStringLiteral("Encode Parameters"));
  parameterGroup->setObjectName(QStringLiteral("parameterGroup"));
  auto* grid = new QGridLayout(parameterGroup);
  maskLabel_ = SideLabel(QStringLiteral("Mask type :"), mask_);
  auto* sizeRow = new QHBoxLayout;
  sizeRow->addWidget(size_);
  sizeRow->addWidget(rmqrShape_);
  sizeRow->addStretch(1);
  grid->addWidget(SideLabel(QStringLiteral("Level     :"), levelButtons_[0]), 0, 0);
  grid->addLayout(levelRow, 0, 1);
  grid->addWidget(maskLabel_, 1, 0);
  grid->addWidget(mask_, 1, 1);
  grid->addWidget(SideLabel(QStringLiteral("Symbol :"), symbology_), 2, 0);
  grid->addWidget(symbology_, 2, 1, Qt::AlignLeft);
  grid->addWidget(SideLabel(QStringLiteral("Size :"), size_), 3, 0);
  grid->addLayout(sizeRow, 3, 1);

  auto* column = new QVBoxLayout(this);
  column->setContentsMargins(0, 0, 0, 0);
  column->addWidget(sourceGroup);
  column->addWidget(parameterGroup);
  column->addStretch(1);

  // Fills the size list, empty until now, to suit the first symbology.
  offerSymbologyChoices();

  // clicked, unlike toggled, is not sent by setChecked(), and one switch of source gives one
  // signal rather than one from each button. The same holds for activated on the lists: values set
  // by code are not reported.
  connect(fromText_, &QRadioButton::clicked, this, [this] { emit sourceChosen(Source::Text); });
  connect(fromFile_, &QRadioButton::clicked, this, [this] { emit sourceChosen(Source::File); });
  connect(browse_, &QPushButton::clicked, this, &EncodeParameters::browseClicked);
  connect(levels, &QButtonGroup::idClicked, this, &EncodeParameters::levelChosen);
  connect(mask_, &QComboBox::activated, this, &EncodeParameters::maskChosen);
  connect(symbology_, &QComboBox::activated, this, [this] {
    // Before the signal, so that whoever hears it reads a size and level that belong to the new
    // symbology.
    offerSymbologyChoices();
    emit symbologyChosen();
  });
  // The shape only steers the smallest size.
  connect(size_, &QComboBox::activated, this, [this] {
    rmqrShape_->setEnabled(smallestSize());
    emit sizeChosen();
  });
  connect(rmqrShape_, &QComboBox::activated, this, &EncodeParameters::shapeChosen);
}

EncodeParameters::Source EncodeParameters::source() const { return fromFile_->isChecked() ? Source::File : Source::Text; }

QList<QWidget*> EncodeParameters::tabOrder() const {
  QList<QWidget*> order{fromText_, fromFile_, browse_};
  for (QRadioButton* button : levelButtons_) order << button;
  order << mask_ << symbology_ << size_ << rmqrShape_;
  return order;
}

// The button does not follow the source by itself; EncoderPane::chooseSource() switches it.
void EncodeParameters::setBrowseEnabled(bool on) { browse_->setEnabled(on); }

int EncodeParameters::level() const {
  for (int i = 0; i < 4; ++i)
    if (levelButtons_[static_cast<std::size_t>(i)]->isChecked()) return i;
  // M stands in when no button is checked.
  return 1;
}

void EncodeParameters::setLevel(int level) {
  // An index outside 0 to 3 leaves the level as it is. The button group unchecks the previous
  // level, and levelChosen is not sent.
  if (level >= 0 && level < 4) levelButtons_[static_cast<std::size_t>(level)]->setChecked(true);
}

// A list without a current entry has index -1, which reads as 0, the automatic mask.
int EncodeParameters::maskIndex() const { return std::max(0, mask_->currentIndex()); }

// Does not send maskChosen; a caller that keeps its own mask updates it too, as
// EncoderPane::restoreChoices() does.
void EncodeParameters::setMaskIndex(int index) { mask_->setCurrentIndex(index); }

qr2d::Symbology EncodeParameters::symbology() const {
  return static_cast<qr2d::Symbology>(symbology_->currentData().toInt());
}

// Entry 0 is "Smallest"; -1, no entry, counts as the same.
bool EncodeParameters::smallestSize() const { return size_->currentIndex() <= 0; }

// Meant for QR Code, whose entries hold numbers. A name such as "M1" does not convert and gives 0.
int EncodeParameters::leastVersion() const { return size_->currentData().toInt(); }

// Meant for Micro QR and rMQR. A QR Code entry would give its number as text, "0" for the
// smallest, not an empty name.
std::string EncodeParameters::versionName() const { return size_->currentData().toString().toStdString(); }

qr2d::RmqrShape EncodeParameters::rmqrShape() const {
  return static_cast<qr2d::RmqrShape>(rmqrShape_->currentData().toInt());
}

// Runs at construction and whenever a symbology is picked. It rebuilds the size list, moves the
// level if need be and adjusts the mask and shape controls, without sending any of this class's
// signals.
void EncodeParameters::offerSymbologyChoices() {
  const qr2d::Symbology chosen = symbology();
  const bool qr = chosen == qr2d::Symbology::QRCode;
  // The size chosen before is lost: every call ends at "Smallest".
  size_->clear();
  // The data has the type its getter expects: 0 for leastVersion(), an empty string for
  // versionName().
  size_->addItem(QStringLiteral("Smallest"), qr ? QVariant(0) : QVariant(QString()));
  switch (chosen) {
    case qr2d::Symbology::QRCode:
      // Version n lands at index n, behind "Smallest", and its data is n.
      for (int version = 1; version <= kQrVersions; ++version)
        size_->addItem(QStringLiteral("Version %1 or larger").arg(version), version);
      break;
    case qr2d::Symbology::MicroQRCode:
      for (const char* name : kMicroQrVersions) size_->addItem(QString::fromLatin1(name), QString::fromLatin1(name));
      break;
    case qr2d::Symbology::RMQRCode:
      for (int index = 0; index < qr2d::engine::kRmqrSizeCount; ++index) {
        const QString name = QString::fromStdString(qr2d::engine::RmqrSizeName(index));
        size_->addItem(name, name);
      }
      break;
  }
  size_->setCurrentIndex(0);

  // A level the symbology lacks gives way to the next stronger one it has, else the next weaker.
  const std::array<bool, 4> levels = LevelsOf(chosen);
  // Disabling a button does not uncheck it, so level() below may still return a level that is no
  // longer offered.
  for (int i = 0; i < 4; ++i) levelButtons_[static_cast<std::size_t>(i)]->setEnabled(levels[static_cast<std::size_t>(i)]);
  int level = this->level();
  if (!levels[static_cast<std::size_t>(level)]) {
    // Kept because the search upwards may run off the end. From QR Code at H (3) to Micro QR,
    // level reaches 4, restarts at 3 and stops at 2, Q. From L (0) to rMQR the upward search alone
    // suffices and gives 1, M.
    const int wanted = level;
    while (level < 4 && !levels[static_cast<std::size_t>(level)]) ++level;
    if (level == 4) {
      level = wanted;
      while (level > 0 && !levels[static_cast<std::size_t>(level)]) --level;
    }
    // levelChosen is not sent for this change; a listener reads level() again on symbologyChosen,
    // as EncoderPane::followSymbology() does.
    setLevel(level);
  }
  // Micro QR's four masks and rMQR's one are the library's to choose.
  mask_->setEnabled(qr);
  maskLabel_->setEnabled(qr);
  rmqrShape_->setVisible(chosen == qr2d::Symbology::RMQRCode);
  // The size is back at "Smallest", where the shape counts; an earlier choice of a fixed size may
  // have disabled it.
  rmqrShape_->setEnabled(true);
}
