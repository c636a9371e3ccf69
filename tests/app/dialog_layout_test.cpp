// The window as built from its template: the arrangement at any size and
// scale factor, lists, initial state, hidden controls, button looks, colours
// and the About entry.
#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QFontDatabase>
#include <QLabel>
#include <QMenu>
#include <QPlainTextEdit>
#include <QRadioButton>
#include <QScreen>
#include <QTest>
#include <QTimer>

#include "app/about_dlg.h"
#include "app/dialog_units.h"
#include "app/symbol_area.h"
#include "res/dialog_template.h"
#include "res/resource.h"
#include "support/dialog_fixture.h"

class DialogLayoutTest : public QObject {
  Q_OBJECT

 private slots:
  void mulDivRoundsHalvesAwayFromZero_data();
  void mulDivRoundsHalvesAwayFromZero();
  void arrangement_data();
  void arrangement();
  void resizingGrowsThePictureOnly();
  void everyControlVisibleAtTheSmallestSize();
  void tabFollowsTheArrangement();
  void captureSizeList();
  void initialSelections();
  void hiddenControlsStayHidden();
  void iconButtonsAreSetUp();
  void greyBackground();
  void aboutEntryOpensTheAboutBox();
  void aFileOfTheUsersIsNeverRemoved();
};

// The product is divided and rounded to the nearest whole number: 565 * 6 / 4 = 847.5 becomes 848,
// while 7 * 3 / 4 = 5.25 becomes 5.
void DialogLayoutTest::mulDivRoundsHalvesAwayFromZero_data() {
  QTest::addColumn<int>("a");
  QTest::addColumn<int>("b");
  QTest::addColumn<int>("c");
  QTest::addColumn<int>("result");
  QTest::newRow("exact") << 8 << 6 << 4 << 12;
  QTest::newRow("half up") << 565 << 6 << 4 << 848;
  QTest::newRow("below half") << 7 << 3 << 4 << 5;
  // -6 / 4 = -1.5 goes to -2, away from zero. Rounding by adding a half and cutting off would give
  // -1.
  QTest::newRow("negative half") << -1 << 6 << 4 << -2;
  // A zero divisor does not trap; -1 is the error value, as in the Win32 function of this name.
  QTest::newRow("zero divisor") << 1 << 1 << 0 << -1;
}

void DialogLayoutTest::mulDivRoundsHalvesAwayFromZero() {
  QFETCH(int, a);
  QFETCH(int, b);
  QFETCH(int, c);
  QFETCH(int, result);
  QCOMPARE(MulDiv(a, b, c), result);
}

