// SPDX-License-Identifier: Apache-2.0
// Live reading from a replay camera: the counters and status line, success
// with its live outline and the kept frames, Pause and Read; the
// camera handlers' states and controls; grabbing and the still's private
// file, 4:2:2 frames, a camera that is missing or goes away, the camera list.
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSettings>
#include <QStackedLayout>
#include <QTemporaryFile>
#include <QTest>
#include <cstring>

#include "capture/video_capture.h"
#include "image/bitmap_header.h"
#include "app/camera_view.h"
#include "app/command_line.h"
#include "app/history_pane.h"
#include "app/preview_outlines.h"
#include "app/recent_texts.h"
#include "app/temp_folder.h"
#include "app/message_log.h"
#include "app/result_pane.h"
#include "support/replay_fixture.h"
#include "support/scripted_codec.h"
#include "support/test_symbols.h"

using namespace qr2d::engine;

namespace {

const QString kInitFailed = QStringLiteral("Video Capture Device Initialize Failed");
const QString kNotStarted = QStringLiteral("Video Capture Device Not Start Yet!");
const QString kCannotGrab = QStringLiteral("Can Not Grab Picture From Video Stream, Try Again Please !");

QString StatusLine(int arrows) { return QStringLiteral("Waiting for recognize") + QStringLiteral(" > ").repeated(arrows); }

// The status line the counters call for.
QString ExpectedStatus(const MainWindow& dlg) {
  return StatusLine((dlg.counts().finderFailures + 2 * dlg.counts().patternFailures) % 5);
}

// The size field of a BMP file against its length.
bool BmpSizeFieldMatches(const QString& path) {
  QFile file(path);
  if (!file.open(QIODevice::ReadOnly)) return false;
  const QByteArray bytes = file.readAll();
  if (bytes.size() < 6 || !bytes.startsWith("BM")) return false;
  std::uint32_t size = 0;
  std::memcpy(&size, bytes.constData() + 2, 4);
  return size == static_cast<std::uint32_t>(bytes.size());
}

// What the status bar says while parts of a message of total are missing.
QString MissingText(const QList<int>& seen, int total) {
  QStringList missing;
  for (int i = 0; i < total; ++i)
    if (!seen.contains(i)) missing << QString::number(i + 1);
  return (missing.size() == 1 ? QStringLiteral("part ") : QStringLiteral("parts ")) + missing.join(QStringLiteral(", ")) +
         QStringLiteral(" of %1 missing").arg(total);
}

// Shows picture to the camera and waits until the result is the line of that
// part; its text follows the "part i of n: " there. Recognition goes on.
QString ShowPart(ReplayFixture& f, const DibImage& picture, int position, int total) {
  f.PutFrame(QStringLiteral("a.bmp"), picture);
  const QString prefix = QStringLiteral("part %1 of %2: ").arg(position + 1).arg(total);
  MainWindow& dlg = f.Window();
  if (!QTest::qWaitFor([&] { return dlg.resultPane().result().startsWith(prefix); }, kPatienceMs)) return QString();
  return dlg.resultPane().result().mid(prefix.size());
}

std::uint8_t Parity(const std::string& message) {
  std::uint8_t p = 0;
  for (const char c : message) p ^= static_cast<std::uint8_t>(c);
  return p;
}

enum Cell { Off, On, Same };

// The seven controls the camera and recognition handlers switch.
constexpr const char* kSwitchedControls[] = {"startButton", "stopButton",   "pauseButton",   "readButton",
                                             "captureSizeCombo", "inputBox", "encodeButton", "blockSizeCombo"};

}  // namespace

class RecognitionTest : public QObject {
  Q_OBJECT

 private slots:
  void failuresThenSuccess_data();
  void failuresThenSuccess();
  void statusLine_data();
  void statusLine();
  void controlTable();
  void grabStill();
  void yuyvFrameGrabsAsGreyRows();
  void readWithoutCamera();
  void cameraLostWhileReading();
  void keptFramesContinueAfterTheHighest();
  void stillFileIsPrivateAndGone();
  void cameraListHasTheReplayDevice();
  void cameraSwitchedWhileRunning();
  void severalCameraOptions();
  void firstCameraThatOpensIsUsed_data();
  void firstCameraThatOpensIsUsed();
  void outlineWhereTheSymbolLies();
  void partsJoinAsTheCameraSeesThem_data();
  void partsJoinAsTheCameraSeesThem();
  void partOfAnotherMessageStartsAfresh();
  void partsWithAWrongParityAreNotJoined();
  void aSymbolHeldInViewIsReportedOnce();
  void textsQuietForThreeSeconds();
};

void RecognitionTest::failuresThenSuccess_data() {
  QTest::addColumn<bool>("goodFolder");
  QTest::newRow("good/ exists: frames kept") << true;
  QTest::newRow("no good/: nothing kept, nothing said") << false;
}

