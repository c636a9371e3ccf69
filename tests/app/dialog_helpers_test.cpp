// The dialog's helpers that the decode side builds on: the log lines,
// centring a picture in the picture area and showing a still from its file.
#include <QTest>

#include "app/image_view.h"
#include "image/bmp_file.h"
#include "res/resource.h"
#include "support/dialog_fixture.h"

class DialogHelpersTest : public QObject {
  Q_OBJECT

 private slots:
  void appendLogNumber_data();
  void appendLogNumber();
  void centerPicture_data();
  void centerPicture();
  void showStill_data();
  void showStill();
  void showStillWithoutItsFile();
};

void DialogHelpersTest::appendLogNumber_data() {
  QTest::addColumn<int>("n");
  QTest::addColumn<QString>("line");
  QTest::newRow("decimal") << 21 << "Corrected 21 bad models\r\n";
  QTest::newRow("zero") << 0 << "Corrected 0 bad models\r\n";
  QTest::newRow("negative in hex") << static_cast<int>(0x80000001u) << "Corrected 0x80000001 bad models\r\n";
  QTest::newRow("lower-case digits") << static_cast<int>(0x8000000Au) << "Corrected 0x8000000a bad models\r\n";
}

void DialogHelpersTest::appendLogNumber() {
  QFETCH(int, n);
  QFETCH(QString, line);
  DialogFixture f;
  f.Dlg().m_strLog.clear();
  f.Dlg().AppendLog(QStringLiteral("first"));
  f.Dlg().AppendLogNumber(QStringLiteral("Corrected "), n, QStringLiteral(" bad models"));
  QCOMPARE(f.Dlg().m_strLog, QStringLiteral("first\r\n") + line);
}

void DialogHelpersTest::centerPicture_data() {
  QTest::addColumn<QSize>("picture");
  QTest::addColumn<QPoint>("topLeft");
  QTest::newRow("640 x 480: centred, 3 lower") << QSize(640, 480) << QPoint(12, 41);
  QTest::newRow("160 x 120") << QSize(160, 120) << QPoint(252, 221);
  QTest::newRow("exactly the area") << QSize(656, 496) << QPoint(4, 33);
  QTest::newRow("wider than the area") << QSize(657, 100) << QPoint(8, 34);
  QTest::newRow("taller than the area") << QSize(100, 497) << QPoint(8, 34);
}

void DialogHelpersTest::centerPicture() {
  QFETCH(QSize, picture);
  QFETCH(QPoint, topLeft);
  DialogFixture f;
  f.Dlg().m_nImageWidth = picture.width();
  f.Dlg().m_nImageHeight = picture.height();
  f.Dlg().CenterPicture();
  QCOMPARE(f.Dlg().m_rcCentered.ToQRect(), QRect(topLeft, picture));
}

void DialogHelpersTest::showStill_data() {
  QTest::addColumn<QSize>("picture");
  QTest::addColumn<bool>("inTheView");
  QTest::newRow("640 x 480 in the still") << QSize(640, 480) << false;
  QTest::newRow("641 wide in the view") << QSize(641, 100) << true;
}

void DialogHelpersTest::showStill() {
  QFETCH(QSize, picture);
  QFETCH(bool, inTheView);
  DialogFixture f;
  CBarcodeDlg& dlg = f.Dlg();
  dlg.m_pImage = std::make_unique<DibImage>();
  QVERIFY(CreateDibImage(*dlg.m_pImage, picture.width(), picture.height()));
  const QString path = f.Path(QStringLiteral("still.bmp"));
  QVERIFY(WriteBmpFile(path.toStdString(), *dlg.m_pImage));
  dlg.m_strImagePath = path;
  dlg.m_nImageWidth = picture.width();
  dlg.m_nImageHeight = picture.height();
  dlg.CenterPicture();
  QVERIFY(dlg.ShowStill());
  QVERIFY(f.messages.isEmpty());
  if (inTheView) {
    QCOMPARE(dlg.m_pImageView->geometry(), dlg.m_rcPicture.ToQRect());
    QVERIFY(dlg.m_stcStill.geometry().isEmpty());
    QVERIFY(dlg.m_hStill.isNull());
  } else {
    QCOMPARE(dlg.m_stcStill.geometry(), dlg.m_rcCentered.ToQRect());
    QCOMPARE(dlg.m_stcStill.pixmap().size(), picture);
    QVERIFY(dlg.m_pImageView->geometry().isEmpty());
  }
}

void DialogHelpersTest::showStillWithoutItsFile() {
  DialogFixture f;
  f.Dlg().m_strImagePath = f.Path(QStringLiteral("missing.bmp"));
  QVERIFY(!f.Dlg().ShowStill());
  QCOMPARE(f.messages, QStringList{QStringLiteral("Read Temp File Failed!")});
}

QTEST_MAIN(DialogHelpersTest)
#include "dialog_helpers_test.moc"
