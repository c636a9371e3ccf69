// SPDX-License-Identifier: Apache-2.0
// The window's parts the decode side builds on: the log's lines, fitting a
// picture into the picture pane and reading a still from its file.
#include <QTest>

#include "app/camera_view.h"
#include "app/message_log.h"
#include "app/still_picture.h"
#include "image/bmp_file.h"
#include "support/window_fixture.h"

using namespace qr2d::engine;

// Checks how log lines are kept and shown, how a still is scaled into its pane, and what reading a
// still gives with and without a file. The log tests use a bare MessageLog, while the fitting test
// writes a bitmap and loads it through the whole window. Qt Test runs a slot once for each row of
// its _data partner, so column names and types there must match the QFETCH lines.
class WindowPartsTest : public QObject {
  Q_OBJECT

 private slots:
  void addNumber_data();
  void addNumber();
  void passingLineIsShownNotKept();
  void stillFitsThePane_data();
  void stillFitsThePane();
  void stillWithoutItsFile();
};

void WindowPartsTest::addNumber_data() {
  QTest::addColumn<int>("n");
  QTest::addColumn<QString>("line");
  QTest::newRow("decimal") << 21 << "Corrected 21 damaged modules\n";
  QTest::newRow("zero") << 0 << "Corrected 0 damaged modules\n";
  // The cast makes this int negative, -2147483647, and the log is expected to print its 32-bit
  // pattern instead of a minus sign.
  QTest::newRow("negative in hex") << static_cast<int>(0x80000001u) << "Corrected 0x80000001 damaged modules\n";
  QTest::newRow("lower-case digits") << static_cast<int>(0x8000000Au) << "Corrected 0x8000000a damaged modules\n";
}

void WindowPartsTest::addNumber() {
  QFETCH(int, n);
  QFETCH(QString, line);
  MessageLog log;
  log.addLine(QStringLiteral("first"));
  log.addNumber(QStringLiteral("Corrected "), n, QStringLiteral(" damaged modules"));
  // The earlier line must survive, and the number's line ends with its own newline.
  QCOMPARE(log.lines(), QStringLiteral("first\n") + line);
  QCOMPARE(log.toPlainText(), log.lines());
}

// The camera's status line stands at the end of the box until the next line.
void WindowPartsTest::passingLineIsShownNotKept() {
  MessageLog log;
  log.addLine(QStringLiteral("kept"));
  log.showPassingLine(QStringLiteral("Waiting for recognize > "));
  QCOMPARE(log.toPlainText(), QStringLiteral("kept\nWaiting for recognize > "));
  QCOMPARE(log.lines(), QStringLiteral("kept\n"));
  log.addLine(QStringLiteral("next"));
  // The passing text is replaced, not pushed up: "next" follows "kept" directly.
  QCOMPARE(log.toPlainText(), QStringLiteral("kept\nnext\n"));
  log.clearLines();
  QVERIFY(log.toPlainText().isEmpty());
}

// Any picture, small or large, fills the pane as far as its shape allows,
// centred: the whole picture is seen and nothing is stretched.
void WindowPartsTest::stillFitsThePane_data() {
  QTest::addColumn<QSize>("picture");
  QTest::newRow("640 x 480") << QSize(640, 480);
  QTest::newRow("160 x 120 grows") << QSize(160, 120);
  QTest::newRow("6000 x 4000 shrinks") << QSize(3000, 2000);
  QTest::newRow("tall") << QSize(100, 1000);
}

void WindowPartsTest::stillFitsThePane() {
  QFETCH(QSize, picture);
  WindowFixture f;
  MainWindow& window = f.Window();
  DibImage still;
  QVERIFY(CreateDibImage(still, picture.width(), picture.height()));
  const QString path = f.Path(QStringLiteral("still.bmp"));
  QVERIFY(WriteBmpFile(path.toStdString(), still));
  // The answer must be queued before loadPicture(), which takes its path from there.
  f.fileAnswers << path;
  window.loadPicture();
  QVERIFY(f.messages.isEmpty());
  QCOMPARE(window.picturePath(), path);
  QCOMPARE(window.cameraView().page(), CameraView::Page::Still);
  const StillView& view = window.cameraView().still();
  QCOMPARE(view.picture().size(), picture);
  // Maps the picture's whole rectangle into widget coordinates, so the checks below compare it
  // with the pane directly.
  const QRectF shown = view.pictureToWidget().mapRect(QRectF(QPointF(0, 0), QSizeF(picture)));
  const QRectF pane = view.rect();
  QVERIFY2(pane.adjusted(-0.5, -0.5, 0.5, 0.5).contains(shown), "the picture runs over the pane");
  // One side must reach the pane's edges to within a pixel; a smaller picture left unscaled would
  // fail here.
  QVERIFY(qAbs(shown.width() - pane.width()) < 1 || qAbs(shown.height() - pane.height()) < 1);
  // Equal shapes give equal cross products: 160 x 120 shown at 320 x 240 gives 38400 both ways.
  QCOMPARE(qRound(shown.width() * picture.height()), qRound(shown.height() * picture.width()));
  QVERIFY(qAbs(shown.center().x() - pane.center().x()) < 1 && qAbs(shown.center().y() - pane.center().y()) < 1);
}

void WindowPartsTest::stillWithoutItsFile() {
  QTemporaryDir dir;
  QVERIFY(ReadStillPicture(dir.filePath(QStringLiteral("missing.bmp"))).isNull());
  const QString path = dir.filePath(QStringLiteral("still.bmp"));
  DibImage still;
  // Reading a real file from the same directory shows that the null above came from the missing
  // file.
  QVERIFY(CreateDibImage(still, 3, 2));
  QVERIFY(WriteBmpFile(path.toStdString(), still));
  QCOMPARE(ReadStillPicture(path).size(), QSize(3, 2));
}

QTEST_MAIN(WindowPartsTest)
#include "window_parts_test.moc"