void RecognitionTest::failuresThenSuccess() {
  QFETCH(bool, goodFolder);
  ReplayFixture f;
  if (goodFolder) QVERIFY(QDir().mkdir(QStringLiteral("good")));
  // Five frames: at 30 a second against ticks of 200 ms, each tick sees the next.
  const QStringList frames{"a.bmp", "b.bmp", "c.bmp", "d.bmp", "e.bmp"};
  for (const QString& frame : frames) f.PutFrame(frame, PlainPicture(320, 240, frame == "b.bmp" ? 90 : 255));
  MainWindow& dlg = f.Open();
  QVERIFY(f.startupMessages.isEmpty());
  QCOMPARE(dlg.state(), MainWindow::State::Preview);

  // Read while the camera's picture is live: it is being read already.
  QVERIFY(!f.Enabled("readButton"));
  QVERIFY(dlg.recognitionTimer().isActive());
  // Frames without a symbol: counted, and the status line follows the counters.
  QVERIFY(QTest::qWaitFor([&] { return dlg.counts().finderFailures >= 2; }, kPatienceMs));
  QCOMPARE(dlg.counts().patternFailures, 0);
  QCOMPARE(f.LogBoxText(), ExpectedStatus(dlg));
  QVERIFY(dlg.messageLog().lines().isEmpty());  // the status line is not kept in the log
  QVERIFY(f.ResultBoxText().isEmpty());
  QCOMPARE(dlg.counts().decoded, 0);

  // The symbol comes into view in one frame of the five; the kept frame must
  // be the frame that was decoded, not a later one.
  const std::string text = "Talmora \xE2\x80\x93 \xE4\xBD\xA0\xE5\xA5\xBD";  // "Talmora – 你好"
  f.PutFrame(QStringLiteral("c.bmp"), SymbolPicture(text, 6));
  QVERIFY(QTest::qWaitFor([&] { return dlg.counts().decoded == 1; }, kPatienceMs));
  QCOMPARE(dlg.resultPane().result(), QString::fromStdString(text));
  QCOMPARE(f.ResultBoxText(), QString::fromStdString(text));
  QCOMPARE(f.LogBoxText(), QStringLiteral("Decoding:  Corrected 0 damaged modules\n"));
  // The picture stays live, outlined, and the reading goes on.
  QCOMPARE(dlg.state(), MainWindow::State::Preview);
  QVERIFY(dlg.recognitionTimer().isActive());
  QCOMPARE(dlg.cameraView().page(), CameraView::Page::Preview);
  QVERIFY(f.messages.isEmpty());
  for (const char* control : {"stopButton", "pauseButton", "inputBox", "encodeButton", "blockSizeCombo"})
    QVERIFY(f.Enabled(control));
  QCOMPARE(dlg.resultPane().history()->count(), 1);
  QVERIFY(dlg.resultPane().history()->item(0)->text().endsWith(QString::fromStdString(text)));

  // The kept frames of a first run are numbered from 0; the path names the kept one.
  const QString kept = f.WorkPath(QStringLiteral("good/QRgood0.bmp"));
  QCOMPARE(QFile::exists(kept), goodFolder);
  if (goodFolder) {
    QCOMPARE(dlg.picturePath(), QStringLiteral("good/QRgood0.bmp"));
    QCOMPARE(DecodedFileText(kept), text);
  }

  // Pause holds the picture; Read goes live again and reads the symbol afresh.
  f.Click("pauseButton");
  QCOMPARE(dlg.state(), MainWindow::State::Still);
  QCOMPARE(dlg.cameraView().page(), CameraView::Page::Still);
  QCOMPARE(dlg.cameraView().still().picture().size(), QSize(640, 480));
  QVERIFY(!dlg.recognitionTimer().isActive());
  f.Click("readButton");
  QVERIFY(QTest::qWaitFor([&] { return dlg.counts().decoded == 2; }, kPatienceMs));
  if (goodFolder) QCOMPARE(dlg.picturePath(), QStringLiteral("good/QRgood1.bmp"));
  QCOMPARE(QFile::exists(f.WorkPath(QStringLiteral("good/QRgood1.bmp"))), goodFolder);

  // Nothing but the kept frames lands in the working folder.
  dlg.close();
  QCOMPARE(QDir().entryList(QDir::AllEntries | QDir::NoDotAndDotDot),
           goodFolder ? QStringList{QStringLiteral("good")} : QStringList{});
}

void RecognitionTest::statusLine_data() {
  QTest::addColumn<bool>("alignmentFrame");  // else a frame without a symbol
  QTest::addColumn<int>("finderBefore");
  QTest::addColumn<int>("patternBefore");
  QTest::addColumn<int>("finderAfter");
  QTest::addColumn<int>("patternAfter");
  QTest::addColumn<int>("arrows");
  QTest::newRow("first finder failure") << false << 0 << 0 << 1 << 0 << 1;
  QTest::newRow("five finder failures: none") << false << 4 << 0 << 5 << 0 << 0;
  QTest::newRow("one finder, one alignment: three") << true << 1 << 0 << 1 << 1 << 3;
  QTest::newRow("pattern failures count twice") << true << 3 << 1 << 3 << 2 << 2;
}

