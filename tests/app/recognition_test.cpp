// Recognition from a replay camera: the timer road with its counters and
// status line, success with the still, QRTEMP.BMP and the kept frames; the
// camera handlers' states and controls; grabbing, 4:2:2 frames, a camera
// that is missing or goes away.
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTest>
#include <cstring>

#include "capture/video_capture.h"
#include "image/bitmap_header.h"
#include "res/resource.h"
#include "support/replay_fixture.h"
#include "support/test_symbols.h"

namespace {

const QString kInitFailed = QStringLiteral(" Video Capture Device Initailize Failed");
const QString kNotStarted = QStringLiteral("Video Capture Device Not Start Yet!");
const QString kCannotGrab = QStringLiteral("Can Not Grab Picture From Video Stream, Try Again Please !");

QString StatusLine(int arrows) { return QStringLiteral("Waiting for recognize") + QStringLiteral(" > ").repeated(arrows); }

// The status line the counters call for.
QString ExpectedStatus(const CBarcodeDlg& dlg) {
  return StatusLine((dlg.m_nFinderFailures + 2 * dlg.m_nPatternFailures) % 5);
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

// picture pasted onto canvas with its top-left corner at (x, y) from the top.
DibImage Paste(DibImage canvas, const DibImage& picture, int x, int y) {
  const int cw = canvas.Width(), ch = canvas.Height(), pw = picture.Width(), ph = picture.Height();
  for (int row = 0; row < ph; ++row) {
    const std::size_t from = 3 * static_cast<std::size_t>(ph - 1 - row) * pw;
    const std::size_t to = 3 * (static_cast<std::size_t>(ch - 1 - (y + row)) * cw + x);
    std::memcpy(canvas.Pixels().data() + to, picture.Pixels().data() + from, 3 * static_cast<std::size_t>(pw));
  }
  return canvas;
}

enum Cell { Off, On, Same };

// The eight controls the camera and recognition handlers switch.
constexpr int kSwitchedControls[] = {IDC_START,        IDC_STOP, IDC_READ,   IDC_CAPTURE_SIZE,
                                     IDC_LOAD,         IDC_INPUT, IDC_ENCODE, IDC_BLOCK_SIZE};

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
  CBarcodeDlg& dlg = f.Open();
  QVERIFY(f.startupMessages.isEmpty());
  QCOMPARE(dlg.m_nState, CBarcodeDlg::StatePreview);

  // Frames without a symbol: counted, and the status line follows the counters.
  QTest::mouseClick(f.Item(IDC_READ), Qt::LeftButton);
  QCOMPARE(dlg.m_nState, CBarcodeDlg::StateRecognizing);
  QVERIFY(QTest::qWaitFor([&] { return dlg.m_nFinderFailures >= 2; }, kPatienceMs));
  QCOMPARE(dlg.m_nPatternFailures, 0);
  QCOMPARE(f.LogBoxText(), ExpectedStatus(dlg));
  QVERIFY(dlg.m_strLog.isEmpty());  // the status line is not kept in the log
  QVERIFY(f.ResultBoxText().isEmpty());
  QCOMPARE(dlg.m_nDecoded, 0);

  // The symbol comes into view in one frame of the five; the still and the
  // kept frame must be the frame that was decoded, not a later one.
  const std::string text = "Talmora \xE2\x80\x93 \xE4\xBD\xA0\xE5\xA5\xBD";  // "Talmora – 你好"
  f.PutFrame(QStringLiteral("c.bmp"), SymbolPicture(text, 6));
  QVERIFY(QTest::qWaitFor([&] { return dlg.m_nDecoded == 1; }, kPatienceMs));
  QCOMPARE(dlg.m_strResult, QString::fromStdString(text));
  QCOMPARE(f.ResultBoxText(), QString::fromStdString(text));
  QCOMPARE(f.LogBoxText(), QStringLiteral("Decoding:  Corrected 0 bad models\n"));
  QCOMPARE(dlg.m_nState, CBarcodeDlg::StateStill);
  QVERIFY(!dlg.m_timer.isActive());
  QVERIFY(f.messages.isEmpty());
  for (int id : {IDC_START, IDC_STOP, IDC_INPUT, IDC_ENCODE, IDC_BLOCK_SIZE}) QVERIFY(f.Enabled(id));

  // The still: the decoded frame, shown in place of the preview.
  QVERIFY(dlg.m_stcPreview.geometry().isEmpty());
  QCOMPARE(dlg.m_stcStill.geometry(), dlg.m_rcCentered.ToQRect());
  QCOMPARE(dlg.m_stcStill.pixmap().size(), QSize(640, 480));
  const QString temp = f.WorkPath(QStringLiteral("QRTEMP.BMP"));
  QVERIFY(BmpSizeFieldMatches(temp));
  QCOMPARE(DecodedFileText(temp), text);

  // The kept frame is numbered by the successes before it.
  const QString kept = f.WorkPath(QStringLiteral("good/QRgood0.bmp"));
  QCOMPARE(dlg.m_strImagePath, QStringLiteral("good/QRgood0.bmp"));
  QCOMPARE(QFile::exists(kept), goodFolder);
  if (goodFolder) QCOMPARE(DecodedFileText(kept), text);

  QTest::mouseClick(f.Item(IDC_READ), Qt::LeftButton);
  QVERIFY(QTest::qWaitFor([&] { return dlg.m_nDecoded == 2; }, kPatienceMs));
  QCOMPARE(dlg.m_strImagePath, QStringLiteral("good/QRgood1.bmp"));
  QCOMPARE(QFile::exists(f.WorkPath(QStringLiteral("good/QRgood1.bmp"))), goodFolder);

  // The path no longer names the temporary file, so it stays at exit.
  dlg.OnDestroy();
  QVERIFY(QFile::exists(temp));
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

// One tick at a time, given by the test.
void RecognitionTest::statusLine() {
  QFETCH(bool, alignmentFrame);
  QFETCH(int, finderBefore);
  QFETCH(int, patternBefore);
  QFETCH(int, finderAfter);
  QFETCH(int, patternAfter);
  QFETCH(int, arrows);
  ReplayFixture f;
  f.PutFrame(QStringLiteral("a.bmp"), alignmentFrame ? SymbolWithoutAlignment() : PlainPicture(64, 48, 128));
  CBarcodeDlg& dlg = f.Open();
  dlg.OnRecognize();
  f.TakeOverTimer();
  QVERIFY(f.WaitForFrame());
  dlg.m_nFinderFailures = finderBefore;
  dlg.m_nPatternFailures = patternBefore;
  dlg.m_strLog = QStringLiteral("earlier line\r\n");
  dlg.OnTimer(0);
  QCOMPARE(dlg.m_nFinderFailures, finderAfter);
  QCOMPARE(dlg.m_nPatternFailures, patternAfter);
  QCOMPARE(f.LogBoxText(), QStringLiteral("earlier line\n") + StatusLine(arrows));
  QCOMPARE(dlg.m_strLog, QStringLiteral("earlier line\r\n"));
  QVERIFY(f.ResultBoxText().isEmpty());  // no failure text on this road
  QVERIFY(f.messages.isEmpty());
}

// Each handler's row of the control table, tried with every control first
// off and then on, so that the cells it leaves alone show as unchanged.
void RecognitionTest::controlTable() {
  struct Row {
    const char* name;
    int fromState;  // reached before the handler runs
    void (CBarcodeDlg::*handler)();
    int toState;
    Cell cells[8];  // in kSwitchedControls order
  };
  const Row rows[] = {
      {"Start", CBarcodeDlg::StateIdle, &CBarcodeDlg::OnStartCapture, CBarcodeDlg::StatePreview,
       {Off, On, On, Off, Off, On, Same, Same}},
      {"Stop while previewing", CBarcodeDlg::StatePreview, &CBarcodeDlg::OnStopCapture, CBarcodeDlg::StateIdle,
       {On, Off, Off, On, On, Same, Same, Same}},
      {"Stop while recognizing", CBarcodeDlg::StateRecognizing, &CBarcodeDlg::OnStopCapture, CBarcodeDlg::StateIdle,
       {On, Off, Off, On, On, On, On, On}},
      {"Pause grabs a still", CBarcodeDlg::StatePreview, &CBarcodeDlg::OnGrabStill, CBarcodeDlg::StateStill,
       {On, On, Same, Same, Same, On, On, On}},
      {"Read", CBarcodeDlg::StatePreview, &CBarcodeDlg::OnRecognize, CBarcodeDlg::StateRecognizing,
       {Off, On, Same, Same, Same, Off, Off, Off}},
  };
  ReplayFixture f;
  f.PutFrame(QStringLiteral("a.bmp"), PlainPicture(64, 48, 128));
  CBarcodeDlg& dlg = f.Open();
  for (const Row& row : rows) {
    for (const bool before : {false, true}) {
      const QByteArray where = QByteArray(row.name) + (before ? " (controls on before)" : " (controls off before)");
      dlg.OnStopCapture();
      if (row.fromState != CBarcodeDlg::StateIdle) dlg.OnStartCapture();
      if (row.fromState == CBarcodeDlg::StateRecognizing) dlg.OnRecognize();
      f.TakeOverTimer();
      if (row.fromState != CBarcodeDlg::StateIdle) QVERIFY2(f.WaitForFrame(), where.constData());
      QVERIFY2(dlg.m_nState == row.fromState, where.constData());
      for (int id : kSwitchedControls) f.Item(id)->setEnabled(before);
      (dlg.*row.handler)();
      QVERIFY2(dlg.m_nState == row.toState, where.constData());
      for (std::size_t i = 0; i < std::size(kSwitchedControls); ++i) {
        const bool expected = row.cells[i] == Same ? before : row.cells[i] == On;
        const QByteArray cell = where + ": control " + QByteArray::number(kSwitchedControls[i]);
        QVERIFY2(f.Enabled(kSwitchedControls[i]) == expected, cell.constData());
      }
    }
  }
  QVERIFY(f.messages.isEmpty());
}

void RecognitionTest::grabStill() {
  ReplayFixture f;
  f.PutFrame(QStringLiteral("a.bmp"), PlainPicture(64, 48, 128));
  CBarcodeDlg& dlg = f.Open();
  QVERIFY(f.WaitForFrame());
  dlg.OnGrabStill();
  QVERIFY(f.messages.isEmpty());
  QCOMPARE(dlg.m_nState, CBarcodeDlg::StateStill);
  QCOMPARE(dlg.m_strImagePath, QStringLiteral("./QRTEMP.BMP"));
  const QString temp = f.WorkPath(QStringLiteral("QRTEMP.BMP"));
  QVERIFY(BmpSizeFieldMatches(temp));
  QCOMPARE(QFileInfo(temp).size(), 54 + 640 * 480 * 3);
  QVERIFY(dlg.m_stcPreview.geometry().isEmpty());
  QCOMPARE(dlg.m_stcStill.geometry(), dlg.m_rcCentered.ToQRect());

  // The preview is off while the still is shown: nothing to grab.
  dlg.OnGrabStill();
  QCOMPARE(f.messages, QStringList{kCannotGrab});
  f.messages.clear();

  // Start while the camera runs shows the preview again without reading the size.
  dlg.m_cboCaptureSize.setCurrentIndex(0);
  dlg.OnStartCapture();
  QCOMPARE(dlg.m_nState, CBarcodeDlg::StatePreview);
  QCOMPARE(QSize(dlg.m_nImageWidth, dlg.m_nImageHeight), QSize(640, 480));
  QCOMPARE(dlg.m_stcPreview.geometry(), dlg.m_rcCentered.ToQRect());
  QVERIFY(dlg.m_stcStill.geometry().isEmpty());
  QVERIFY(f.messages.isEmpty());

  dlg.OnStopCapture();
  dlg.OnGrabStill();
  QCOMPARE(f.messages, QStringList{kNotStarted});

  // The temporary file goes with the dialog while the path names it.
  dlg.OnDestroy();
  QVERIFY(!QFile::exists(temp));
}

void RecognitionTest::yuyvFrameGrabsAsGreyRows() {
  ReplayFixture f;
  const std::string text = "4:2:2 frame";
  const DibImage picture = Paste(PlainPicture(320, 240, 255), SymbolPicture(text, 3), 110, 40);
  const std::vector<std::uint8_t> frame = YuyvFrame(picture);
  f.PutFrame(QStringLiteral("f.yuyv"), QByteArray(reinterpret_cast<const char*>(frame.data()),
                                                  static_cast<qsizetype>(frame.size())));
  CBarcodeDlg& dlg = f.Open();
  // The raw frames are 320 x 240: the default 640 x 480 cannot play them.
  QCOMPARE(f.startupMessages, QStringList{kInitFailed});
  dlg.m_cboCaptureSize.setCurrentIndex(2);
  QTest::mouseClick(f.Item(IDC_START), Qt::LeftButton);
  QCOMPARE(dlg.m_nState, CBarcodeDlg::StatePreview);
  QVERIFY(f.WaitForFrame());
  dlg.OnGrabStill();
  QVERIFY(f.messages.isEmpty());

  const DibImage& grabbed = *dlg.m_pImage;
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

  QTest::mouseClick(f.Item(IDC_READ), Qt::LeftButton);
  QVERIFY(QTest::qWaitFor([&] { return dlg.m_nDecoded == 1; }, kPatienceMs));
  QCOMPARE(dlg.m_strResult, QString::fromStdString(text));
}

void RecognitionTest::readWithoutCamera() {
  ReplayFixture f;
  BarcodeOptions options;
  options.cameraDevice = "replay:" + QFile::encodeName(f.WorkPath(QStringLiteral("no such folder"))).toStdString();
  CBarcodeDlg& dlg = f.Open(options);
  QCOMPARE(f.startupMessages, QStringList{kInitFailed});
  QCOMPARE(dlg.m_nState, CBarcodeDlg::StateIdle);

  // Read tries the camera again, then the first tick says it once and stops.
  QTest::mouseClick(f.Item(IDC_READ), Qt::LeftButton);
  QVERIFY(QTest::qWaitFor([&] { return f.messages.size() >= 2; }, kPatienceMs));
  QVERIFY(!dlg.m_timer.isActive());
  QCOMPARE(f.messages, (QStringList{kInitFailed, kNotStarted}));
  QCOMPARE(dlg.m_nFinderFailures + dlg.m_nPatternFailures + dlg.m_nDecoded, 0);
}

void RecognitionTest::cameraLostWhileReading() {
  ReplayFixture f;
  f.PutFrame(QStringLiteral("a.bmp"), PlainPicture(64, 48, 128));
  CBarcodeDlg& dlg = f.Open();
  QTest::mouseClick(f.Item(IDC_READ), Qt::LeftButton);
  QVERIFY(QTest::qWaitFor([&] { return dlg.m_nFinderFailures >= 1; }, kPatienceMs));

  f.RemoveFrame(QStringLiteral("a.bmp"));  // the camera's frames stop for good
  QVERIFY(QTest::qWaitFor([&] { return !f.messages.isEmpty(); }, kPatienceMs));
  QVERIFY(!dlg.m_timer.isActive());
  QCOMPARE(f.messages, QStringList{kNotStarted});

  // Stop, then Start opens the camera afresh.
  f.messages.clear();
  const std::string text = "back again";
  f.PutFrame(QStringLiteral("a.bmp"), SymbolPicture(text));
  QTest::mouseClick(f.Item(IDC_STOP), Qt::LeftButton);
  QTest::mouseClick(f.Item(IDC_START), Qt::LeftButton);
  QCOMPARE(dlg.m_nState, CBarcodeDlg::StatePreview);
  QTest::mouseClick(f.Item(IDC_READ), Qt::LeftButton);
  QVERIFY(QTest::qWaitFor([&] { return dlg.m_nDecoded == 1; }, kPatienceMs));
  QCOMPARE(dlg.m_strResult, QString::fromStdString(text));
  QVERIFY(f.messages.isEmpty());
}

QTEST_MAIN(RecognitionTest)
#include "recognition_test.moc"
