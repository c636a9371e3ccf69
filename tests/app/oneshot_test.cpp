// SPDX-License-Identifier: Apache-2.0
// barcode2d --oneshot as a script runs it: the text of the first symbol on
// standard output and status 0; status 1 with a word on standard error when
// nothing is read.
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTest>

#include "support/replay_fixture.h"
#include "support/test_symbols.h"

namespace {

struct Run {
  // Stays -1 when the program did not end in time or crashed; no row expects that value, so either
  // case fails the test.
  int status = -1;
  QByteArray out;
  QByteArray err;
};

// Runs the program to its end and keeps its two output channels apart, so a test can tell the
// result from the messages.
Run RunProgram(const QStringList& arguments, const QString& workFolder) {
  QProcess process;
  process.setWorkingDirectory(workFolder);
  process.start(QStringLiteral(BARCODE2D_PROGRAM), arguments);
  Run run;
  // Also false when the program could not be started, so "did not end" covers that case too.
  if (!process.waitForFinished(kPatienceMs)) {
    process.kill();
    // Waits for the killed process to be gone, since a QProcess should not be destroyed while its
    // child runs.
    process.waitForFinished();
    run.err = "did not end";
    return run;
  }
  run.out = process.readAllStandardOutput();
  run.err = process.readAllStandardError();
  // After a crash the exit code means nothing, so it is not passed on.
  run.status = process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1;
  return run;
}

}  // namespace

class OneShotTest : public QObject {
  Q_OBJECT

 private slots:
  void oneShot_data();
  void oneShot();
};

void OneShotTest::oneShot_data() {
  QTest::addColumn<QString>("frames");  // "symbol", "blank" or "" for a folder that does not exist
  QTest::addColumn<QStringList>("arguments");  // CAMERA and PICTURE stand for the fixture's paths
  QTest::addColumn<int>("status");
  QTest::addColumn<QByteArray>("out");
  QTest::addColumn<QByteArray>("errPart");
  const QStringList camera{QStringLiteral("--oneshot"), QStringLiteral("--camera"), QStringLiteral("CAMERA")};
  QTest::newRow("camera sees a symbol") << "symbol" << camera + QStringList{"--timeout", "20"} << 0
                                        << QByteArray("one shot \xE2\x9C\x93\n") << QByteArray();
  // The timeout is a fraction here, and the message must repeat it as given.
  QTest::newRow("nothing within the timeout") << "blank" << camera + QStringList{"--timeout", "0.5"} << 1
                                              << QByteArray() << QByteArray("no QR Code symbol read in 0.5 seconds");
  // An empty frames value sends the camera to a folder that was never made. This status differs
  // from the 1 of a camera that opens but shows no symbol.
  QTest::newRow("no camera: as qr2d scan, 3") << "" << camera << 3 << QByteArray()
                             << QByteArray("barcode2d: Video Capture Device Initialize Failed");
  QTest::newRow("a picture") << "" << QStringList{"--oneshot", "PICTURE"} << 0 << QByteArray("one shot \xE2\x9C\x93\n")
                             << QByteArray();
  QTest::newRow("a picture without a symbol") << "" << QStringList{"--oneshot", "BLANK"} << 1 << QByteArray()
                                              << QByteArray(": No QR code found in the picture\n");
  QTest::newRow("--timeout without --oneshot") << "" << QStringList{"--timeout", "3"} << 2 << QByteArray()
                                               << QByteArray("--oneshot");
  // Common number parsers accept "nan", so it has to be refused separately from words that are not
  // numbers.
  QTest::newRow("--timeout nan") << "" << QStringList{"--oneshot", "--timeout", "nan"} << 2 << QByteArray()
                                 << QByteArray("not a number of seconds");
}

void OneShotTest::oneShot() {
  QFETCH(QString, frames);
  QFETCH(QStringList, arguments);
  QFETCH(int, status);
  QFETCH(QByteArray, out);
  QFETCH(QByteArray, errPart);
  ReplayFixture f;  // only for its folders
  const std::string text = "one shot \xE2\x9C\x93";
  if (frames == QStringLiteral("symbol")) {
    f.PutFrame(QStringLiteral("a.bmp"), SymbolPicture(text));
  } else if (frames == QStringLiteral("blank")) {
    f.PutFrame(QStringLiteral("a.bmp"), PlainPicture(64, 48, 255));
  }
  const QString cameraFolder = frames.isEmpty() ? f.WorkPath(QStringLiteral("none")) : f.FrameFolder();
  // Only whole words are replaced, and a picture is written only for the row that names it. With
  // "CAMERA" the argument becomes "replay:" and the folder.
  for (QString& argument : arguments) {
    if (argument == QStringLiteral("CAMERA")) argument = QStringLiteral("replay:") + cameraFolder;
    if (argument == QStringLiteral("PICTURE"))
      argument = f.WriteFile(QStringLiteral("p.bmp"), BmpBytes(SymbolPicture(text)));
    if (argument == QStringLiteral("BLANK"))
      argument = f.WriteFile(QStringLiteral("blank.bmp"), BmpBytes(PlainPicture(40, 40, 255)));
  }
  const Run run = RunProgram(arguments, QDir::currentPath());
  // On a wrong status the program's standard error is printed, or "did not end" from RunProgram.
  QVERIFY2(run.status == status, run.err.constData());
  QCOMPARE(run.out, out);
  // Standard output must match exactly, but standard error only has to contain the words. Rows
  // expecting success give an empty errPart, which is found in any output.
  QVERIFY2(run.err.contains(errPart), run.err.constData());
}

QTEST_MAIN(OneShotTest)
#include "oneshot_test.moc"
