// The encode pane from the user's side: type or load data, encode, look at
// the log and the symbol area, save, and read the saved file back with
// independent readers.
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QPlainTextEdit>
#include <QProcess>
#include <QRadioButton>
#include <QStandardPaths>
#include <QTest>
#include <cstring>

#include "app/symbol_area.h"
#include "res/resource.h"
#include "support/dialog_fixture.h"

namespace {

const QString kEmpty = QStringLiteral("Please input data or load data file");
const QString kNoSymbol = QStringLiteral("Please generate a QR code first");
const QString kTooLarge = QStringLiteral("Picture is large than display zone, please select a small block size!");

std::uint32_t Le32(const QByteArray& b, int at) {
  std::uint32_t v = 0;
  std::memcpy(&v, b.constData() + at, 4);
  return v;
}

// The lines one successful encoding adds, mask line first.
void VerifyEncodedLines(const QStringList& log, int version, bool maskLine = true) {
  const int n = static_cast<int>(log.size());
  const int expected = maskLine ? 3 : 2;
  QVERIFY2(n >= expected, qPrintable(log.join(QLatin1Char('|'))));
  if (maskLine) {
    const QString mask = log[n - 3];
    QVERIFY2(mask.startsWith(QStringLiteral("Encoding:  Mask type is set to ")), qPrintable(mask));
    const int chosen = mask.mid(31).toInt();
    QVERIFY(chosen >= 0 && chosen <= 7);
  }
  QCOMPARE(log[n - 2], QStringLiteral("Encoding:  Version %1").arg(version));
  QCOMPARE(log[n - 1], QStringLiteral("Encoding:  Mode block number %1").arg(4 * version + 17));
}

QByteArray ProgramOutput(const QString& program, const QStringList& args) {
  QProcess process;
  process.start(program, args);
  if (!process.waitForFinished(60000)) return "<did not finish>";
  return process.readAllStandardOutput();
}

}  // namespace

class EncodePaneTest : public QObject {
  Q_OBJECT

 private slots:
  void abcAtLevelMWithAutomaticMask();
  void repaintAddsNoLogLines();
  void savedFileHasTheLayoutOfTheSavedBitmap_data();
  void savedFileHasTheLayoutOfTheSavedBitmap();
  void savedSymbolReadsBack_data();
  void savedSymbolReadsBack();
  void saveNameGetsBmpOnce_data();
  void saveNameGetsBmpOnce();
  void emptyInputAndNoSymbol();
  void dataFiles_data();
  void dataFiles();
  void oversizedDataFileKeepsThePreviousInput();
  void capacityExceeded();
  void typedTextOverTheLimitIsRefused();
  void fnc1IsRefusedAndByteModeStays();
  void symbolTooLargeForTheArea();
  void blockSizeChangeShowsAtTheNextRepaint();
  void levelChoosesTheVersion_data();
  void levelChoosesTheVersion();
  void fixedMaskLogsNoMaskLine();
};

void EncodePaneTest::abcAtLevelMWithAutomaticMask() {
  DialogFixture f;
  f.TypeInput(QStringLiteral("abc"));
  f.Click(IDC_ENCODE);
  VerifyEncodedLines(f.LogLines(), 1);
  QCOMPARE(f.LogLines().size(), 3);
  QVERIFY(f.messages.isEmpty());

  // The 21 x 21 symbol of 4-pixel modules sits centred in the area.
  auto* area = qobject_cast<CSymbolArea*>(f.Item(IDC_SYMBOL_AREA));
  QVERIFY(area != nullptr);
  const QImage shown = area->grab().toImage();
  QRect dark;
  for (int y = 0; y < shown.height(); ++y) {
    for (int x = 0; x < shown.width(); ++x) {
      if (shown.pixel(x, y) == qRgb(0, 0, 0)) dark |= QRect(x, y, 1, 1);
    }
  }
  QCOMPARE(dark.size(), QSize(84, 84));
  const QRect inner = area->InnerRect();
  QCOMPARE(dark.topLeft(), QPoint((inner.width() - 84) / 2, (inner.height() - 84) / 2));
}

void EncodePaneTest::repaintAddsNoLogLines() {
  DialogFixture f;
  f.TypeInput(QStringLiteral("abc"));
  f.Click(IDC_ENCODE);
  const QStringList before = f.LogLines();
  f.Dlg().repaint();
  f.Dlg().update();
  QTest::qWait(20);
  QCOMPARE(f.LogLines(), before);
}