// One tick at a time, given by the test; the failures before come from a
// codec that answers as told, the last from the engine reading the frame.
void RecognitionTest::statusLine() {
  QFETCH(bool, alignmentFrame);
  QFETCH(int, finderBefore);
  QFETCH(int, patternBefore);
  QFETCH(int, finderAfter);
  QFETCH(int, patternAfter);
  QFETCH(int, arrows);
  ReplayFixture f;
  f.PutFrame(QStringLiteral("a.bmp"), alignmentFrame ? SymbolWithoutAlignment() : PlainPicture(64, 48, 128));
  auto codec = std::make_unique<ScriptedCodec>();
  codec->readResults = QList<QrResult>(finderBefore, QR_ERR_FINDER) + QList<QrResult>(patternBefore, QR_ERR_ALIGNMENT);
  const ScriptedCodec& scripted = *codec;
  MainWindow& dlg = f.Open({}, std::move(codec));
  f.TakeOverTimer();
  QVERIFY(f.WaitForFrame());
  QVERIFY(QTest::qWaitFor([&] { return !dlg.reader().busy(); }, kPatienceMs));
  // Ticks of the window's own before the test took over took their answers too.
  for (int tick = scripted.reads; tick < finderBefore + patternBefore; ++tick) QVERIFY(f.ReadOneFrame());
  QCOMPARE(dlg.counts().finderFailures, finderBefore);
  QCOMPARE(dlg.counts().patternFailures, patternBefore);
  dlg.messageLog().clearLines();
  dlg.messageLog().addLine(QStringLiteral("earlier line"));
  QVERIFY(f.ReadOneFrame());
  QCOMPARE(dlg.counts().finderFailures, finderAfter);
  QCOMPARE(dlg.counts().patternFailures, patternAfter);
  QCOMPARE(f.LogBoxText(), QStringLiteral("earlier line\n") + StatusLine(arrows));
  QCOMPARE(dlg.messageLog().lines(), QStringLiteral("earlier line\n"));
  QVERIFY(f.ResultBoxText().isEmpty());  // no failure text on this road
  QVERIFY(f.messages.isEmpty());
}

// Each handler's row of the control table, tried with every control first
// off and then on, so that the cells it leaves alone show as unchanged.
void RecognitionTest::controlTable() {
  struct Row {
    const char* name;
    MainWindow::State fromState;  // reached before the handler runs
    void (MainWindow::*handler)();
    MainWindow::State toState;
    Cell cells[8];  // in kSwitchedControls order
  };
  // The encoder stays as it is throughout: reading the camera leaves it usable.
  const Row rows[] = {
      {"Start", MainWindow::State::Idle, &MainWindow::startCapture, MainWindow::State::Preview,
       {Off, On, On, Off, Off, On, Same, Same}},
      {"Stop while previewing", MainWindow::State::Preview, &MainWindow::stopCapture, MainWindow::State::Idle,
       {On, Off, Off, On, On, Same, Same, Same}},
      {"Stop while paused", MainWindow::State::Still, &MainWindow::stopCapture, MainWindow::State::Idle,
       {On, Off, Off, On, On, Same, Same, Same}},
      {"Pause grabs a still", MainWindow::State::Preview, &MainWindow::grabStill, MainWindow::State::Still,
       {On, On, Off, On, Same, Same, Same, Same}},
      {"Read after Pause", MainWindow::State::Still, &MainWindow::recognize, MainWindow::State::Preview,
       {Off, On, On, Off, Off, On, Same, Same}},
  };
  ReplayFixture f;
  f.PutFrame(QStringLiteral("a.bmp"), PlainPicture(64, 48, 128));
  MainWindow& dlg = f.Open();
  for (const Row& row : rows) {
    for (const bool before : {false, true}) {
      const QByteArray where = QByteArray(row.name) + (before ? " (controls on before)" : " (controls off before)");
      dlg.stopCapture();
      if (row.fromState != MainWindow::State::Idle) dlg.startCapture();
      f.TakeOverTimer();
      if (row.fromState != MainWindow::State::Idle) QVERIFY2(f.WaitForFrame(), where.constData());
      if (row.fromState == MainWindow::State::Still) dlg.grabStill();
      QVERIFY2(dlg.state() == row.fromState, where.constData());
      for (const char* control : kSwitchedControls) f.Find(control)->setEnabled(before);
      (dlg.*row.handler)();
      QVERIFY2(dlg.state() == row.toState, where.constData());
      for (std::size_t i = 0; i < std::size(kSwitchedControls); ++i) {
        const bool expected = row.cells[i] == Same ? before : row.cells[i] == On;
        const QByteArray cell = where + ": " + kSwitchedControls[i];
        QVERIFY2(f.Enabled(kSwitchedControls[i]) == expected, cell.constData());
      }
    }
  }
  QVERIFY(f.messages.isEmpty());
}

void RecognitionTest::grabStill() {
  ReplayFixture f;
  f.PutFrame(QStringLiteral("a.bmp"), PlainPicture(64, 48, 128));
  MainWindow& dlg = f.Open();
  QVERIFY(f.WaitForFrame());
  dlg.grabStill();
  QVERIFY(f.messages.isEmpty());
  QCOMPARE(dlg.state(), MainWindow::State::Still);
  QCOMPARE(dlg.cameraView().page(), CameraView::Page::Still);
  QCOMPARE(dlg.cameraView().still().picture().size(), QSize(640, 480));
  QVERIFY(!QFile::exists(dlg.picturePath()));  // the still's file is gone once it is shown

  // The preview is off while the still is shown: nothing to grab.
  dlg.grabStill();
  QCOMPARE(f.messages, QStringList{kCannotGrab});
  f.messages.clear();

  // Start while the camera runs shows the preview again without reading the size.
  f.Find<QComboBox>("captureSizeCombo")->setCurrentIndex(0);
  dlg.startCapture();
  QCOMPARE(dlg.state(), MainWindow::State::Preview);
  QCOMPARE(dlg.pictureSize(), QSize(640, 480));
  QCOMPARE(dlg.cameraView().page(), CameraView::Page::Preview);
  QVERIFY(f.messages.isEmpty());

  dlg.stopCapture();
  dlg.grabStill();
  QCOMPARE(f.messages, QStringList{kNotStarted});
  QCOMPARE(QDir().entryList(QDir::AllEntries | QDir::NoDotAndDotDot), QStringList{});
}

