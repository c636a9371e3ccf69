// The dialog as built from its template: layout, lists, initial state,
// hidden controls, button looks, colours and the About entry.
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
#include <QTest>
#include <QTimer>

#include "app/about_dlg.h"
#include "app/dialog_units.h"
#include "app/image_view.h"
#include "res/dialog_template.h"
#include "res/resource.h"
#include "support/dialog_fixture.h"

class DialogLayoutTest : public QObject {
  Q_OBJECT

 private slots:
  void mulDivRoundsHalvesAwayFromZero_data();
  void mulDivRoundsHalvesAwayFromZero();
  void ninePointBaseUnits();
  void layoutRectangles_data();
  void layoutRectangles();
  void captureSizeList();
  void initialSelections();
  void hiddenControlsStayHidden();
  void iconButtonsAreSetUp();
  void greyBackground();
  void aboutEntryOpensTheAboutBox();
  void temporaryPictureIsRemovedAtExit();
};

void DialogLayoutTest::mulDivRoundsHalvesAwayFromZero_data() {
  QTest::addColumn<int>("a");
  QTest::addColumn<int>("b");
  QTest::addColumn<int>("c");
  QTest::addColumn<int>("result");
  QTest::newRow("exact") << 8 << 6 << 4 << 12;
  QTest::newRow("half up") << 565 << 6 << 4 << 848;
  QTest::newRow("below half") << 7 << 3 << 4 << 5;
  QTest::newRow("negative half") << -1 << 6 << 4 << -2;
  QTest::newRow("zero divisor") << 1 << 1 << 0 << -1;
}

void DialogLayoutTest::mulDivRoundsHalvesAwayFromZero() {
  QFETCH(int, a);
  QFETCH(int, b);
  QFETCH(int, c);
  QFETCH(int, result);
  QCOMPARE(MulDiv(a, b, c), result);
}

// 9-point 宋体 (or its stand-in) gives the 6 x 12 base units the template's
// geometry was drawn for.
void DialogLayoutTest::ninePointBaseUnits() {
  if (!QFontDatabase::families().contains(QStringLiteral("WenQuanYi Zen Hei"))) {
    QSKIP("fonts-wqy-zenhei is not installed");
  }
  const QFont font = ResolveDialogFont(kMainDialogTemplate.fontFace, kMainDialogTemplate.pointSize);
  QCOMPARE(font.family(), QStringLiteral("WenQuanYi Zen Hei"));
  const DialogBaseUnits units = GetDialogBaseUnits(font);
  QCOMPARE(units.cx, 6);
  QCOMPARE(units.cy, 12);
  DialogFixture f;
  QCOMPARE(f.Dlg().size(), QSize(993, 684));
  QCOMPARE(f.Item(IDC_ENCODE)->geometry(), QRect(848, 345, 57, 21));
}

void DialogLayoutTest::layoutRectangles_data() {
  QTest::addColumn<int>("id");
  QTest::addColumn<int>("x");
  QTest::addColumn<int>("y");
  QTest::addColumn<int>("right");   // from the client's right edge (width - right)
  QTest::addColumn<int>("height");
  QTest::newRow("picture group") << IDC_PICTURE_GROUP << 4 << 30 << -1 << 496;
  QTest::newRow("result box") << IDC_RESULT << 664 << 36 << 4 << 145;
  QTest::newRow("input box") << IDC_INPUT << 664 << 194 << 4 << 147;
  QTest::newRow("symbol area") << IDC_SYMBOL_AREA << 664 << 366 << 4 << 310;
}