void EncodePaneTest::savedFileHasTheLayoutOfTheSavedBitmap_data() {
  QTest::addColumn<int>("blockIndex");
  QTest::addColumn<int>("side");
  QTest::addColumn<int>("stride");
  QTest::newRow("t=4: rows of 300 bytes") << 3 << 100 << 300;
  QTest::newRow("t=1: rows padded to 76 bytes") << 0 << 25 << 76;
}

void EncodePaneTest::savedFileHasTheLayoutOfTheSavedBitmap() {
  QFETCH(int, blockIndex);
  QFETCH(int, side);
  QFETCH(int, stride);
  DialogFixture f;
  f.SelectCombo(IDC_BLOCK_SIZE, blockIndex);
  f.TypeInput(QStringLiteral("abc"));
  f.Click(IDC_ENCODE);
  f.fileAnswers << f.Path(QStringLiteral("symbol"));
  f.Click(IDC_SAVE);
  QVERIFY(f.messages.isEmpty());

  QFile file(f.Path(QStringLiteral("symbol.bmp")));
  QVERIFY(file.open(QIODevice::ReadOnly));
  const QByteArray b = file.readAll();
  QCOMPARE(b.size(), 54 + stride * side);
  QCOMPARE(b.left(2), QByteArray("BM"));
  QCOMPARE(Le32(b, 2), static_cast<std::uint32_t>(b.size()));
  QCOMPARE(Le32(b, 10), 54u);
  QCOMPARE(Le32(b, 18), static_cast<std::uint32_t>(side));
  QCOMPARE(Le32(b, 22), static_cast<std::uint32_t>(side));
  QCOMPARE(Le32(b, 34), static_cast<std::uint32_t>(stride * side));

  // Two white modules of margin; the finder's corner is dark.
  const int t = blockIndex + 1;
  const auto pixel = [&](int x, int rowFromBottom) {
    return static_cast<unsigned char>(b[54 + rowFromBottom * stride + 3 * x]);
  };
  QCOMPARE(pixel(2 * t - 1, 2 * t - 1), 255);
  QCOMPARE(pixel(2 * t, 2 * t), 0);            // bottom-left finder
  QCOMPARE(pixel(2 * t, side - 2 * t - 1), 0);  // top-left finder
  QCOMPARE(pixel(2 * t, side - 2 * t), 255);
}

void EncodePaneTest::savedSymbolReadsBack_data() {
  QTest::addColumn<QString>("typed");
  QTest::addColumn<bool>("paste");  // key clicks know no accented letters
  QTest::newRow("abc") << "abc" << false;
  QTest::newRow("UTF-8 on two lines") << QStringLiteral("héllo\nwörld") << true;
}

void EncodePaneTest::savedSymbolReadsBack() {
  QFETCH(QString, typed);
  QFETCH(bool, paste);
  DialogFixture f;
  f.TypeInput(typed, paste);
  f.Click(IDC_ENCODE);
  f.fileAnswers << f.Path(QStringLiteral("symbol.bmp"));
  f.Click(IDC_SAVE);
  const QString saved = f.Path(QStringLiteral("symbol.bmp"));
  QVERIFY(QFile::exists(saved));

  const QString qr2d = qEnvironmentVariable("QR_BINARY_DIR") + QStringLiteral("/cli/qr2d");
  QCOMPARE(ProgramOutput(qr2d, {QStringLiteral("decode"), saved}), typed.toUtf8() + '\n');

  const QString zbarimg = QStandardPaths::findExecutable(QStringLiteral("zbarimg"));
  if (zbarimg.isEmpty()) QSKIP("zbarimg is not installed");
  // Its bytes as they are: zbar would otherwise guess a character set.
  const QStringList args = {QStringLiteral("--quiet"), QStringLiteral("--raw"), QStringLiteral("-Sbinary"), saved};
  QCOMPARE(ProgramOutput(zbarimg, args), typed.toUtf8());
}

void EncodePaneTest::saveNameGetsBmpOnce_data() {
  QTest::addColumn<QString>("chosen");
  QTest::addColumn<QString>("written");
  QTest::newRow("no ending") << "symbol" << "symbol.bmp";
  QTest::newRow(".bmp") << "symbol.bmp" << "symbol.bmp";
  QTest::newRow(".BMP") << "SYMBOL.BMP" << "SYMBOL.BMP";
  QTest::newRow("another ending") << "symbol.png" << "symbol.png.bmp";
}