void RecognitionTest::yuyvFrameGrabsAsGreyRows() {
  ReplayFixture f;
  const std::string text = "4:2:2 frame";
  const DibImage picture = Paste(PlainPicture(320, 240, 255), SymbolPicture(text, 3), 110, 40);
  const std::vector<std::uint8_t> frame = YuyvFrame(picture);
  f.PutFrame(QStringLiteral("f.yuyv"), QByteArray(reinterpret_cast<const char*>(frame.data()),
                                                  static_cast<qsizetype>(frame.size())));
  MainWindow& dlg = f.Open();
  // The raw frames are 320 x 240: the default 640 x 480 cannot play them.
  QVERIFY(f.startupMessages.isEmpty());
  QVERIFY(f.StatusText().startsWith(kInitFailed));
  f.Find<QComboBox>("captureSizeCombo")->setCurrentIndex(2);
  f.Click("startButton");
  QCOMPARE(dlg.state(), MainWindow::State::Preview);
  QVERIFY(f.WaitForFrame());
  dlg.grabStill();
  QVERIFY(f.messages.isEmpty());

  const DibImage& grabbed = *dlg.picture();
  QCOMPARE(grabbed.block.size(), std::size_t{40 + 230400});
  const BITMAPINFOHEADER header = ParseBitmapInfoHeader(grabbed.block);
  QCOMPARE(header.biWidth, 320);
  QCOMPARE(header.biHeight, 240);
  QCOMPARE(header.biBitCount, std::uint16_t{24});
  QCOMPARE(header.biCompression, std::uint32_t{0});
  QCOMPARE(header.biSizeImage, std::uint32_t{230400});
  // Grey rows, bottom-up: pixel (x, y) holds the luma of the frame's row y from the top.
  for (int y = 0; y < 240; ++y) {
    for (int x = 0; x < 320; ++x) {
      const std::uint8_t* p = grabbed.Pixels().data() + 3 * ((239 - y) * 320 + x);
      const std::uint8_t luma = frame[2 * (y * 320 + x)];
      if (p[0] != luma || p[1] != luma || p[2] != luma) QFAIL(qPrintable(QStringLiteral("pixel %1, %2").arg(x).arg(y)));
    }
  }

  f.Click("readButton");
  QVERIFY(QTest::qWaitFor([&] { return dlg.counts().decoded == 1; }, kPatienceMs));
  QCOMPARE(dlg.resultPane().result(), QString::fromStdString(text));
}

// Without a camera the window says why once, in the status bar, and the
// rest of it stays usable: no boxes, nothing left disabled.
void RecognitionTest::readWithoutCamera() {
  ReplayFixture f;
  BarcodeOptions options;
  const QString folder = f.WorkPath(QStringLiteral("no such folder"));
  options.cameraDevices = {"replay:" + QFile::encodeName(folder).toStdString()};
  MainWindow& dlg = f.Open(options);
  QVERIFY(f.startupMessages.isEmpty());
  QCOMPARE(dlg.state(), MainWindow::State::Idle);
  QVERIFY2(f.StatusText().startsWith(kInitFailed + QStringLiteral(": ")), qPrintable(f.StatusText()));
  QVERIFY2(f.StatusText().contains(folder), qPrintable(f.StatusText()));

  f.Click("readButton");
  QTest::qWait(500);  // ticks would have come by now
  QVERIFY(f.messages.isEmpty());
  QVERIFY(!dlg.recognitionTimer().isActive());
  QCOMPARE(dlg.state(), MainWindow::State::Idle);
  QVERIFY(f.StatusText().startsWith(kInitFailed));
  for (const char* control : {"inputBox", "blockSizeCombo", "encodeButton", "startButton", "saveButton"})
    QVERIFY(f.Enabled(control));
  QCOMPARE(dlg.counts().finderFailures + dlg.counts().patternFailures + dlg.counts().decoded, 0);
}

void RecognitionTest::cameraLostWhileReading() {
  ReplayFixture f;
  f.PutFrame(QStringLiteral("a.bmp"), PlainPicture(64, 48, 128));
  MainWindow& dlg = f.Open();
  f.Click("readButton");
  QVERIFY(QTest::qWaitFor([&] { return dlg.counts().finderFailures >= 1; }, kPatienceMs));

  f.RemoveFrame(QStringLiteral("a.bmp"));  // the camera's frames stop for good
  QVERIFY(QTest::qWaitFor([&] { return !dlg.recognitionTimer().isActive(); }, kPatienceMs));
  QVERIFY(f.messages.isEmpty());
  QVERIFY2(f.StatusText().startsWith(kNotStarted), qPrintable(f.StatusText()));
  for (const char* control : {"inputBox", "blockSizeCombo", "encodeButton", "startButton"}) QVERIFY(f.Enabled(control));

  // Start opens the camera afresh.
  const std::string text = "back again";
  f.PutFrame(QStringLiteral("a.bmp"), SymbolPicture(text));
  f.Click("startButton");
  QCOMPARE(dlg.state(), MainWindow::State::Preview);
  f.Click("readButton");
  QVERIFY(QTest::qWaitFor([&] { return dlg.counts().decoded == 1; }, kPatienceMs));
  QCOMPARE(dlg.resultPane().result(), QString::fromStdString(text));
  QVERIFY(f.messages.isEmpty());
}