void DialogLayoutTest::layoutRectangles() {
  QFETCH(int, id);
  QFETCH(int, x);
  QFETCH(int, y);
  QFETCH(int, right);
  QFETCH(int, height);
  DialogFixture f;
  const QRect r = f.Item(id)->geometry();
  QCOMPARE(r.topLeft(), QPoint(x, y));
  QCOMPARE(r.height(), height);
  if (right < 0) {
    QCOMPARE(r.width(), 656);
    QCOMPARE(f.Dlg().m_rcPicture.ToQRect(), r);
  } else {
    QCOMPARE(f.Dlg().width() - (r.x() + r.width()), right);
  }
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
  QCOMPARE(qobject_cast<QComboBox*>(f.Item(IDC_MASK))->count(), 9);
  QVERIFY(!f.Item(IDC_BROWSE)->isEnabled());
  QVERIFY(f.Item(IDC_INPUT)->isEnabled());
  QVERIFY(f.Item(IDC_START)->isEnabled());
  QVERIFY(!f.Item(IDC_STOP)->isEnabled());
  QCOMPARE(f.Dlg().m_strImagePath, QStringLiteral("./QRTEMP.BMP"));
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
    if (c.id != IDC_STATIC) QVERIFY2(!f.Item(c.id)->isVisible(), qPrintable(QString::number(c.id)));
  }
  for (QLabel* label : f.Dlg().findChildren<QLabel*>()) {
    if (label->text() == QStringLiteral("source") || label->text().contains(QStringLiteral("误")) ||
        label->text() == QStringLiteral("总计")) {
      QVERIFY2(!label->isVisible(), qPrintable(label->text()));
    }
  }
  QVERIFY(hidden > 10);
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
  for (const Row& row : rows) {
    QCOMPARE(row.button->toolTip(), QString::fromUtf8(row.tooltip));
    QCOMPARE(row.button->IsDefault(), row.isDefault);
    QCOMPARE(row.button->GetStateColor(CIconButton::BTNST_COLOR_BK_OUT), 0xDDDDDDu);
    QCOMPARE(row.button->GetStateColor(CIconButton::BTNST_COLOR_BK_IN), 0xDDDDDDu);
    QCOMPARE(row.button->GetStateColor(CIconButton::BTNST_COLOR_BK_FOCUS), 0xDDDDDDu);
    QCOMPARE(ColorFromRef(row.button->GetStateColor(CIconButton::BTNST_COLOR_FG_IN)), QColor(0, 0, 0x8D));
    QCOMPARE(row.button->cursor().shape(), Qt::BitmapCursor);
  }
}

void DialogLayoutTest::greyBackground() {
  DialogFixture f;
  const QImage shot = f.Dlg().grab().toImage();
  QCOMPARE(QColor(shot.pixel(700, 20)), QColor(0xDD, 0xDD, 0xDD));  // the dialog beside the About button
  const auto* log = qobject_cast<QPlainTextEdit*>(f.Item(IDC_LOG));
  QCOMPARE(log->palette().color(QPalette::Base), QColor(0xDD, 0xDD, 0xDD));  // read-only box
  const auto* input = qobject_cast<QPlainTextEdit*>(f.Item(IDC_INPUT));
  QVERIFY(input->palette().color(QPalette::Active, QPalette::Base) != QColor(0xDD, 0xDD, 0xDD));
}

void DialogLayoutTest::aboutEntryOpensTheAboutBox() {
  DialogFixture f;
  auto* menu = f.Dlg().findChild<QMenu*>();
  QVERIFY(menu != nullptr);
  QCOMPARE(menu->actions().size(), 1);
  QAction* about = menu->actions().first();
  QCOMPARE(about->text(), QString::fromUtf8(kStringAboutBox));
  QString title;
  bool hasLogo = false;
  QTimer::singleShot(0, [&] {
    QWidget* box = QApplication::activeModalWidget();
    if (auto* dlg = qobject_cast<CAboutDlg*>(box)) {
      title = dlg->windowTitle();
      auto* logo = qobject_cast<QLabel*>(dlg->GetDlgItem(IDC_LOGO));
      hasLogo = logo != nullptr && logo->pixmap().size() == QSize(197, 81);
    }
    if (box != nullptr) box->close();
  });
  about->trigger();
  QCOMPARE(title, QStringLiteral("About Talmora BarCode 2D"));
  QVERIFY(hasLogo);
}

void DialogLayoutTest::temporaryPictureIsRemovedAtExit() {
  const QString cwd = QDir::currentPath();
  QTemporaryDir dir;
  QVERIFY(QDir::setCurrent(dir.path()));
  {
    DialogFixture f;
    QFile temp(QStringLiteral("QRTEMP.BMP"));
    QVERIFY(temp.open(QIODevice::WriteOnly));
    temp.close();
    f.Click(IDCANCEL);  // Exit
    QVERIFY(!f.Dlg().isVisible());
    QVERIFY(!QFile::exists(QStringLiteral("QRTEMP.BMP")));
    QVERIFY(f.Dlg().m_pImageView == nullptr);
  }
  QDir::setCurrent(cwd);
}

QTEST_MAIN(DialogLayoutTest)
#include "dialog_layout_test.moc"