void EncodePaneTest::saveNameGetsBmpOnce() {
  QFETCH(QString, chosen);
  QFETCH(QString, written);
  DialogFixture f;
  f.TypeInput(QStringLiteral("abc"));
  f.Click(IDC_ENCODE);
  f.fileAnswers << f.Path(chosen);
  f.Click(IDC_SAVE);
  QVERIFY(QFile::exists(f.Path(written)));
  QCOMPARE(QDir(f.dir.path()).entryList(QDir::Files).size(), 1);
}

void EncodePaneTest::emptyInputAndNoSymbol() {
  DialogFixture f;
  f.Click(IDC_ENCODE);
  QCOMPARE(f.LogLines(), QStringList{kEmpty});
  f.fileAnswers << f.Path(QStringLiteral("never"));
  f.Click(IDC_SAVE);
  QCOMPARE(f.LogLines(), (QStringList{kEmpty, kNoSymbol}));
  QCOMPARE(f.fileAnswers.size(), 1);  // no file chooser was opened
}

void EncodePaneTest::dataFiles_data() {
  QTest::addColumn<QString>("name");
  QTest::addColumn<QByteArray>("bytes");
  QTest::addColumn<QString>("shown");       // in the input box
  QTest::addColumn<QStringList>("logged");  // after loading
  QTest::addColumn<int>("version");         // 0: nothing to encode
  const QString raw = QStringLiteral("Raw byte data, can not be displayed");
  QTest::newRow("text file") << "abc.txt" << QByteArray("abc") << "abc" << QStringList{} << 1;
  QTest::newRow("upper-case TXT") << "ABC.TXT" << QByteArray("abc") << "abc" << QStringList{} << 1;
  QTest::newRow("qrm up to the zero byte") << "a.qrm" << QByteArray("ab\0cd", 5) << "ab" << QStringList{} << 1;
  QTest::newRow("raw qrd") << "data.qrd" << QByteArray("\x00\xff\x10\x80", 4) << "" << QStringList{raw} << 1;
  QTest::newRow("empty file") << "empty.txt" << QByteArray() << "" << QStringList{} << 0;
}

void EncodePaneTest::dataFiles() {
  QFETCH(QString, name);
  QFETCH(QByteArray, bytes);
  QFETCH(QString, shown);
  QFETCH(QStringList, logged);
  QFETCH(int, version);
  DialogFixture f;
  f.Click(IDC_FROM_FILE);
  QVERIFY(f.Item(IDC_BROWSE)->isEnabled());
  QVERIFY(!f.Item(IDC_INPUT)->isEnabled());
  f.fileAnswers << f.WriteFile(name, bytes);
  f.Click(IDC_BROWSE);
  QCOMPARE(f.InputText(), shown);
  QCOMPARE(f.LogLines(), QStringList{QStringLiteral("Switch to load mode")} + logged);
  f.Click(IDC_ENCODE);
  if (version == 0) {
    QCOMPARE(f.LogLines().last(), kEmpty);
  } else {
    VerifyEncodedLines(f.LogLines(), version);
  }
  QVERIFY(f.messages.isEmpty());
}

void EncodePaneTest::oversizedDataFileKeepsThePreviousInput() {
  DialogFixture f;
  f.Click(IDC_FROM_FILE);
  f.fileAnswers << f.WriteFile(QStringLiteral("small.txt"), QByteArray("abc"));
  f.Click(IDC_BROWSE);
  f.fileAnswers << f.WriteFile(QStringLiteral("big.txt"), QByteArray(8001, 'x'));
  f.Click(IDC_BROWSE);
  QCOMPARE(f.messages, QStringList{QStringLiteral("Too many bytes in the file")});
  QCOMPARE(f.InputText(), QStringLiteral("abc"));
  f.Click(IDC_ENCODE);
  VerifyEncodedLines(f.LogLines(), 1);

  // A file of exactly the limit is taken.
  f.fileAnswers << f.WriteFile(QStringLiteral("limit.qrd"), QByteArray(8000, '7'));
  f.Click(IDC_BROWSE);
  QCOMPARE(f.messages.size(), 1);
  f.Click(IDC_ENCODE);
  QCOMPARE(f.LogLines().last(), QStringLiteral("Exceed the capacity of one QR Code!"));
}