namespace {

// Where a control is in the window, by the window's parts.
enum class Region { CameraRow, Picture, RightColumn, BelowPicture };

// A widget's own geometry is relative to its parent. Mapping to the window gives every control the
// same origin, so that rectangles of controls with different parents can be compared.
QRect InWindow(QWidget* widget) { return QRect(widget->mapTo(widget->window(), QPoint(0, 0)), widget->size()); }

// The controls a user sees and works: every visible one of the template and
// those the window adds.
std::vector<QWidget*> VisibleControls(DialogFixture& f) {
  std::vector<QWidget*> controls;
  for (const ControlTemplate& c : kMainDialogTemplate.controls) {
    // IDC_STATIC is shared by plain labels, so it cannot pick out one control by its id.
    if (c.id == IDC_STATIC || (c.style & kStyleHidden)) continue;
    // A group box encloses other controls and would fail the overlap check in CheckAllVisible by
    // its very purpose.
    if (c.kind == ControlKind::GroupBox || c.id == IDC_PREVIEW || c.id == IDC_STILL) continue;  // frames and panes
    controls.push_back(f.Item(c.id));
  }
  // These have no entry in the template loop above. A control the window comes to add has to be
  // listed here too, or its place and size go unchecked.
  for (int id : {IDC_CAMERA, IDC_COPY, IDC_OPEN_LINK, IDC_HISTORY}) controls.push_back(f.Item(id));
  return controls;
}

// Each control wholly inside the window, at least its smallest sensible
// size, and not over another.
void CheckAllVisible(DialogFixture& f) {
  // A failing QVERIFY returns from this helper only; the calling test is marked as failed but runs
  // on. The window's rectangle starts at 0, 0, the same origin that InWindow uses.
  const QRect window = f.Dlg().rect();
  const std::vector<QWidget*> controls = VisibleControls(f);
  for (QWidget* control : controls) {
    // An object name may be empty, so the class and the address in hex are added to tell controls
    // apart in a failure message.
    const QString name = control->metaObject()->className() + QStringLiteral(" ") + control->objectName() +
                         QString::number(reinterpret_cast<quintptr>(control), 16);
    QVERIFY2(control->isVisible(), qPrintable(name));
    QVERIFY2(window.contains(InWindow(control)), qPrintable(name + QStringLiteral(" runs out of the window")));
    // The smallest size the layout may give it: its own minimum where set.
    QSize least = control->minimumSizeHint();
    // An explicit minimum replaces the hint even where it is smaller, because Qt's layouts let it
    // override the hint in the same way.
    if (control->minimumWidth() > 0) least.setWidth(control->minimumWidth());
    if (control->minimumHeight() > 0) least.setHeight(control->minimumHeight());
    QVERIFY2(control->width() >= least.width() && control->height() >= least.height(),
             qPrintable(name + QStringLiteral(" is cut")));
  }
  // Each pair is compared once, the second index starting after the first: four controls would
  // need six comparisons.
  for (std::size_t i = 0; i < controls.size(); ++i) {
    for (std::size_t j = i + 1; j < controls.size(); ++j) {
      QVERIFY2(!InWindow(controls[i]).intersects(InWindow(controls[j])),
               qPrintable(QStringLiteral("controls %1 and %2 overlap").arg(i).arg(j)));
    }
  }
}

}  // namespace

// Preview left; result, input text and encoder right; encode parameters and
// log below the picture.
void DialogLayoutTest::arrangement_data() {
  // The region travels as an int and is cast back in the test, so the enum needs no registration
  // with Qt's meta-type system.
  QTest::addColumn<int>("id");
  QTest::addColumn<int>("region");
  const auto row = [](const char* name, int id, Region region) { QTest::newRow(name) << id << static_cast<int>(region); };
  row("capture size", IDC_CAPTURE_SIZE, Region::CameraRow);
  row("camera", IDC_CAMERA, Region::CameraRow);
  row("Start", IDC_START, Region::CameraRow);
  row("About", IDC_ABOUT, Region::CameraRow);
  row("result", IDC_RESULT, Region::RightColumn);
  row("Copy", IDC_COPY, Region::RightColumn);
  row("history", IDC_HISTORY, Region::RightColumn);
  row("input", IDC_INPUT, Region::RightColumn);
  row("Encode", IDC_ENCODE, Region::RightColumn);
  row("block size", IDC_BLOCK_SIZE, Region::RightColumn);
  row("coding type", IDC_CODING, Region::RightColumn);
  row("symbol area", IDC_SYMBOL_AREA, Region::RightColumn);
  row("input source", IDC_SOURCE_GROUP, Region::BelowPicture);
  row("encode parameters", IDC_ENCODE_GROUP, Region::BelowPicture);
  row("level", IDC_LEVEL_L, Region::BelowPicture);
  row("mask", IDC_MASK, Region::BelowPicture);
  row("log", IDC_LOG, Region::BelowPicture);
}