// Frames of earlier runs stay: numbering goes on after the highest, and a
// name that exists (a planted link, say) is never written through.
void RecognitionTest::keptFramesContinueAfterTheHighest() {
  ReplayFixture f;
  QVERIFY(QDir().mkdir(QStringLiteral("good")));
  for (const char* name : {"good/QRgood0.bmp", "good/QRgood7.bmp", "good/notes.txt"}) {
    QFile old(QString::fromLatin1(name));
    QVERIFY(old.open(QIODevice::WriteOnly));
    old.write("earlier run");
  }
  const QString elsewhere = f.WorkPath(QStringLiteral("../elsewhere.bmp"));
  QVERIFY(QFile::link(elsewhere, QStringLiteral("good/QRgood9.bmp")));  // dangling
  const std::string text = "kept";
  f.PutFrame(QStringLiteral("a.bmp"), SymbolPicture(text));
  MainWindow& dlg = f.Open();
  for (int read = 1; read <= 2; ++read) {
    // The same symbol again: read afresh after Pause and Read.
    if (read > 1) {
      f.Click("pauseButton");
      f.Click("readButton");
    }
    QVERIFY(QTest::qWaitFor([&] { return dlg.counts().decoded == read; }, kPatienceMs));
  }
  QCOMPARE(dlg.picturePath(), QStringLiteral("good/QRgood11.bmp"));
  QCOMPARE(DecodedFileText(QStringLiteral("good/QRgood10.bmp")), text);
  QCOMPARE(DecodedFileText(QStringLiteral("good/QRgood11.bmp")), text);
  for (const char* name : {"good/QRgood0.bmp", "good/QRgood7.bmp"}) {
    QFile old(QString::fromLatin1(name));
    QVERIFY(old.open(QIODevice::ReadOnly));
    QCOMPARE(old.readAll(), QByteArray("earlier run"));
  }
  QVERIFY(!QFile::exists(elsewhere));
  QVERIFY(!QFile::exists(QStringLiteral("good/QRgood8.bmp")));
}

// The still road's file: in the user's runtime folder, made afresh, for the
// user alone, a whole BMP; the working folder may be gone altogether.
void RecognitionTest::stillFileIsPrivateAndGone() {
  ReplayFixture f;
  QTemporaryDir runtime;
  qputenv("XDG_RUNTIME_DIR", QFile::encodeName(runtime.path()));
  f.PutFrame(QStringLiteral("a.bmp"), PlainPicture(64, 48, 128));
  MainWindow& dlg = f.Open();
  QVERIFY(f.WaitForFrame());
  QString written;
  {
    QTemporaryFile file;
    QVERIFY(WriteTempPicture(PlainPicture(64, 48, 128), file));
    written = file.fileName();
    QCOMPARE(QFileInfo(written).absolutePath(), QFileInfo(runtime.path()).absoluteFilePath());
    QCOMPARE(QFileInfo(written).permissions() & (QFile::ReadGroup | QFile::ReadOther), QFile::Permissions());
    QVERIFY(BmpSizeFieldMatches(written));
  }
  QVERIFY(!QFile::exists(written));
  // The window's grabbed still goes the same way.
  dlg.grabStill();
  QVERIFY(f.messages.isEmpty());
  QCOMPARE(QFileInfo(dlg.picturePath()).absolutePath(), QFileInfo(runtime.path()).absoluteFilePath());
  QVERIFY(!QFile::exists(dlg.picturePath()));

  // A working folder that is gone: JPEG and 8-bit BMP pictures open all the same.
  const QString work = QDir::currentPath();
  QVERIFY(QDir(work).removeRecursively());
  f.fileAnswers << f.WriteFile(QStringLiteral("grey.bmp"), Bmp8Bytes(PlainPicture(64, 48, 90)))
                << f.WriteFile(QStringLiteral("grey.jpg"), QtPictureBytes(PlainPicture(64, 48, 90), "JPG"));
  for (int i = 0; i < 2; ++i) {
    dlg.loadPicture();
    QVERIFY(f.messages.isEmpty());
    QCOMPARE(dlg.cameraView().still().picture().size(), QSize(64, 48));
  }
  QCOMPARE(QDir(runtime.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot), QStringList{});
  qunsetenv("XDG_RUNTIME_DIR");
  QVERIFY(QDir().mkpath(work));
}

void RecognitionTest::cameraListHasTheReplayDevice() {
  ReplayFixture f;
  f.PutFrame(QStringLiteral("a.bmp"), PlainPicture(64, 48, 128));
  MainWindow& dlg = f.Open();
  auto* cameras = f.Find<QComboBox>("cameraCombo");
  const QString device = QStringLiteral("replay:") + f.FrameFolder();
  const int index = cameras->findData(device);
  QVERIFY(index >= 0);
  QCOMPARE(cameras->currentIndex(), index);
  QCOMPARE(cameras->itemText(index), QStringLiteral("Replay ") + f.FrameFolder());
  QCOMPARE(dlg.chosenCamera(), QFile::encodeName(device).toStdString());
  // Every other entry is a capture node of the system.
  for (int i = 0; i < cameras->count(); ++i) {
    if (i != index) QVERIFY(cameras->itemData(i).toString().startsWith(QStringLiteral("/dev/video")));
  }
}