void EncodePaneTest::capacityExceeded() {
  DialogFixture f;
  f.TypeInput(QString(2400, QLatin1Char('a')), true);
  f.Click(IDC_ENCODE);
  QCOMPARE(f.LogLines(), QStringList{QStringLiteral("Exceed the capacity of one QR Code!")});
  f.Click(IDC_SAVE);
  QCOMPARE(f.LogLines().last(), kNoSymbol);
}

void EncodePaneTest::typedTextOverTheLimitIsRefused() {
  DialogFixture f;
  f.TypeInput(QString(7999, QLatin1Char('a')) + QStringLiteral("é"), true);  // 8001 bytes of UTF-8
  f.Click(IDC_ENCODE);
  const QStringList log = f.LogLines();
  QCOMPARE(log.size(), 1);
  QVERIFY2(log[0].contains(QStringLiteral("8000")), qPrintable(log[0]));
  f.Click(IDC_SAVE);
  QCOMPARE(f.LogLines().last(), kNoSymbol);
  QCOMPARE(f.InputText().size(), 8000);  // the text stays in the box
}

void EncodePaneTest::fnc1IsRefusedAndByteModeStays() {
  DialogFixture f;
  f.SelectCombo(IDC_CODING, 5);
  QCOMPARE(f.messages, QStringList{QStringLiteral("No definition of Encoding type")});
  f.TypeInput(QStringLiteral("abc"));
  f.Click(IDC_ENCODE);
  VerifyEncodedLines(f.LogLines(), 1);
}

void EncodePaneTest::symbolTooLargeForTheArea() {
  DialogFixture f;
  f.SelectCombo(IDC_BLOCK_SIZE, 9);  // 10 pixels a module
  f.TypeInput(QString(40, QLatin1Char('z')));
  f.Click(IDC_ENCODE);
  QTest::qWait(10);
  QCOMPARE(f.messages, QStringList{kTooLarge});
  // Not drawn, so neither version line; the symbol can still be saved.
  QVERIFY(f.LogLines().last().startsWith(QStringLiteral("Encoding:  Mask type is set to ")));
  f.Dlg().repaint();
  QTest::qWait(10);
  QCOMPARE(f.messages.size(), 1);  // shown once, not at every repaint
  f.fileAnswers << f.Path(QStringLiteral("large"));
  f.Click(IDC_SAVE);
  QCOMPARE(QFileInfo(f.Path(QStringLiteral("large.bmp"))).size(), 54 + 992 * 330);  // version 3: S = 33 x 10, rows padded
}

// A larger block size takes effect at the next repaint, which says so once.
void EncodePaneTest::blockSizeChangeShowsAtTheNextRepaint() {
  DialogFixture f;
  f.TypeInput(QString(40, QLatin1Char('z')));
  f.Click(IDC_ENCODE);
  VerifyEncodedLines(f.LogLines(), 3);
  f.SelectCombo(IDC_BLOCK_SIZE, 9);
  QVERIFY(f.messages.isEmpty());
  f.Dlg().repaint();
  QTRY_COMPARE(f.messages, QStringList{kTooLarge});
  f.Dlg().repaint();
  QTest::qWait(10);
  QCOMPARE(f.messages.size(), 1);
}

void EncodePaneTest::levelChoosesTheVersion_data() {
  QTest::addColumn<int>("radio");
  QTest::addColumn<int>("version");
  QTest::newRow("L") << IDC_LEVEL_L << 1;
  QTest::newRow("M") << IDC_LEVEL_M << 2;
  QTest::newRow("H") << IDC_LEVEL_H << 3;
}

void EncodePaneTest::levelChoosesTheVersion() {
  QFETCH(int, radio);
  QFETCH(int, version);
  DialogFixture f;
  f.Click(radio);
  QVERIFY(qobject_cast<QRadioButton*>(f.Item(radio))->isChecked());
  f.TypeInput(QStringLiteral("fifteen letters"));
  f.Click(IDC_ENCODE);
  VerifyEncodedLines(f.LogLines(), version);
}

void EncodePaneTest::fixedMaskLogsNoMaskLine() {
  DialogFixture f;
  f.SelectCombo(IDC_MASK, 4);  // "Type 3"
  f.TypeInput(QStringLiteral("abc"));
  f.Click(IDC_ENCODE);
  QCOMPARE(f.LogLines().size(), 2);
  VerifyEncodedLines(f.LogLines(), 1, false);
}

QTEST_MAIN(EncodePaneTest)
#include "encode_pane_test.moc"