void DialogLayoutTest::arrangement() {
  QFETCH(int, id);
  QFETCH(int, region);
  DialogFixture f;
  // The frame round the picture is the fixed point; the other controls are placed by where they
  // lie against it.
  const QRect picture = InWindow(f.Item(IDC_PICTURE_GROUP));
  const QRect r = InWindow(f.Item(id));
  switch (static_cast<Region>(region)) {
    case Region::CameraRow:
      // QRect's bottom is the last pixel row inside the rectangle, so a strict comparison means
      // the two share no row.
      QVERIFY(r.bottom() < picture.top());
      break;
    case Region::RightColumn:
      QVERIFY(r.left() > picture.right());
      QVERIFY(r.top() >= picture.top());
      break;
    case Region::BelowPicture:
      QVERIFY(r.top() > picture.bottom());
      // Controls below the picture must not reach into the right column; one pixel of difference
      // at the edge is allowed.
      QVERIFY(r.right() <= picture.right() + 1);
      break;
    case Region::Picture:
      break;
  }
  // Down the right column: result, input, the encoder's row, the symbol area.
  const int order[] = {IDC_RESULT, IDC_HISTORY, IDC_INPUT, IDC_ENCODE, IDC_CODING, IDC_SYMBOL_AREA};
  for (std::size_t i = 1; i < std::size(order); ++i) {
    QVERIFY(InWindow(f.Item(order[i - 1])).bottom() < InWindow(f.Item(order[i])).top());
  }
}

void DialogLayoutTest::resizingGrowsThePictureOnly() {
  DialogFixture f;
  CBarcodeDlg& dlg = f.Dlg();
  // Both sizes are taken before the resize, since the test compares growth and not fixed numbers
  // that would depend on the fonts.
  const QSize picture = f.Item(IDC_PICTURE_GROUP)->size();
  const int column = f.Item(IDC_SYMBOL_AREA)->width();
  dlg.resize(dlg.size() + QSize(300, 200));
  // The layout places the children when its events are handled; without this the old sizes could
  // still be read.
  QCoreApplication::processEvents();
  // The whole 300 pixels of new width go to the picture. For the height only some growth is asked,
  // as the rows below the picture may take a share of the 200.
  QCOMPARE(f.Item(IDC_PICTURE_GROUP)->width(), picture.width() + 300);
  QVERIFY(f.Item(IDC_PICTURE_GROUP)->height() > picture.height());
  QCOMPARE(f.Item(IDC_SYMBOL_AREA)->width(), column);
  CheckAllVisible(f);
}

// Also run with QT_SCALE_FACTOR=1.5: the smallest window still shows every
// control whole and fits a 1920 x 1080 screen at that scale.
void DialogLayoutTest::everyControlVisibleAtTheSmallestSize() {
  DialogFixture f;
  CBarcodeDlg& dlg = f.Dlg();
  const bool scaled = qEnvironmentVariable("QT_SCALE_FACTOR") == QStringLiteral("1.5");
  // Makes sure the variable really took effect; otherwise the scaled run would repeat the plain
  // one unnoticed.
  if (scaled) QCOMPARE(dlg.devicePixelRatioF(), 1.5);
  const QSize least = dlg.minimumSizeHint();
  QVERIFY(least.isValid());
  qInfo("smallest window %d x %d, first size %d x %d, screen %d x %d", least.width(), least.height(), dlg.width(),
        dlg.height(), dlg.screen()->availableGeometry().width(), dlg.screen()->availableGeometry().height());
  // The first size fits the screen wherever the smallest one does.
  const QSize available = dlg.screen()->availableGeometry().size();
  // On a screen too small for even the smallest window the first size cannot fit either, so it is
  // checked only where it can.
  if (least.width() <= available.width() && least.height() <= available.height()) {
    QVERIFY(dlg.width() <= available.width() && dlg.height() <= available.height());
  }
  // Sizes are in Qt's device-independent pixels: 1920 x 1020 divided by 1.5 is 1280 x 680.
  const QSize screen = scaled ? QSize(1280, 680) : QSize(1920, 1020);  // less the panels
  QVERIFY2(least.width() <= screen.width() && least.height() <= screen.height(),
           qPrintable(QStringLiteral("%1 x %2").arg(least.width()).arg(least.height())));
  CheckAllVisible(f);
  // Asks for far less than possible, so Qt stops at the window's minimum. The controls are then
  // checked a second time at that size.
  dlg.resize(QSize(1, 1));
  QCoreApplication::processEvents();
  // expandedTo takes the larger value in each direction, so the window may be neither smaller nor
  // larger than its minimum and its hint demand.
  QCOMPARE(dlg.size(), dlg.minimumSize().expandedTo(least));
  CheckAllVisible(f);
  QVERIFY(f.Item(IDC_PICTURE_GROUP)->width() >= 160);
}