// Choosing another camera while one runs: the first stops, the other starts;
// one that cannot start says why in the status bar.
void RecognitionTest::cameraSwitchedWhileRunning() {
  ReplayFixture f;
  f.PutFrame(QStringLiteral("a.bmp"), PlainPicture(64, 48, 128));
  const QString other = f.WorkPath(QStringLiteral("../other"));
  QVERIFY(QDir().mkpath(other));
  QVERIFY(PictureFile(other + QStringLiteral("/a.bmp"), SymbolPicture("other camera")));
  MainWindow& dlg = f.Open();
  QVERIFY(f.WaitForFrame());
  auto* cameras = f.Find<QComboBox>("cameraCombo");
  cameras->addItem(QStringLiteral("other"), QStringLiteral("replay:") + other);
  cameras->addItem(QStringLiteral("missing"), QStringLiteral("/dev/video-missing"));
  cameras->setCurrentIndex(cameras->count() - 2);
  emit cameras->activated(cameras->currentIndex());
  QCOMPARE(dlg.state(), MainWindow::State::Preview);
  f.Click("readButton");
  QVERIFY(QTest::qWaitFor([&] { return dlg.counts().decoded == 1; }, kPatienceMs));
  QCOMPARE(dlg.resultPane().result(), QStringLiteral("other camera"));

  cameras->setCurrentIndex(cameras->count() - 1);
  emit cameras->activated(cameras->currentIndex());
  QCOMPARE(dlg.state(), MainWindow::State::Idle);
  QVERIFY(f.messages.isEmpty());
  QCOMPARE(f.StatusText(),
           kInitFailed + QStringLiteral(": /dev/video-missing: cannot open the device (No such file or directory)"));
}

// --camera given again adds a camera; the picture after it stays the picture.
void RecognitionTest::severalCameraOptions() {
  std::vector<std::string> words{"barcode2d", "--camera", "/dev/video4", "--camera", "replay:/frames", "code.png"};
  std::vector<char*> argv;
  for (std::string& word : words) argv.push_back(word.data());
  const CommandLineResult parsed = ParseCommandLine(static_cast<int>(argv.size()), argv.data());
  QVERIFY(parsed.options.has_value());
  QCOMPARE(parsed.options->cameraDevices, (std::vector<std::string>{"/dev/video4", "replay:/frames"}));
  QCOMPARE(parsed.options->picturePath, std::string("code.png"));
}

// Of the command line's cameras the first that opens runs; those passed over
// are said in the log, and none is remembered for the next run.
void RecognitionTest::firstCameraThatOpensIsUsed_data() {
  QTest::addColumn<QStringList>("cameras");  // "frames": the replay folder
  QTest::addColumn<int>("running");          // -1: none opens
  QTest::newRow("the first opens") << QStringList{"frames", "/dev/video-missing"} << 0;
  QTest::newRow("the first is missing") << QStringList{"/dev/video-missing", "frames"} << 1;
  QTest::newRow("two missing, the third") << QStringList{"/dev/video-gone", "/dev/video-missing", "frames"} << 2;
  QTest::newRow("none opens") << QStringList{"/dev/video-gone", "/dev/video-missing"} << -1;
}

void RecognitionTest::firstCameraThatOpensIsUsed() {
  QFETCH(QStringList, cameras);
  QFETCH(int, running);
  ReplayFixture f;
  f.PutFrame(QStringLiteral("a.bmp"), SymbolPicture("from the frames"));
  BarcodeOptions options;
  for (const QString& camera : cameras) {
    const QString device = camera == QStringLiteral("frames") ? QStringLiteral("replay:") + f.FrameFolder() : camera;
    options.cameraDevices.push_back(QFile::encodeName(device).toStdString());
  }
  MainWindow& dlg = f.Open(options);
  QVERIFY(f.startupMessages.isEmpty());
  const int passedOver = running < 0 ? static_cast<int>(cameras.size()) - 1 : running;
  QCOMPARE(f.LogBoxText().count(QStringLiteral(" did not open: ")), passedOver);
  for (int i = 0; i < passedOver; ++i) {
    QVERIFY2(f.LogBoxText().contains(QStringLiteral("Camera %1 did not open: ").arg(cameras[i])), qPrintable(f.LogBoxText()));
  }
  if (running < 0) {
    QCOMPARE(dlg.state(), MainWindow::State::Idle);
    QVERIFY2(f.StatusText().contains(cameras.last()), qPrintable(f.StatusText()));
  } else {
    QCOMPARE(dlg.state(), MainWindow::State::Preview);
    QCOMPARE(dlg.chosenCamera(), options.cameraDevices[static_cast<std::size_t>(running)]);
    QVERIFY(QTest::qWaitFor([&] { return dlg.counts().decoded == 1; }, kPatienceMs));
    QCOMPARE(dlg.resultPane().result(), QStringLiteral("from the frames"));
  }
  // Every one of them is offered in the list.
  for (const std::string& device : options.cameraDevices)
    QVERIFY(f.Find<QComboBox>("cameraCombo")->findData(QFile::decodeName(QByteArray::fromStdString(device))) >= 0);
  dlg.close();
  QVERIFY(!QSettings().contains(QStringLiteral("camera")));
}

