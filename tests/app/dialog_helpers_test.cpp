// The dialog's helpers that the decode side builds on: the log lines,
// fitting a picture into the picture pane and showing a still from its file.
#include <QStackedLayout>
#include <QTest>

#include "image/bmp_file.h"
#include "res/resource.h"
#include "support/dialog_fixture.h"

using namespace qr2d::engine;

class DialogHelpersTest : public QObject {
  Q_OBJECT

 private slots:
  void appendLogNumber_data();
  void appendLogNumber();
  void stillFitsThePane_data();
  void stillFitsThePane();
  void showStillWithoutItsFile();
};

void DialogHelpersTest::appendLogNumber_data() {
  QTest::addColumn<int>("n");
  QTest::addColumn<QString>("line");
  QTest::newRow("decimal") << 21 << "Corrected 21 bad models\r\n";
  QTest::newRow("zero") << 0 << "Corrected 0 bad models\r\n";
  // The value is given as unsigned bits and cast, because it is negative as an int. Numbers from
  // zero up are logged in decimal, negative ones as their 32 bits in hex.
  QTest::newRow("negative in hex") << static_cast<int>(0x80000001u) << "Corrected 0x80000001 bad models\r\n";
  // The A in the value must come out as a small a.
  QTest::newRow("lower-case digits") << static_cast<int>(0x8000000Au) << "Corrected 0x8000000a bad models\r\n";
}

void DialogHelpersTest::appendLogNumber() {
  QFETCH(int, n);
  QFETCH(QString, line);
  DialogFixture f;
  // Starts from an empty log, so the whole string can be compared, line ends included.
  f.Dlg().m_strLog.clear();
  f.Dlg().AppendLog(QStringLiteral("first"));
  f.Dlg().AppendLogNumber(QStringLiteral("Corrected "), n, QStringLiteral(" bad models"));
  QCOMPARE(f.Dlg().m_strLog, QStringLiteral("first\r\n") + line);
}

// Any picture, small or large, fills the pane as far as its shape allows,
// centred: the whole picture is seen and nothing is stretched.
void DialogHelpersTest::stillFitsThePane_data() {
  QTest::addColumn<QSize>("picture");
  QTest::newRow("640 x 480") << QSize(640, 480);
  QTest::newRow("160 x 120 grows") << QSize(160, 120);
  QTest::newRow("6000 x 4000 shrinks") << QSize(3000, 2000);
  QTest::newRow("tall") << QSize(100, 1000);
}

void DialogHelpersTest::stillFitsThePane() {
  QFETCH(QSize, picture);
  DialogFixture f;
  CBarcodeDlg& dlg = f.Dlg();
  dlg.m_pImage = std::make_unique<DibImage>();
  QVERIFY(CreateDibImage(*dlg.m_pImage, picture.width(), picture.height()));
  const QString path = f.Path(QStringLiteral("still.bmp"));
  // ShowStill() reads the picture from m_strImagePath, so the file must be written before the
  // call.
  QVERIFY(WriteBmpFile(path.toStdString(), *dlg.m_pImage));
  dlg.m_strImagePath = path;
  QVERIFY(dlg.ShowStill());
  QVERIFY(f.messages.isEmpty());
  QCOMPARE(dlg.m_pPictureStack->currentWidget(), &dlg.m_stcStill);
  QCOMPARE(dlg.m_stcStill.Picture().size(), picture);
  // The picture's corners in the pane's coordinates, which the checks below compare with the pane.
  const QRectF shown = dlg.m_stcStill.PictureToWidget().mapRect(QRectF(QPointF(0, 0), QSizeF(picture)));
  const QRectF pane = dlg.m_stcStill.rect();
  // Half a pixel of slack on each side allows for rounding in the scaling.
  QVERIFY2(pane.adjusted(-0.5, -0.5, 0.5, 0.5).contains(shown), "the picture runs over the pane");
  // At least one direction must be filled: the 100 x 1000 picture reaches top and bottom and
  // leaves room at the sides.
  QVERIFY(qAbs(shown.width() - pane.width()) < 1 || qAbs(shown.height() - pane.height()) < 1);
  // Compares the two shapes without dividing: 640 x 480 shown at 320 x 240 gives 320 * 480 = 240 *
  // 640 = 153600. Stretching one side would make the products differ.
  QCOMPARE(qRound(shown.width() * picture.height()), qRound(shown.height() * picture.width()));
  QVERIFY(qAbs(shown.center().x() - pane.center().x()) < 1 && qAbs(shown.center().y() - pane.center().y()) < 1);
}

void DialogHelpersTest::showStillWithoutItsFile() {
  DialogFixture f;
  // The path lies in the fixture's folder, but no file is written there, so reading fails; the
  // user must be told exactly once.
  f.Dlg().m_strImagePath = f.Path(QStringLiteral("missing.bmp"));
  QVERIFY(!f.Dlg().ShowStill());
  QCOMPARE(f.messages, QStringList{QStringLiteral("Read Temp File Failed!")});
}

QTEST_MAIN(DialogHelpersTest)
#include "dialog_helpers_test.moc"
