// SPDX-License-Identifier: Apache-2.0
// The window as built: the arrangement at any size and scale factor, lists,
// initial state, button looks, colours on a light and a dark desktop, and
// the About box.
#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QFontDatabase>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QAbstractButton>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QScreen>
#include <QTest>
#include <QTimer>

#include "app/about_dialog.h"
#include "app/icon_button.h"
#include "app/symbol_area.h"
#include "support/window_fixture.h"

class WindowLayoutTest : public QObject {
  Q_OBJECT

 private slots:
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
  void darkDesktopGivesADarkWindow();
  void aFileOfTheUsersIsNeverRemoved();
  void labelsFitTheirTextInANarrowFont();
};

namespace {

// Where a control is in the window, by the window's parts.
enum class Region { CameraRow, Picture, RightColumn, BelowPicture };

QRect InWindow(QWidget* widget) { return QRect(widget->mapTo(widget->window(), QPoint(0, 0)), widget->size()); }

// The controls a user sees and works: the buttons, lists, boxes and labels
// of the window, not the frames and panes that hold them.
std::vector<QWidget*> VisibleControls(WindowFixture& f) {
  std::vector<QWidget*> controls;
  for (QWidget* widget : f.Window().centralWidget()->findChildren<QWidget*>()) {
    const bool control = qobject_cast<QAbstractButton*>(widget) != nullptr || qobject_cast<QComboBox*>(widget) != nullptr ||
                         qobject_cast<QAbstractScrollArea*>(widget) != nullptr || qobject_cast<QLabel*>(widget) != nullptr ||
                         qobject_cast<SymbolArea*>(widget) != nullptr;
    if (!control || !widget->isVisibleTo(&f.Window())) continue;
    // The parts of a list or box (its viewport and scroll bars) belong to it.
    if (qobject_cast<QAbstractScrollArea*>(widget->parentWidget()->parentWidget()) != nullptr ||
        qobject_cast<QAbstractScrollArea*>(widget->parentWidget()) != nullptr || qobject_cast<QComboBox*>(widget->parentWidget()) != nullptr)
      continue;
    controls.push_back(widget);
  }
  return controls;
}

// Each control wholly inside the window, at least its smallest sensible
// size, and not over another.
void CheckAllVisible(WindowFixture& f) {
  const QRect window = f.Window().rect();
  const std::vector<QWidget*> controls = VisibleControls(f);
  for (QWidget* control : controls) {
    const QString name = control->metaObject()->className() + QStringLiteral(" ") + control->objectName() +
                         QString::number(reinterpret_cast<quintptr>(control), 16);
    QVERIFY2(control->isVisible(), qPrintable(name));
    QVERIFY2(window.contains(InWindow(control)), qPrintable(name + QStringLiteral(" runs out of the window")));
    // The smallest size the layout may give it: its own minimum where set.
    QSize least = control->minimumSizeHint();
    if (control->minimumWidth() > 0) least.setWidth(control->minimumWidth());
    if (control->minimumHeight() > 0) least.setHeight(control->minimumHeight());
    QVERIFY2(control->width() >= least.width() && control->height() >= least.height(),
             qPrintable(name + QStringLiteral(" is cut")));
  }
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
void WindowLayoutTest::arrangement_data() {
  QTest::addColumn<QByteArray>("control");
  QTest::addColumn<int>("region");
  const auto row = [](const char* name, const char* control, Region region) {
    QTest::newRow(name) << QByteArray(control) << static_cast<int>(region);
  };
  row("capture size", "captureSizeCombo", Region::CameraRow);
  row("camera", "cameraCombo", Region::CameraRow);
  row("Start", "startButton", Region::CameraRow);
  row("About", "aboutButton", Region::CameraRow);
  row("result", "resultBox", Region::RightColumn);
  row("Copy", "copyButton", Region::RightColumn);
  row("history", "history", Region::RightColumn);
  row("input", "inputBox", Region::RightColumn);
  row("Encode", "encodeButton", Region::RightColumn);
  row("block size", "blockSizeCombo", Region::RightColumn);
  row("coding type", "codingCombo", Region::RightColumn);
  row("symbol area", "symbolArea", Region::RightColumn);
  row("input source", "sourceGroup", Region::BelowPicture);
  row("encode parameters", "parameterGroup", Region::BelowPicture);
  row("level", "levelLButton", Region::BelowPicture);
  row("mask", "maskCombo", Region::BelowPicture);
  row("log", "messageLog", Region::BelowPicture);
}

void WindowLayoutTest::arrangement() {
  QFETCH(QByteArray, control);
  QFETCH(int, region);
  WindowFixture f;
  const QRect picture = InWindow(f.Find("cameraView"));
  const QRect r = InWindow(f.Find(control.constData()));
  switch (static_cast<Region>(region)) {
    case Region::CameraRow:
      QVERIFY(r.bottom() < picture.top());
      break;
    case Region::RightColumn:
      QVERIFY(r.left() > picture.right());
      QVERIFY(r.top() >= picture.top());
      break;
    case Region::BelowPicture:
      QVERIFY(r.top() > picture.bottom());
      QVERIFY(r.right() <= picture.right() + 1);
      break;
    case Region::Picture:
      break;
  }
  // Down the right column: result, input, the encoder's row, the symbol area.
  const char* order[] = {"resultBox", "history", "inputBox", "encodeButton", "codingCombo", "symbolArea"};
  for (std::size_t i = 1; i < std::size(order); ++i) {
    QVERIFY(InWindow(f.Find(order[i - 1])).bottom() < InWindow(f.Find(order[i])).top());
  }
}

void WindowLayoutTest::resizingGrowsThePictureOnly() {
  WindowFixture f;
  MainWindow& dlg = f.Window();
  const QSize picture = f.Find("cameraView")->size();
  const int column = f.Find("symbolArea")->width();
  dlg.resize(dlg.size() + QSize(300, 200));
  QCoreApplication::processEvents();
  QCOMPARE(f.Find("cameraView")->width(), picture.width() + 300);
  QVERIFY(f.Find("cameraView")->height() > picture.height());
  QCOMPARE(f.Find("symbolArea")->width(), column);
  CheckAllVisible(f);
}

// Also run with QT_SCALE_FACTOR=1.5: the smallest window still shows every
// control whole and fits a 1920 x 1080 screen at that scale.
void WindowLayoutTest::everyControlVisibleAtTheSmallestSize() {
  WindowFixture f;
  MainWindow& dlg = f.Window();
  const bool scaled = qEnvironmentVariable("QT_SCALE_FACTOR") == QStringLiteral("1.5");
  if (scaled) QCOMPARE(dlg.devicePixelRatioF(), 1.5);
  const QSize least = dlg.minimumSizeHint();
  QVERIFY(least.isValid());
  qInfo("smallest window %d x %d, first size %d x %d, screen %d x %d", least.width(), least.height(), dlg.width(),
        dlg.height(), dlg.screen()->availableGeometry().width(), dlg.screen()->availableGeometry().height());
  // The first size fits the screen wherever the smallest one does.
  const QSize available = dlg.screen()->availableGeometry().size();
  if (least.width() <= available.width() && least.height() <= available.height()) {
    QVERIFY(dlg.width() <= available.width() && dlg.height() <= available.height());
  }
  const QSize screen = scaled ? QSize(1280, 680) : QSize(1920, 1020);  // less the panels
  QVERIFY2(least.width() <= screen.width() && least.height() <= screen.height(),
           qPrintable(QStringLiteral("%1 x %2").arg(least.width()).arg(least.height())));
  CheckAllVisible(f);
  dlg.resize(QSize(1, 1));
  QCoreApplication::processEvents();
  QCOMPARE(dlg.size(), dlg.minimumSize().expandedTo(least));
  CheckAllVisible(f);
  QVERIFY(f.Find("cameraView")->width() >= 160);
}

// Tab goes along the camera row, then down the right column (Copy, above
// the result, before it; the history's search before its list).
void WindowLayoutTest::tabFollowsTheArrangement() {
  WindowFixture f;
  f.Find("captureSizeCombo")->setFocus(Qt::TabFocusReason);
  QList<QWidget*> visited{QApplication::focusWidget()};
  for (int i = 0; i < 12; ++i) {
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    visited << QApplication::focusWidget();
  }
  // Stop, Open link, Clear and Export are disabled without a camera, a link
  // and a history; Start and
  // Read without a camera in the list.
  QList<QWidget*> expected = {f.Find("captureSizeCombo"), f.Find("cameraCombo"), f.Find("startButton"), f.Find("readButton"),
                              f.Find("exitButton"),       f.Find("aboutButton"), f.Find("copyButton"),  f.Find("resultBox"),
                              f.Find("historySearch"),    f.Find("history"),     f.Find("historyDeleteButton"),
                              f.Find("inputBox"),    f.Find("blockSizeCombo"),
                              f.Find("encodeButton"),     f.Find("saveButton"),  f.Find("codingCombo"), f.Find("fromTextButton")};
  if (f.Combo("cameraCombo")->count() == 0) {
    expected.removeOne(f.Find("startButton"));
    expected.removeOne(f.Find("readButton"));
  }
  expected.resize(visited.size());
  QCOMPARE(visited, expected);
}

void WindowLayoutTest::captureSizeList() {
  WindowFixture f;
  auto* combo = f.Find<QComboBox>("captureSizeCombo");
  QStringList entries;
  for (int i = 0; i < combo->count(); ++i) entries << combo->itemText(i);
  QCOMPARE(entries, (QStringList{"160 x 120", "176 x 144", "320 x 240", "352 x 288", "640 x 480"}));
  QCOMPARE(combo->currentText(), QStringLiteral("640 x 480"));
}

void WindowLayoutTest::initialSelections() {
  WindowFixture f;
  QCOMPARE(f.Window().windowTitle(), QStringLiteral("Talmora BarCode 2D"));
  QVERIFY(f.Find<QRadioButton>("levelMButton")->isChecked());
  QVERIFY(f.Find<QRadioButton>("fromTextButton")->isChecked());
  QCOMPARE(f.Find<QComboBox>("maskCombo")->currentText(), QStringLiteral("Auto Select"));
  QCOMPARE(f.Find<QComboBox>("blockSizeCombo")->currentText(), QStringLiteral("4"));
  QCOMPARE(f.Find<QComboBox>("codingCombo")->currentText(), QStringLiteral("Byte"));
  QCOMPARE(f.Find<QComboBox>("maskCombo")->count(), 9);
  QVERIFY(!f.Find("browseButton")->isEnabled());
  QVERIFY(f.Find("inputBox")->isEnabled());
  QCOMPARE(f.Find("startButton")->isEnabled(), f.Combo("cameraCombo")->count() > 0);
  QVERIFY(!f.Find("stopButton")->isEnabled());
  QVERIFY(f.Window().picturePath().isEmpty());
  QCOMPARE(f.Window().encoderPane().symbolInfo().codingType, 4);
  QCOMPARE(f.Window().encoderPane().symbolInfo().mask, 8);
  QCOMPARE(f.Window().encoderPane().moduleSize(), 4);
}

void WindowLayoutTest::hiddenControlsStayHidden() {
  WindowFixture f;
  // Two rounds of the input-source radios and a level change.
  f.Click("fromFileButton");
  f.Click("fromTextButton");
  f.Click("levelQButton");
  // The decoder's statistics of old are nowhere to be seen.
  for (QLabel* label : f.Window().findChildren<QLabel*>()) {
    if (label->text() == QStringLiteral("source") || label->text().contains(QStringLiteral("误")) ||
        label->text() == QStringLiteral("总计")) {
      QVERIFY2(!label->isVisible(), qPrintable(label->text()));
    }
  }
  QVERIFY(f.Find("encodeButton")->isVisible());
}

void WindowLayoutTest::iconButtonsAreSetUp() {
  WindowFixture f;
  struct Row {
    const char* button;
    const char* tooltip;
  };
  const Row rows[] = {
      {"startButton", "Start capture"},   {"stopButton", "Stop capture"},       {"exitButton", "Exit the program"},
      {"readButton", "QR Code recognize"}, {"aboutButton", "About QR project and brenlix"},
      {"pauseButton", "Hold the camera's picture"},
  };
  for (const Row& row : rows) {
    auto* button = f.Find<IconButton>(row.button);
    QCOMPARE(button->toolTip(), QString::fromUtf8(row.tooltip));
    QCOMPARE(button->backgroundColor(), QColor(0xDD, 0xDD, 0xDD));
    QCOMPARE(button->hoverTextColor(), QColor(0, 0, 0x8D));
    QCOMPARE(button->cursor().shape(), Qt::BitmapCursor);
  }
}

void WindowLayoutTest::greyBackground() {
  WindowFixture f;
  const QImage shot = f.Window().grab().toImage();
  const QRect about = InWindow(f.Find("aboutButton"));
  const QPoint beside(about.left() - 10, about.center().y());
  QCOMPARE(QColor(shot.pixel(beside * shot.devicePixelRatio())), QColor(0xDD, 0xDD, 0xDD));  // the window beside About
  const auto* log = f.Find<QPlainTextEdit>("messageLog");
  QCOMPARE(log->palette().color(QPalette::Base), QColor(0xDD, 0xDD, 0xDD));  // read-only box
  const auto* input = f.Find<QPlainTextEdit>("inputBox");
  QVERIFY(input->palette().color(QPalette::Active, QPalette::Base) != QColor(0xDD, 0xDD, 0xDD));
}

void WindowLayoutTest::aboutEntryOpensTheAboutBox() {
  WindowFixture f;
  auto* about = f.Find<QAction>("aboutAction");
  QCOMPARE(about->text(), QStringLiteral("&About Talmora BarCode 2D"));
  QVERIFY(f.Window().menuBar()->actions().last()->menu()->actions().contains(about));  // in the Help menu
  QString title;
  bool hasLogo = false;
  bool fitsItsTitle = false;
  bool sizedToContents = false;
  bool closedByItsButton = false;
  QString version;
  QTimer::singleShot(0, [&] {
    QWidget* box = QApplication::activeModalWidget();
    if (auto* dlg = qobject_cast<AboutDialog*>(box)) {
      title = dlg->windowTitle();
      if (auto* line = dlg->findChild<QLabel*>("version")) version = line->text();
      auto* logo = dlg->findChild<QLabel*>("logo");
      hasLogo = logo != nullptr && logo->pixmap().size() == QSize(197, 81);
      fitsItsTitle = dlg->width() >= AboutDialog::TitleWidth(title);
      sizedToContents = dlg->size() == dlg->sizeHint();
      if (auto* close = dlg->findChild<QPushButton*>("closeButton")) {
        close->click();
        closedByItsButton = !dlg->isVisible();
      }
    }
    if (box != nullptr) box->close();
  });
  about->trigger();
  QCOMPARE(title, QStringLiteral("About Talmora BarCode 2D"));
  // The project's version, as --version gives it.
  QCOMPARE(version, QStringLiteral("Version " BARCODE2D_VERSION));
  QVERIFY(hasLogo);
  QVERIFY(fitsItsTitle);
  QVERIFY(sizedToContents);
  QVERIFY(closedByItsButton);
}

namespace {

QColor BesideAbout(WindowFixture& f) {
  const QImage shot = f.Window().grab().toImage();
  const QRect about = InWindow(f.Find("aboutButton"));
  return QColor(shot.pixel(QPoint(about.left() - 10, about.center().y()) * shot.devicePixelRatio()));
}

}  // namespace

// A dark desktop gives a dark window, its read-only boxes and buttons too;
// when the desktop turns light while the program runs, the light grey is back.
void WindowLayoutTest::darkDesktopGivesADarkWindow() {
  const QPalette light = QApplication::palette();
  const QPalette dark(QColor(0x35, 0x35, 0x35));
  QVERIFY(dark.color(QPalette::WindowText).lightness() > dark.color(QPalette::Window).lightness());
  QApplication::setPalette(dark);
  {
    WindowFixture f;
    const QColor window = dark.color(QPalette::Window);
    QCOMPARE(BesideAbout(f), window);
    QCOMPARE(f.Find<QPlainTextEdit>("messageLog")->palette().color(QPalette::Base), window);
    QCOMPARE(f.Find<IconButton>("startButton")->backgroundColor(), window);
    QVERIFY(f.Find<IconButton>("startButton")->hoverTextColor().lightness() > window.lightness());
    QCOMPARE(f.Find<QPlainTextEdit>("inputBox")->palette().color(QPalette::Active, QPalette::Base),
             dark.color(QPalette::Base));

    QApplication::setPalette(light);
    QCoreApplication::processEvents();
    QCOMPARE(BesideAbout(f), QColor(0xDD, 0xDD, 0xDD));
    QCOMPARE(f.Find<QPlainTextEdit>("messageLog")->palette().color(QPalette::Base), QColor(0xDD, 0xDD, 0xDD));
    QCOMPARE(f.Find<IconButton>("startButton")->hoverTextColor(), QColor(0, 0, 0x8D));
  }
  QApplication::setPalette(light);
}

// A QRTEMP.BMP in the working directory is the user's: neither written nor
// removed, also when a JPEG is opened (the still's file is a private one).
void WindowLayoutTest::aFileOfTheUsersIsNeverRemoved() {
  const QString cwd = QDir::currentPath();
  QTemporaryDir dir;
  QVERIFY(QDir::setCurrent(dir.path()));
  {
    WindowFixture f;
    QFile temp(QStringLiteral("QRTEMP.BMP"));
    QVERIFY(temp.open(QIODevice::WriteOnly));
    temp.write("mine");
    temp.close();
    QImage picture(64, 48, QImage::Format_RGB32);
    picture.fill(Qt::gray);
    const QString jpeg = f.Path(QStringLiteral("grey.jpg"));
    QVERIFY(picture.save(jpeg, "JPG"));
    f.fileAnswers << jpeg;
    f.Window().loadPicture();
    QCOMPARE(f.Window().cameraView().still().picture().size(), QSize(64, 48));
    f.Click("exitButton");  // Exit
    QVERIFY(!f.Window().isVisible());
  }
  QFile temp(QStringLiteral("QRTEMP.BMP"));
  QVERIFY(temp.open(QIODevice::ReadOnly));
  QCOMPARE(temp.readAll(), QByteArray("mine"));
  QCOMPARE(QDir().entryList(QDir::Files | QDir::NoDotAndDotDot), QStringList{QStringLiteral("QRTEMP.BMP")});
  QDir::setCurrent(cwd);
}

// Under a font whose average character is narrow (as zh_CN's CJK fonts), the
// right column keeps room for every label and button in it.
void WindowLayoutTest::labelsFitTheirTextInANarrowFont() {
  const QFont before = QApplication::font();
  QFont narrow(QStringLiteral("WenQuanYi Zen Hei"));
  narrow.setPointSize(9);
  narrow.setLetterSpacing(QFont::PercentageSpacing, 160);  // wide letters, whatever the average says
  QApplication::setFont(narrow);
  {
    WindowFixture f;
    f.Window().show();
    QVERIFY(QTest::qWaitForWindowExposed(&f.Window()));
    for (QLabel* label : f.Window().resultPane().findChildren<QLabel*>()) {
      if (!label->isVisible() || label->text().isEmpty() || label->wordWrap()) continue;
      QVERIFY2(label->width() >= label->minimumSizeHint().width(), qPrintable(label->text()));
    }
    for (QAbstractButton* button : f.Window().resultPane().findChildren<QAbstractButton*>()) {
      if (!button->isVisible()) continue;
      QVERIFY2(button->width() >= button->minimumSizeHint().width(), qPrintable(button->text()));
    }
  }
  QApplication::setFont(before);
}

QTEST_MAIN(WindowLayoutTest)
#include "window_layout_test.moc"