// Tab goes along the camera row, then down the right column.
void DialogLayoutTest::tabFollowsTheArrangement() {
  DialogFixture f;
  f.Item(IDC_CAPTURE_SIZE)->setFocus(Qt::TabFocusReason);
  // The starting control counts as the first entry; with the twelve key presses below that makes
  // the thirteen entries of the expected list.
  QList<QWidget*> visited{QApplication::focusWidget()};
  for (int i = 0; i < 12; ++i) {
    // The key goes to whichever control has the focus at that moment. The text boxes must pass Tab
    // on and not take it as a character, or the walk would stop in them.
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    visited << QApplication::focusWidget();
  }
  // Stop and Open link are disabled without a camera and a link.
  const QList<QWidget*> expected = {f.Item(IDC_CAPTURE_SIZE), f.Item(IDC_CAMERA), f.Item(IDC_START), f.Item(IDC_READ),
                                    f.Item(IDCANCEL),         f.Item(IDC_ABOUT),  f.Item(IDC_RESULT), f.Item(IDC_COPY),
                                    f.Item(IDC_HISTORY),      f.Item(IDC_INPUT),  f.Item(IDC_BLOCK_SIZE),
                                    f.Item(IDC_ENCODE),       f.Item(IDC_SAVE)};
  QCOMPARE(visited, expected);
}

void DialogLayoutTest::captureSizeList() {
  DialogFixture f;
  auto* combo = qobject_cast<QComboBox*>(f.Item(IDC_CAPTURE_SIZE));
  QStringList entries;
  for (int i = 0; i < combo->count(); ++i) entries << combo->itemText(i);
  QCOMPARE(entries, (QStringList{"160 x 120", "176 x 144", "320 x 240", "352 x 288", "640 x 480"}));
  QCOMPARE(combo->currentText(), QStringLiteral("640 x 480"));
}

void DialogLayoutTest::initialSelections() {
  DialogFixture f;
  QCOMPARE(f.Dlg().windowTitle(), QStringLiteral("Talmora BarCode 2D"));
  QVERIFY(qobject_cast<QRadioButton*>(f.Item(IDC_LEVEL_M))->isChecked());
  QVERIFY(qobject_cast<QRadioButton*>(f.Item(IDC_FROM_TEXT))->isChecked());
  QCOMPARE(qobject_cast<QComboBox*>(f.Item(IDC_MASK))->currentText(), QStringLiteral("Auto Select"));
  QCOMPARE(qobject_cast<QComboBox*>(f.Item(IDC_BLOCK_SIZE))->currentText(), QStringLiteral("4"));
  QCOMPARE(qobject_cast<QComboBox*>(f.Item(IDC_CODING))->currentText(), QStringLiteral("Byte"));
  // The automatic choice and the eight masks of QR. The automatic entry is stored as mask 8, the
  // first number after the real masks 0 to 7.
  QCOMPARE(qobject_cast<QComboBox*>(f.Item(IDC_MASK))->count(), 9);
  // The text radio is chosen at the start, so the file button is off and the input box on;
  // choosing the file radio turns this round.
  QVERIFY(!f.Item(IDC_BROWSE)->isEnabled());
  QVERIFY(f.Item(IDC_INPUT)->isEnabled());
  QVERIFY(f.Item(IDC_START)->isEnabled());
  QVERIFY(!f.Item(IDC_STOP)->isEnabled());
  QVERIFY(f.Dlg().m_strImagePath.isEmpty());
  // The stored value belongs to the entry "Byte" shown above and equals QR's mode indicator for
  // bytes, not the entry's place in the list.
  QCOMPARE(f.Dlg().m_encodeInfo.codingType, 4);
  QCOMPARE(f.Dlg().m_encodeInfo.mask, 8);
  QCOMPARE(f.Dlg().m_nModuleSize, 4);
}