// The outline lies on the live picture where the engine found the symbol, in
// the widget's coordinates of the fitted frame, and goes with the symbol.
void RecognitionTest::outlineWhereTheSymbolLies() {
  ReplayFixture f;
  const DibImage symbol = SymbolPicture("outlined", 4);
  const int x = 300, y = 200;
  f.PutFrame(QStringLiteral("a.bmp"), Paste(PlainPicture(640, 480, 255), symbol, x, y));
  MainWindow& dlg = f.Open();
  QVERIFY(QTest::qWaitFor([&] { return dlg.counts().decoded == 1; }, kPatienceMs));
  const PreviewOutlines& live = dlg.cameraView().liveOutlines();
  QCOMPARE(live.outlines().size(), std::size_t{1});
  const QPolygonF outline = live.outlines().front();
  // The symbol's modules start two modules in from the picture's corner.
  const QRectF expected(x + 8, y + 8, symbol.Width() - 16, symbol.Height() - 16);
  QVERIFY2(qAbs(outline.boundingRect().left() - expected.left()) < 3 &&
               qAbs(outline.boundingRect().top() - expected.top()) < 3 &&
               qAbs(outline.boundingRect().right() - expected.right()) < 3 &&
               qAbs(outline.boundingRect().bottom() - expected.bottom()) < 3,
           "outline far from the symbol");
  // Drawn in the outline colour at the mapped corner, and only there.
  const QImage shot = dlg.cameraView().previewSurface()->grab().toImage();
  const QPointF corner = live.frameToWidget().map(outline.at(0)) * shot.devicePixelRatio();
  const QColor drawn(shot.pixel(corner.toPoint()));
  QVERIFY2(drawn.green() > 150 && drawn.red() < 100, qPrintable(drawn.name()));
  f.PutFrame(QStringLiteral("a.bmp"), PlainPicture(640, 480, 255));
  QVERIFY(QTest::qWaitFor([&] { return live.outlines().empty(); }, PreviewOutlines::kStandMs + kPatienceMs));
}

void RecognitionTest::partsJoinAsTheCameraSeesThem_data() {
  QTest::addColumn<QList<int>>("order");
  QTest::newRow("in order") << QList<int>{0, 1, 2};
  QTest::newRow("the last first") << QList<int>{2, 0, 1};
  QTest::newRow("the middle last") << QList<int>{0, 2, 1};
}

// Each part is shown as "part i of 3" with its text while the reading goes
// on; the last one to come brings the whole message.
void RecognitionTest::partsJoinAsTheCameraSeesThem() {
  QFETCH(QList<int>, order);
  const std::string message = "Talmora BarCode 2D joins the parts of one message in whatever order they come.";
  const std::vector<DibImage> parts = AppendPartPictures(message, 3);
  ReplayFixture f;
  f.PutFrame(QStringLiteral("a.bmp"), PlainPicture(320, 240, 255));
  MainWindow& dlg = f.Open();
  f.Click("readButton");
  QList<int> seen;
  for (const int k : order.mid(0, 2)) {
    const QString text = ShowPart(f, parts[k], k, 3);
    QVERIFY2(!text.isEmpty() && message.find(text.toStdString()) != std::string::npos, qPrintable(dlg.resultPane().result()));
    seen << k;
    QCOMPARE(f.ResultBoxText(), dlg.resultPane().result());
    QCOMPARE(f.StatusText(), MissingText(seen, 3));
    QCOMPARE(dlg.state(), MainWindow::State::Preview);
    QVERIFY(dlg.recognitionTimer().isActive());
    QCOMPARE(dlg.resultPane().history()->count(), seen.size());  // a part seen frame after frame counts once
  }
  QTest::qWait(500);  // frames of the same part come and go
  QCOMPARE(dlg.resultPane().history()->count(), 2);

  f.PutFrame(QStringLiteral("a.bmp"), parts[order.last()]);
  QVERIFY(QTest::qWaitFor([&] { return dlg.resultPane().result() == QString::fromStdString(message); }, kPatienceMs));
  QCOMPARE(f.ResultBoxText(), QString::fromStdString(message));
  QTest::qWait(500);  // the last part stays in view: neither it nor the message comes again
  QCOMPARE(dlg.state(), MainWindow::State::Preview);
  QCOMPARE(f.StatusText(), QStringLiteral("all 3 parts joined"));
  QCOMPARE(dlg.counts().decoded, 3);
  QCOMPARE(dlg.resultPane().history()->count(), 3);
  for (int i = 0; i < 2; ++i)
    QVERIFY(dlg.resultPane().history()->item(i)->text().contains(QStringLiteral("  part %1 of 3: ").arg(order[i] + 1)));
  QVERIFY(dlg.resultPane().history()->item(2)->text().endsWith(QString::fromStdString(message)));
  QVERIFY(f.messages.isEmpty());
}