void DialogLayoutTest::hiddenControlsStayHidden() {
  DialogFixture f;
  // Two rounds of the input-source radios and a level change re-run the
  // data exchange over every control.
  f.Click(IDC_FROM_FILE);
  f.Click(IDC_FROM_TEXT);
  f.Click(IDC_LEVEL_Q);
  int hidden = 0;
  for (const ControlTemplate& c : kMainDialogTemplate.controls) {
    if (!(c.style & kStyleHidden)) continue;
    ++hidden;
    // Hidden labels with the shared id cannot be looked up this way; some of them are found by
    // their text in the loop below.
    if (c.id != IDC_STATIC) QVERIFY2(!f.Item(c.id)->isVisible(), qPrintable(QString::number(c.id)));
  }
  for (QLabel* label : f.Dlg().findChildren<QLabel*>()) {
    if (label->text() == QStringLiteral("source") || label->text().contains(QStringLiteral("误")) ||
        label->text() == QStringLiteral("总计")) {
      QVERIFY2(!label->isVisible(), qPrintable(label->text()));
    }
  }
  // Guards the loop above: if the style flag matched no control, nothing would have been checked
  // and the test would still pass.
  QVERIFY(hidden > 10);
  // In a window that is not shown every control counts as invisible. One control known to be
  // visible proves that the checks above mean something.
  QVERIFY(f.Item(IDC_ENCODE)->isVisible());
}

void DialogLayoutTest::iconButtonsAreSetUp() {
  DialogFixture f;
  struct Row {
    CIconButton* button;
    const char* tooltip;
    bool isDefault;
  };
  const Row rows[] = {
      {&f.Dlg().m_btnStart, "Start capture", true},   {&f.Dlg().m_btnStop, "Stop capture", true},
      {&f.Dlg().m_btnExit, "Exit the program", true}, {&f.Dlg().m_btnRead, "QR Code recognize", true},
      {&f.Dlg().m_btnAbout, "About QR project and brenlix", false},
  };
  // The same colours and cursor are asked of each button; only the tooltip and the default flag
  // come from the rows.
  for (const Row& row : rows) {
    QCOMPARE(row.button->toolTip(), QString::fromUtf8(row.tooltip));
    QCOMPARE(row.button->IsDefault(), row.isDefault);
    QCOMPARE(row.button->GetStateColor(CIconButton::BTNST_COLOR_BK_OUT), 0xDDDDDDu);
    QCOMPARE(row.button->GetStateColor(CIconButton::BTNST_COLOR_BK_IN), 0xDDDDDDu);
    QCOMPARE(row.button->GetStateColor(CIconButton::BTNST_COLOR_BK_FOCUS), 0xDDDDDDu);
    // Grey has three equal bytes and can be compared as a raw number. This blue depends on the
    // order of the bytes, so it is compared after conversion to a QColor.
    QCOMPARE(ColorFromRef(row.button->GetStateColor(CIconButton::BTNST_COLOR_FG_IN)), QColor(0, 0, 0x8D));
    // A bitmap cursor shows that the button was given a cursor picture of its own in place of a
    // standard shape.
    QCOMPARE(row.button->cursor().shape(), Qt::BitmapCursor);
  }
}

void DialogLayoutTest::greyBackground() {
  DialogFixture f;
  const QImage shot = f.Dlg().grab().toImage();
  const QRect about = InWindow(&f.Dlg().m_btnAbout);
  const QPoint beside(about.left() - 10, about.center().y());
  // The grab is in device pixels while the point is in the window's units, so at a scale of 1.5 a
  // point at 100 lies at pixel 150.
  QCOMPARE(QColor(shot.pixel(beside * shot.devicePixelRatio())), QColor(0xDD, 0xDD, 0xDD));  // the window beside About
  const auto* log = qobject_cast<QPlainTextEdit*>(f.Item(IDC_LOG));
  QCOMPARE(log->palette().color(QPalette::Base), QColor(0xDD, 0xDD, 0xDD));  // read-only box
  const auto* input = qobject_cast<QPlainTextEdit*>(f.Item(IDC_INPUT));
  // The box a user can type in must not look like the read-only one.
  QVERIFY(input->palette().color(QPalette::Active, QPalette::Base) != QColor(0xDD, 0xDD, 0xDD));
}