// The camera joins one message at a time: a part of a message with another
// parity or another total, or Stop and Start, begin afresh; the message is
// never made of parts of two.
void RecognitionTest::partOfAnotherMessageStartsAfresh() {
  const std::string first = "The first message, in three parts of its own.";
  const std::string second = "Another message altogether, in three parts too!";
  QVERIFY(Parity(first) != Parity(second));
  const std::vector<DibImage> a = AppendPartPictures(first, 3), b = AppendPartPictures(second, 3),
                              c = AppendPartPictures("Two parts only, this one.", 2);
  ReplayFixture f;
  f.PutFrame(QStringLiteral("a.bmp"), PlainPicture(320, 240, 255));
  MainWindow& dlg = f.Open();
  f.Click("readButton");
  QVERIFY(!ShowPart(f, a[0], 0, 3).isEmpty());
  QCOMPARE(f.StatusText(), QStringLiteral("parts 2, 3 of 3 missing"));
  QVERIFY(!ShowPart(f, b[1], 1, 3).isEmpty());
  QCOMPARE(f.StatusText(), QStringLiteral("parts 1, 3 of 3 missing"));  // the first message's part is gone
  QVERIFY(!ShowPart(f, c[0], 0, 2).isEmpty());
  QCOMPARE(f.StatusText(), QStringLiteral("part 2 of 2 missing"));
  QVERIFY(!ShowPart(f, b[0], 0, 3).isEmpty());
  QCOMPARE(f.StatusText(), QStringLiteral("parts 2, 3 of 3 missing"));

  // Stop and Start forget the parts read.
  f.Click("stopButton");
  QVERIFY(f.StatusText().isEmpty());
  f.PutFrame(QStringLiteral("a.bmp"), b[2]);  // before the camera starts again: no frame of b[0] after it
  f.Click("startButton");
  f.Click("readButton");
  QVERIFY(!ShowPart(f, b[2], 2, 3).isEmpty());
  QCOMPARE(f.StatusText(), QStringLiteral("parts 1, 2 of 3 missing"));
  QVERIFY(!ShowPart(f, b[1], 1, 3).isEmpty());
  QCOMPARE(f.StatusText(), QStringLiteral("part 1 of 3 missing"));
  f.PutFrame(QStringLiteral("a.bmp"), b[0]);
  QVERIFY(QTest::qWaitFor([&] { return dlg.resultPane().result() == QString::fromStdString(second); }, kPatienceMs));
  QVERIFY(f.messages.isEmpty());
}

// Parts whose data does not have the parity they announce are never joined:
// the part stays shown as itself and the status bar says why.
void RecognitionTest::partsWithAWrongParityAreNotJoined() {
  const std::uint8_t wrong = Parity("abcd") ^ 0x5A;
  ReplayFixture f;
  f.PutFrame(QStringLiteral("a.bmp"), PlainPicture(320, 240, 255));
  MainWindow& dlg = f.Open();
  f.Click("readButton");
  QCOMPARE(ShowPart(f, AppendPartPicture("ab", 0, 2, wrong), 0, 2), QStringLiteral("ab"));
  f.PutFrame(QStringLiteral("a.bmp"), AppendPartPicture("cd", 1, 2, wrong));
  QVERIFY(QTest::qWaitFor([&] { return dlg.resultPane().result() == QStringLiteral("part 2 of 2: cd"); }, kPatienceMs));
  QCOMPARE(f.StatusText(), QStringLiteral("the joined parts do not have the parity they announce"));
  QVERIFY(dlg.messageLog().lines().contains(QStringLiteral("do not have the parity")));
  for (int i = 0; i < dlg.resultPane().history()->count(); ++i)
    QVERIFY(!dlg.resultPane().history()->item(i)->text().contains(QStringLiteral("abcd")));
  QVERIFY(f.messages.isEmpty());
}

// Frame after frame of one symbol give one result and one history entry
// while the reading goes on; back in view within 3 s it is not repeated;
// Pause holds the picture and the reading.
void RecognitionTest::aSymbolHeldInViewIsReportedOnce() {
  ReplayFixture f;
  f.PutFrame(QStringLiteral("a.bmp"), SymbolPicture("held"));
  auto codec = std::make_unique<ScriptedCodec>();
  const ScriptedCodec& scripted = *codec;
  MainWindow& dlg = f.Open({}, std::move(codec));
  QVERIFY(QTest::qWaitFor([&] { return dlg.counts().decoded == 1; }, kPatienceMs));
  const int readsThen = scripted.reads;
  QVERIFY(QTest::qWaitFor([&] { return scripted.reads >= readsThen + 3; }, kPatienceMs));
  QCOMPARE(dlg.resultPane().history()->count(), 1);
  QCOMPARE(dlg.counts().decoded, 1);

  f.PutFrame(QStringLiteral("a.bmp"), SymbolPicture("another"));
  QVERIFY(QTest::qWaitFor([&] { return dlg.resultPane().result() == QStringLiteral("another"); }, kPatienceMs));
  f.PutFrame(QStringLiteral("a.bmp"), SymbolPicture("held"));
  const int readsBack = scripted.reads;
  QVERIFY(QTest::qWaitFor([&] { return scripted.reads >= readsBack + 3; }, kPatienceMs));
  QCOMPARE(dlg.resultPane().history()->count(), 2);
  QCOMPARE(dlg.resultPane().historyPane().store().entries().back().source, QStringLiteral("camera"));

  f.Click("pauseButton");
  const int readsPaused = scripted.reads;
  const QImage held = dlg.cameraView().still().picture();
  f.PutFrame(QStringLiteral("a.bmp"), SymbolPicture("while paused"));
  QTest::qWait(500);  // frames come and go meanwhile
  QCOMPARE(scripted.reads, readsPaused);
  QCOMPARE(dlg.cameraView().still().picture(), held);
  QCOMPARE(dlg.resultPane().history()->count(), 2);
  QVERIFY(f.messages.isEmpty());
}

void RecognitionTest::textsQuietForThreeSeconds() {
  RecentTexts recent;
  QVERIFY(recent.isNew(QStringLiteral("a"), 0));
  QVERIFY(!recent.isNew(QStringLiteral("a"), 2999));
  QVERIFY(recent.isNew(QStringLiteral("b"), 3000));
  QVERIFY(!recent.isNew(QStringLiteral("a"), 5998));  // seen at 2999: quiet until 5999
  QVERIFY(recent.isNew(QStringLiteral("a"), 9000));
}

QTEST_MAIN(RecognitionTest)
#include "recognition_test.moc"