void DialogLayoutTest::aboutEntryOpensTheAboutBox() {
  DialogFixture f;
  QMenu* menu = f.Dlg().m_pSysMenu;
  QVERIFY(menu != nullptr);
  QCOMPARE(menu->actions().size(), 1);
  QAction* about = menu->actions().first();
  QCOMPARE(about->text(), QString::fromUtf8(kStringAboutBox));
  QString title;
  bool hasLogo = false;
  // The box is modal, so trigger below does not return until it is closed. The timer is therefore
  // set first and fires inside the box's own event loop, where it reads the title and the logo.
  QTimer::singleShot(0, [&] {
    QWidget* box = QApplication::activeModalWidget();
    if (auto* dlg = qobject_cast<CAboutDlg*>(box)) {
      title = dlg->windowTitle();
      auto* logo = qobject_cast<QLabel*>(dlg->GetDlgItem(IDC_LOGO));
      hasLogo = logo != nullptr && logo->pixmap().size() == QSize(197, 81);
    }
    // Closes whatever modal window is open, even one of another type, since the test would
    // otherwise hang in trigger.
    if (box != nullptr) box->close();
  });
  about->trigger();
  // If the timer met no About box, the title is still empty and the test fails here.
  QCOMPARE(title, QStringLiteral("About Talmora BarCode 2D"));
  QVERIFY(hasLogo);
}

// A QRTEMP.BMP in the working directory is the user's: neither written nor
// removed, also when a JPEG is opened (the still's file is a private one).
void DialogLayoutTest::aFileOfTheUsersIsNeverRemoved() {
  const QString cwd = QDir::currentPath();
  QTemporaryDir dir;
  // The working directory changes before the dialog is built, so anything the dialog writes there
  // from its start is seen as well.
  QVERIFY(QDir::setCurrent(dir.path()));
  {
    // The inner block destroys the dialog before the file is looked at, so that cleaning up on
    // Exit and on destruction are both covered.
    DialogFixture f;
    QFile temp(QStringLiteral("QRTEMP.BMP"));
    QVERIFY(temp.open(QIODevice::WriteOnly));
    temp.write("mine");
    temp.close();
    QImage picture(64, 48, QImage::Format_RGB32);
    picture.fill(Qt::gray);
    const QString jpeg = f.Path(QStringLiteral("grey.jpg"));
    QVERIFY(picture.save(jpeg, "JPG"));
    // The answer is queued before OnLoadImage asks for a file name.
    f.fileAnswers << jpeg;
    f.Dlg().OnLoadImage();
    // Proves that the JPEG was opened and shown; without it the file would be untouched simply
    // because nothing happened.
    QCOMPARE(f.Dlg().m_stcStill.Picture().size(), QSize(64, 48));
    f.Click(IDCANCEL);  // Exit
    QVERIFY(!f.Dlg().isVisible());
  }
  QFile temp(QStringLiteral("QRTEMP.BMP"));
  QVERIFY(temp.open(QIODevice::ReadOnly));
  QCOMPARE(temp.readAll(), QByteArray("mine"));
  // The directory must hold the user's file and nothing else, so a temporary file left under
  // another name fails too.
  QCOMPARE(QDir().entryList(QDir::Files | QDir::NoDotAndDotDot), QStringList{QStringLiteral("QRTEMP.BMP")});
  // Steps out of the temporary directory before its destructor deletes it.
  QDir::setCurrent(cwd);
}

QTEST_MAIN(DialogLayoutTest)
#include "dialog_layout_test.moc"
