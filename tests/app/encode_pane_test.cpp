// SPDX-License-Identifier: Apache-2.0
// The encode pane from the user's side: type or load data, encode, look at
// the log and the symbol area, save, and read the saved file back with
// independent readers.
#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QProcess>
#include <QRadioButton>
#include <QPainter>
#include <QStandardItemModel>
#include <QStandardPaths>
#include <QSvgRenderer>
#include <QTemporaryFile>
#include <QTest>
#include <QTimer>
#include <cstring>

#include "app/symbol_area.h"
#include "support/window_fixture.h"
#include "support/test_symbols.h"

namespace {

const QString kEmpty = QStringLiteral("Please input data or load data file");
const QString kNoSymbol = QStringLiteral("Please generate a QR code first");
const QString kTooLarge = QStringLiteral("Picture is larger than display zone, please select a small block size!");

// Copying the bytes works at an offset of any alignment. They are taken in the machine's own
// order, so the result is right on a little-endian host; four bytes must exist from the offset on.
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
  QCOMPARE(log[n - 1], QStringLiteral("Encoding:  %1 x %1 modules").arg(4 * version + 17));
}

// The symbol area as shown, read by our reader: what a user would scan off
// the screen.
std::string SymbolAreaText(WindowFixture& f) {
  return DecodedImageText(f.Find<SymbolArea>("symbolArea")->grab().toImage());
}

// The dark pixels' bounding box in the symbol area.
QRect DarkPart(WindowFixture& f) {
  const QImage shown = f.Find<SymbolArea>("symbolArea")->grab().toImage();
  QRect dark;
  for (int y = 0; y < shown.height(); ++y) {
    for (int x = 0; x < shown.width(); ++x) {
      if (shown.pixel(x, y) == qRgb(0, 0, 0)) dark |= QRect(x, y, 1, 1);
    }
  }
  return dark;
}

void ReplaceInput(WindowFixture& f, const QString& text) {
  auto* edit = f.Find<QPlainTextEdit>("inputBox");
  QTest::mouseClick(edit->viewport(), Qt::LeftButton, Qt::NoModifier, QPoint(10, 10));
  edit->selectAll();
  QTest::keyClicks(edit, text);
  QCoreApplication::processEvents();
}

QByteArray ProgramOutput(const QString& program, const QStringList& args) {
  QProcess process;
  process.start(program, args);
  // Also false when the program could not be started. The marker equals no output the tests
  // expect, so a comparison fails and shows the reason.
  if (!process.waitForFinished(60000)) return "<did not finish>";
  return process.readAllStandardOutput();
}

// The version the last encoding logged, or 0.
int LoggedVersion(const QStringList& log) {
  const QString prefix = QStringLiteral("Encoding:  Version ");
  // Searched from the end, because a test may encode several times and the latest run counts. QR
  // versions begin at 1, so 0 cannot be mistaken for one.
  for (qsizetype i = log.size() - 1; i >= 0; --i)
    if (log[i].startsWith(prefix)) return log[i].mid(prefix.size()).toInt();
  return 0;
}

// The text ZXingReader gives for the picture's first symbol (its "Text:" line).
QByteArray ZxingText(const QString& program, const QString& picture) {
  for (const QByteArray& line : ProgramOutput(program, {picture}).split('\n')) {
    if (!line.startsWith("Text:")) continue;
    // The first and the last quotation mark of the line bound the text, so quotes inside the text
    // are kept.
    const qsizetype open = line.indexOf('"'), close = line.lastIndexOf('"');
    // With no mark or a single one the two positions are equal and the text is taken as empty.
    return close > open ? line.mid(open + 1, close - open - 1) : QByteArray();
  }
  return "<nothing>";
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
  void savedInEveryFormatReadsBack_data();
  void savedInEveryFormatReadsBack();
  void saveChoosersTypeNamesTheFile_data();
  void saveChoosersTypeNamesTheFile();
  void saveTakesTheEditedText();
  void symbolNeverBesideAnotherText();
  void symbolFollowsTheTypingOncePaused();
  void levelAndFocusKeepResultLogAndSymbol();
  void chineseCodingType();
  void codingTypesOffered();
  void autoParseWritesTheSmallerSymbol_data();
  void autoParseWritesTheSmallerSymbol();
  void autoParseRawDataAndCapacity();
  void emptyInputAndNoSymbol();
  void dataFiles_data();
  void dataFiles();
  void oversizedDataFileKeepsThePreviousInput();
  void capacityExceeded();
  void typedTextOverTheLimitIsRefused();
  void fnc1IsRefusedAndByteModeStays();
  void symbolTooLargeForTheArea();
  void blockSizeChangeRedraws();
  void levelChoosesTheVersion_data();
  void levelChoosesTheVersion();
  void singleModeTypesHoldTheStandardsCapacity_data();
  void singleModeTypesHoldTheStandardsCapacity();
  void autoParseWritesQr2dEncodesSymbol();
  void fixedMaskLogsNoMaskLine();
};

void EncodePaneTest::abcAtLevelMWithAutomaticMask() {
  WindowFixture f;
  f.TypeInput(QStringLiteral("abc"));
  f.Click("encodeButton");
  VerifyEncodedLines(f.LogLines(), 1);
  QCOMPARE(f.LogLines().size(), 3);
  QVERIFY(f.messages.isEmpty());

  // The 21 x 21 symbol of 4-pixel modules sits centred in the area.
  auto* area = f.Find<SymbolArea>("symbolArea");
  QVERIFY(area != nullptr);
  const QImage shown = area->grab().toImage();
  QRect dark;
  for (int y = 0; y < shown.height(); ++y) {
    for (int x = 0; x < shown.width(); ++x) {
      if (shown.pixel(x, y) == qRgb(0, 0, 0)) dark |= QRect(x, y, 1, 1);
    }
  }
  QCOMPARE(dark.size(), QSize(84, 84));
  const QRect inner = area->innerRect();
  QCOMPARE(dark.topLeft(), inner.topLeft() + QPoint((inner.width() - 84) / 2, (inner.height() - 84) / 2));
}

void EncodePaneTest::repaintAddsNoLogLines() {
  WindowFixture f;
  f.TypeInput(QStringLiteral("abc"));
  f.Click("encodeButton");
  const QStringList before = f.LogLines();
  f.Window().repaint();
  f.Window().update();
  QTest::qWait(20);
  QCOMPARE(f.LogLines(), before);
}

void EncodePaneTest::savedFileHasTheLayoutOfTheSavedBitmap_data() {
  QTest::addColumn<int>("blockIndex");
  QTest::addColumn<int>("side");
  QTest::addColumn<int>("stride");
  // Version 1 has 21 modules, and two of margin on each side make 25. At 4 pixels that is 100
  // pixels, or 300 bytes a row, which is already a multiple of 4.
  QTest::newRow("t=4: rows of 300 bytes") << 3 << 100 << 300;
  // 25 pixels are 75 bytes; BMP rows end on a multiple of 4, so one byte of padding is added.
  QTest::newRow("t=1: rows padded to 76 bytes") << 0 << 25 << 76;
}

void EncodePaneTest::savedFileHasTheLayoutOfTheSavedBitmap() {
  QFETCH(int, blockIndex);
  QFETCH(int, side);
  QFETCH(int, stride);
  WindowFixture f;
  f.SelectCombo("blockSizeCombo", blockIndex);
  f.TypeInput(QStringLiteral("abc"));
  f.Click("encodeButton");
  f.fileAnswers << f.Path(QStringLiteral("symbol"));
  f.Click("saveButton");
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
  // Two bytes for an accented letter and a line break between the words: both must pass through
  // the box, the symbol and the file unchanged.
  QTest::newRow("UTF-8 on two lines") << QStringLiteral("héllo\nwörld") << true;
}

void EncodePaneTest::savedSymbolReadsBack() {
  QFETCH(QString, typed);
  QFETCH(bool, paste);
  WindowFixture f;
  f.TypeInput(typed, paste);
  f.Click("encodeButton");
  f.fileAnswers << f.Path(QStringLiteral("symbol.bmp"));
  f.Click("saveButton");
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
  // The ending is recognised in either case and the name keeps the user's spelling.
  QTest::newRow(".BMP") << "SYMBOL.BMP" << "SYMBOL.BMP";
  // An unknown ending is taken as part of the name and stays in front of the one added.
  QTest::newRow("another ending") << "symbol.txt" << "symbol.txt.bmp";
}

void EncodePaneTest::saveNameGetsBmpOnce() {
  QFETCH(QString, chosen);
  QFETCH(QString, written);
  WindowFixture f;
  f.TypeInput(QStringLiteral("abc"));
  f.Click("encodeButton");
  f.fileAnswers << f.Path(chosen);
  f.Click("saveButton");
  QVERIFY(QFile::exists(f.Path(written)));
  QCOMPARE(QDir(f.dir.path()).entryList(QDir::Files).size(), 1);
}

void EncodePaneTest::emptyInputAndNoSymbol() {
  WindowFixture f;
  f.Click("encodeButton");
  QCOMPARE(f.LogLines(), QStringList{kEmpty});
  f.fileAnswers << f.Path(QStringLiteral("never"));
  f.Click("saveButton");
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
  // The length is given because the data contains a zero byte, at which a plain string would end.
  // The box shows only what comes before that byte.
  QTest::newRow("qrm up to the zero byte") << "a.qrm" << QByteArray("ab\0cd", 5) << "ab" << QStringList{} << 1;
  // The data begins with a zero byte and is no text, so the box stays empty and the log says why.
  // The four bytes are still there to encode.
  QTest::newRow("raw qrd") << "data.qrd" << QByteArray("\x00\xff\x10\x80", 4) << "" << QStringList{raw} << 1;
  // Version 0 marks a file with nothing to encode: loading it is no error, but Encode answers as
  // it does for an empty box.
  QTest::newRow("empty file") << "empty.txt" << QByteArray() << "" << QStringList{} << 0;
}

void EncodePaneTest::dataFiles() {
  QFETCH(QString, name);
  QFETCH(QByteArray, bytes);
  QFETCH(QString, shown);
  QFETCH(QStringList, logged);
  QFETCH(int, version);
  WindowFixture f;
  f.Click("fromFileButton");
  QVERIFY(f.Find("browseButton")->isEnabled());
  QVERIFY(!f.Find("inputBox")->isEnabled());
  f.fileAnswers << f.WriteFile(name, bytes);
  f.Click("browseButton");
  QCOMPARE(f.InputText(), shown);
  QCOMPARE(f.LogLines(), QStringList{QStringLiteral("Switch to load mode")} + logged);
  f.Click("encodeButton");
  if (version == 0) {
    QCOMPARE(f.LogLines().last(), kEmpty);
  } else {
    VerifyEncodedLines(f.LogLines(), version);
  }
  QVERIFY(f.messages.isEmpty());
}

void EncodePaneTest::oversizedDataFileKeepsThePreviousInput() {
  WindowFixture f;
  f.Click("fromFileButton");
  f.fileAnswers << f.WriteFile(QStringLiteral("small.txt"), QByteArray("abc"));
  f.Click("browseButton");
  f.fileAnswers << f.WriteFile(QStringLiteral("big.txt"), QByteArray(8001, 'x'));
  f.Click("browseButton");
  QCOMPARE(f.messages, QStringList{QStringLiteral("Too many bytes in the file")});
  QCOMPARE(f.InputText(), QStringLiteral("abc"));
  f.Click("encodeButton");
  VerifyEncodedLines(f.LogLines(), 1);

  // A file of exactly the limit is taken.
  f.fileAnswers << f.WriteFile(QStringLiteral("limit.qrd"), QByteArray(8000, '7'));
  f.Click("browseButton");
  QCOMPARE(f.messages.size(), 1);
  f.Click("encodeButton");
  QCOMPARE(f.LogLines().last(), QStringLiteral("The text does not fit in one symbol: the text is 8000 bytes; at level M one "
                                               "symbol holds at most 2331 bytes in byte mode (code 0x8000000c)"));
}

// Said once, in plain words with what one symbol holds, on the status bar
// and in the log (there with the engine's code); Save does not say it again.
void EncodePaneTest::capacityExceeded() {
  WindowFixture f;
  f.TypeInput(QString(2400, QLatin1Char('a')), true);
  f.Click("encodeButton");
  const QString words = QStringLiteral(
      "The text does not fit in one symbol: the text is 2400 bytes; at level M one symbol holds at most 2331 bytes in "
      "byte mode");
  QCOMPARE(f.LogLines(), QStringList{words + QStringLiteral(" (code 0x8000000c)")});
  QCOMPARE(f.StatusText(), words);
  f.Click("saveButton");
  QCOMPARE(f.LogLines(), (QStringList{words + QStringLiteral(" (code 0x8000000c)"), kNoSymbol}));

  // At level H the capacity told is level H's.
  f.Click("levelHButton");
  f.Click("encodeButton");
  QVERIFY2(f.StatusText().contains(QStringLiteral("at level H one symbol holds at most 1273 bytes")),
           qPrintable(f.StatusText()));
}

void EncodePaneTest::typedTextOverTheLimitIsRefused() {
  WindowFixture f;
  f.TypeInput(QString(7999, QLatin1Char('a')) + QStringLiteral("é"), true);  // 8001 bytes of UTF-8
  f.Click("encodeButton");
  const QStringList log = f.LogLines();
  QCOMPARE(log.size(), 1);
  QVERIFY2(log[0].contains(QStringLiteral("8000")), qPrintable(log[0]));
  f.Click("saveButton");
  QCOMPARE(f.LogLines().last(), kNoSymbol);
  QCOMPARE(f.InputText().size(), 8000);  // the text stays in the box
}

void EncodePaneTest::fnc1IsRefusedAndByteModeStays() {
  WindowFixture f;
  f.SelectCombo("codingCombo", 5);
  QCOMPARE(f.messages, QStringList{QStringLiteral("No definition of Encoding type")});
  f.TypeInput(QStringLiteral("abc"));
  f.Click("encodeButton");
  VerifyEncodedLines(f.LogLines(), 1);
}

// Too large for the area at the block size: drawn smaller, said once in the
// status bar and the log, never in a box; saved at the block size.
void EncodePaneTest::symbolTooLargeForTheArea() {
  WindowFixture f;
  f.SelectCombo("blockSizeCombo", 9);  // 10 pixels a module
  const QString text(120, QLatin1Char('z'));  // version 7: 45 modules
  f.TypeInput(text);
  f.Click("encodeButton");
  f.Window().repaint();
  QTest::qWait(10);
  QVERIFY(f.messages.isEmpty());
  QCOMPARE(f.StatusText(), kTooLarge);
  QCOMPARE(f.LogLines().filter(kTooLarge).size(), 1);
  VerifyEncodedLines(f.LogLines().mid(0, f.LogLines().size() - 1), 7);
  const QRect inner = f.Find<SymbolArea>("symbolArea")->innerRect();
  const QRect dark = DarkPart(f);
  // Drawn smaller, its quiet zone of four modules whole on every side.
  const double module = dark.width() / 45.0;
  QVERIFY(module < 10);
  const QMargins zone(dark.left() - inner.left(), dark.top() - inner.top(), inner.right() - dark.right(),
                      inner.bottom() - dark.bottom());
  for (const int side : {zone.left(), zone.top(), zone.right(), zone.bottom()})
    QVERIFY2(side >= 4 * module - 1, qPrintable(QStringLiteral("%1 pixels of quiet zone, modules of %2").arg(side).arg(module)));
  QCOMPARE(SymbolAreaText(f), text.toStdString());
  f.fileAnswers << f.Path(QStringLiteral("large"));
  f.Click("saveButton");
  QCOMPARE(QFileInfo(f.Path(QStringLiteral("large.bmp"))).size(), 54 + 1472 * 490);  // S = 49 x 10, rows padded
  QCOMPARE(f.LogLines().filter(kTooLarge).size(), 1);
}

// A block size takes effect at once; too large a one says so once.
void EncodePaneTest::blockSizeChangeRedraws() {
  WindowFixture f;
  // Version 6: 41 modules, with the quiet zone 49, fit the area at block
  // size 4 (and at 2), not at 8 or 9.
  const QString text(100, QLatin1Char('z'));
  f.TypeInput(text);
  f.Click("encodeButton");
  VerifyEncodedLines(f.LogLines(), 6);
  QCOMPARE(DarkPart(f).width(), 41 * 4);
  f.SelectCombo("blockSizeCombo", 1);
  QCOMPARE(DarkPart(f).width(), 41 * 2);
  f.SelectCombo("blockSizeCombo", 9);
  f.SelectCombo("blockSizeCombo", 8);
  f.Window().repaint();
  QVERIFY(f.messages.isEmpty());
  QCOMPARE(f.LogLines().filter(kTooLarge).size(), 1);
  QCOMPARE(SymbolAreaText(f), text.toStdString());
}

void EncodePaneTest::savedInEveryFormatReadsBack_data() {
  QTest::addColumn<QString>("chosen");
  QTest::addColumn<QString>("filter");
  QTest::addColumn<QString>("written");
  QTest::addColumn<QByteArray>("magic");
  // An empty filter stands for the first one in the chooser, which is BMP.
  QTest::newRow("BMP by the first filter") << "s" << "" << "s.bmp" << QByteArray("BM");
  QTest::newRow("PNG by its name") << "want.png" << "" << "want.png" << QByteArray("\x89PNG");
  QTest::newRow("PNG by its filter") << "want" << "PNG" << "want.png" << QByteArray("\x89PNG");
  QTest::newRow("SVG by its filter") << "want" << "SVG" << "want.svg" << QByteArray("<?xml");
  // Where name and filter disagree, the ending in the name wins, in either case.
  QTest::newRow("SVG by its name") << "w.SVG" << "PNG" << "w.SVG" << QByteArray("<?xml");
}

void EncodePaneTest::savedInEveryFormatReadsBack() {
  QFETCH(QString, chosen);
  QFETCH(QString, filter);
  QFETCH(QString, written);
  QFETCH(QByteArray, magic);
  WindowFixture f;
  const QString typed = QStringLiteral("https://example.org/talmora");
  f.TypeInput(typed);
  f.Click("encodeButton");
  f.saveFilter = filter;
  f.fileAnswers << f.Path(chosen);
  f.Click("saveButton");
  QVERIFY(f.messages.isEmpty());
  QCOMPARE(QDir(f.dir.path()).entryList(QDir::Files), QStringList{written});
  QFile file(f.Path(written));
  QVERIFY(file.open(QIODevice::ReadOnly));
  const QByteArray bytes = file.readAll();
  QVERIFY(bytes.startsWith(magic));

  const QString zbarimg = QStandardPaths::findExecutable(QStringLiteral("zbarimg"));
  if (zbarimg.isEmpty()) QSKIP("zbarimg is not installed");
  QString readable = file.fileName();
  QTemporaryFile rendered(f.Path(QStringLiteral("rendered-XXXXXX.png")));
  if (magic == "<?xml") {
    // A drawing has no pixels of its own: drawn at 8 pixels a module.
    QSvgRenderer svg(bytes);
    QVERIFY(svg.isValid());
    QImage image(svg.viewBox().size() * 8, QImage::Format_RGB32);
    QPainter painter(&image);
    svg.render(&painter);
    painter.end();
    QVERIFY(rendered.open() && image.save(&rendered, "PNG") && rendered.flush());
    readable = rendered.fileName();
  }
  const QStringList args = {QStringLiteral("--quiet"), QStringLiteral("--raw"), QStringLiteral("-Sbinary"), readable};
  QCOMPARE(ProgramOutput(zbarimg, args), typed.toUtf8());
}

// Qt's own save chooser, as the user fills it in: the type picked from its
// list, a name typed without an ending.
void EncodePaneTest::saveChoosersTypeNamesTheFile_data() {
  QTest::addColumn<int>("type");
  QTest::addColumn<QString>("written");
  QTest::addColumn<QByteArray>("magic");
  QTest::newRow("BMP") << 0 << "typed.bmp" << QByteArray("BM");
  QTest::newRow("PNG") << 1 << "typed.png" << QByteArray("\x89PNG");
  QTest::newRow("SVG") << 2 << "typed.svg" << QByteArray("<?xml");
}

void EncodePaneTest::saveChoosersTypeNamesTheFile() {
  QFETCH(int, type);
  QFETCH(QString, written);
  QFETCH(QByteArray, magic);
  WindowFixture f;
  f.TypeInput(QStringLiteral("chooser"));
  f.Click("encodeButton");
  const FileDialogHook answered = SetFileDialogHook({});
  bool filledIn = false;
  QTimer::singleShot(0, [&] {
    auto* chooser = qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
    if (chooser == nullptr) return;
    auto* types = chooser->findChild<QComboBox*>(QStringLiteral("fileTypeCombo"));
    auto* name = chooser->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
    if (types == nullptr || name == nullptr) {
      chooser->reject();
      return;
    }
    types->setCurrentIndex(type);
    emit types->activated(type);
    name->setText(f.Path(QStringLiteral("typed")));
    QTest::keyClick(name, Qt::Key_Return);
    filledIn = true;
  });
  f.Click("saveButton");
  SetFileDialogHook(answered);
  QVERIFY(filledIn);
  QVERIFY(f.messages.isEmpty());
  QCOMPARE(QDir(f.dir.path()).entryList(QDir::Files), QStringList{written});
  QFile file(f.Path(written));
  QVERIFY(file.open(QIODevice::ReadOnly));
  QVERIFY(file.readAll().startsWith(magic));
}

// The text is taken as the box holds it when Save is pressed, not when the
// box last lost the focus.
void EncodePaneTest::saveTakesTheEditedText() {
  WindowFixture f;
  f.TypeInput(QStringLiteral("AAA"));
  f.Click("encodeButton");
  ReplaceInput(f, QStringLiteral("BBB"));
  f.fileAnswers << f.Path(QStringLiteral("edited.bmp"));
  QTest::keyClick(f.Find("inputBox"), Qt::Key_S, Qt::ControlModifier);  // the focus stays in the box
  QCOMPARE(DecodedFileText(f.Path(QStringLiteral("edited.bmp"))), std::string("BBB"));
  QCOMPARE(SymbolAreaText(f), std::string("BBB"));
  // An emptied box has no symbol to save.
  auto* edit = f.Find<QPlainTextEdit>("inputBox");
  edit->selectAll();
  QTest::keyClick(edit, Qt::Key_Delete);
  f.fileAnswers << f.Path(QStringLiteral("never.bmp"));
  f.Click("saveButton");
  QCOMPARE(f.LogLines().mid(f.LogLines().size() - 2), (QStringList{kEmpty, kNoSymbol}));
  QVERIFY(!QFile::exists(f.Path(QStringLiteral("never.bmp"))));
}

// Editing the text takes the old symbol away; Encode draws the new one.
void EncodePaneTest::symbolNeverBesideAnotherText() {
  WindowFixture f;
  f.TypeInput(QStringLiteral("AAA"));
  f.Click("encodeButton");
  QCOMPARE(SymbolAreaText(f), std::string("AAA"));
  ReplaceInput(f, QStringLiteral("BBB"));
  QVERIFY(DarkPart(f).isNull());
  f.Click("encodeButton");
  QCOMPARE(SymbolAreaText(f), std::string("BBB"));
}

// The symbol follows the text box once the typing pauses: one encoding in
// the log for the pause, however many keys came before it.
void EncodePaneTest::symbolFollowsTheTypingOncePaused() {
  WindowFixture f;
  QTimer& redraw = f.Window().encoderPane().redrawTimer();
  QVERIFY(redraw.isSingleShot());
  auto* edit = f.Find<QPlainTextEdit>("inputBox");
  QTest::mouseClick(edit->viewport(), Qt::LeftButton, Qt::NoModifier, QPoint(10, 10));
  const qsizetype before = f.LogLines().size();
  for (const char key : std::string("typed")) {
    QTest::keyClick(edit, key);
    QVERIFY(redraw.isActive());
  }
  QCOMPARE(f.LogLines().size(), before);
  QTRY_VERIFY(!redraw.isActive());
  QCOMPARE(SymbolAreaText(f), std::string("typed"));
  VerifyEncodedLines(f.LogLines(), 1);
  QCOMPARE(f.LogLines().size(), before + 3);

  // Back to the text drawn: its symbol again, nothing more logged.
  QTest::keyClick(edit, Qt::Key_Backspace);
  QVERIFY(DarkPart(f).isNull());
  QTest::keyClick(edit, 'd');
  QTRY_VERIFY(!redraw.isActive());
  QCOMPARE(SymbolAreaText(f), std::string("typed"));
  QCOMPARE(f.LogLines().size(), before + 3);

  // Emptied: no symbol, nothing pending, nothing said.
  edit->selectAll();
  QTest::keyClick(edit, Qt::Key_Delete);
  QVERIFY(!redraw.isActive());
  QVERIFY(DarkPart(f).isNull());
  QCOMPARE(f.LogLines().size(), before + 3);
}

// Choosing a level leaves the decoded text and the log; it redraws the
// symbol at that level. Clicking into the text box erases nothing.
void EncodePaneTest::levelAndFocusKeepResultLogAndSymbol() {
  WindowFixture f;
  f.Window().resultPane().setResult(QStringLiteral("decoded before"));
  f.TypeInput(QString(15, QLatin1Char('q')));
  f.Click("encodeButton");
  VerifyEncodedLines(f.LogLines(), 2);
  const int lines = static_cast<int>(f.LogLines().size());
  f.Click("levelHButton");
  QCOMPARE(f.Find<QPlainTextEdit>("resultBox")->toPlainText(), QStringLiteral("decoded before"));
  VerifyEncodedLines(f.LogLines(), 3);
  QVERIFY(f.LogLines().size() > lines);
  QCOMPARE(SymbolAreaText(f), std::string(15, 'q'));
  const QStringList log = f.LogLines();
  f.Click("encodeButton");  // the focus leaves the box
  auto* edit = f.Find<QPlainTextEdit>("inputBox");
  QTest::mouseClick(edit->viewport(), Qt::LeftButton, Qt::NoModifier, QPoint(10, 10));
  QVERIFY(edit->hasFocus());
  QVERIFY(f.LogLines().size() >= log.size());
  QCOMPARE(SymbolAreaText(f), std::string(15, 'q'));
}

// "Chinese": the typed text as GB 2312 characters in the Chinese mode.
void EncodePaneTest::chineseCodingType() {
  WindowFixture f;
  f.SelectCombo("codingCombo", 4);
  QCOMPARE(f.Window().encoderPane().symbolInfo().codingType, 13);
  const QString typed = QString::fromUtf8("\xE4\xBD\xA0\xE5\xA5\xBD");  // 你好
  f.TypeInput(typed, true);
  f.Click("encodeButton");
  VerifyEncodedLines(f.LogLines(), 1);
  f.fileAnswers << f.Path(QStringLiteral("chinese.png"));
  f.Click("saveButton");
  QCOMPARE(DecodedFileText(f.Path(QStringLiteral("chinese.png"))), typed.toStdString());
  // A character GB 2312 does not have is refused, not mangled.
  ReplaceInput(f, QString());
  f.TypeInput(QString::fromUtf8("\xF0\x9F\x98\x80"), true);  // an emoji
  f.Click("encodeButton");
  QVERIFY2(f.LogLines().last().contains(QStringLiteral("GB 2312")), qPrintable(f.LogLines().last()));
  QVERIFY(DarkPart(f).isNull());
}

// The coding types the encoder takes are offered; the rest are greyed out.
void EncodePaneTest::codingTypesOffered() {
  WindowFixture f;
  auto* combo = f.Find<QComboBox>("codingCombo");
  QVERIFY(combo->isVisible());
  QVERIFY(f.Find("codingLabel")->isVisible());
  auto* model = qobject_cast<QStandardItemModel*>(combo->model());
  QStringList offered;
  for (int i = 0; i < combo->count(); ++i) {
    if (model->item(i)->isEnabled()) offered << combo->itemText(i);
  }
  QCOMPARE(offered, (QStringList{"Auto Parse", "Byte", "Number", "Number and character", "Chinese"}));
  QCOMPARE(combo->currentText(), QStringLiteral("Byte"));  // the start-up choice stays
}

void EncodePaneTest::autoParseWritesTheSmallerSymbol_data() {
  // The texts mix kinds of characters that have denser modes. Three digits take 10 bits in numeric
  // mode against 24 as bytes, and a Kanji takes 13 bits against 24 for its three UTF-8 bytes.
  QTest::addColumn<QString>("typed");
  QTest::addColumn<bool>("zbarReadsIt");  // ZBar does not read the Chinese mode
  QTest::newRow("digits and Japanese: numeric and Kanji")
      << QStringLiteral("0123456789012345678901234567890123456789 東京都千代田区丸の内") << true;
  QTest::newRow("upper case and digits: alphanumeric and numeric")
      << QStringLiteral("HTTP://EXAMPLE.ORG/ITEM/01234567890123456789012345678901234567890123") << true;
  QTest::newRow("digits and GB 2312 only: numeric and Chinese")
      << QStringLiteral("20260101123456789012 条码二维码汉字模式这个说们") << false;
}

// The same text as Byte and as Auto Parse: the automatic symbol is smaller,
// and every reader gives the text back from the saved file.
void EncodePaneTest::autoParseWritesTheSmallerSymbol() {
  QFETCH(QString, typed);
  QFETCH(bool, zbarReadsIt);
  WindowFixture f;
  f.TypeInput(typed, true);
  f.Click("encodeButton");
  const int byteVersion = LoggedVersion(f.LogLines());
  QVERIFY(byteVersion > 0);
  f.SelectCombo("codingCombo", 0);  // the held symbol follows the coding type
  QCOMPARE(f.Window().encoderPane().symbolInfo().codingType, 129);
  const int autoVersion = LoggedVersion(f.LogLines());
  QVERIFY2(autoVersion > 0 && autoVersion < byteVersion,
           qPrintable(QStringLiteral("auto %1, byte %2").arg(autoVersion).arg(byteVersion)));
  VerifyEncodedLines(f.LogLines(), autoVersion);
  QVERIFY(f.messages.isEmpty());
  QCOMPARE(SymbolAreaText(f), typed.toStdString());

  const QString saved = f.Path(QStringLiteral("auto.png"));
  f.fileAnswers << saved;
  f.Click("saveButton");
  const QString qr2d = qEnvironmentVariable("QR_BINARY_DIR") + QStringLiteral("/cli/qr2d");
  QCOMPARE(ProgramOutput(qr2d, {QStringLiteral("decode"), saved}), typed.toUtf8() + '\n');
  const QString zxing = QStandardPaths::findExecutable(QStringLiteral("ZXingReader"));
  if (!zxing.isEmpty()) QCOMPARE(ZxingText(zxing, saved), typed.toUtf8());
  const QString zbarimg = QStandardPaths::findExecutable(QStringLiteral("zbarimg"));
  if (zbarimg.isEmpty() || !zbarReadsIt) return;
  // zbar converts the Kanji it reads to UTF-8.
  QCOMPARE(ProgramOutput(zbarimg, {QStringLiteral("--quiet"), QStringLiteral("--raw"), saved}), typed.toUtf8() + '\n');
}

// A raw data file goes in as its bytes; too long a text is refused in the
// words of the other coding types.
void EncodePaneTest::autoParseRawDataAndCapacity() {
  WindowFixture f;
  f.SelectCombo("codingCombo", 0);
  f.Click("fromFileButton");
  const QByteArray raw("\x00\xff\x10\x80" "0123", 8);
  f.fileAnswers << f.WriteFile(QStringLiteral("data.qrd"), raw);
  f.Click("browseButton");
  f.Click("encodeButton");
  VerifyEncodedLines(f.LogLines(), 1);
  const QString saved = f.Path(QStringLiteral("raw.bmp"));
  f.fileAnswers << saved;
  f.Click("saveButton");
  const QString zbarimg = QStandardPaths::findExecutable(QStringLiteral("zbarimg"));
  if (!zbarimg.isEmpty()) {
    const QStringList args = {QStringLiteral("--quiet"), QStringLiteral("--raw"), QStringLiteral("-Sbinary"), saved};
    QCOMPARE(ProgramOutput(zbarimg, args), raw);
  }

  f.Click("fromTextButton");
  f.TypeInput(QString(6000, QLatin1Char('7')), true);  // beyond 5596 digits at level M
  f.Click("encodeButton");
  QCOMPARE(f.LogLines().last(), QStringLiteral("The text does not fit in one symbol: the text is 6000 digits; at level M "
                                               "one symbol holds at most 5596 digits in numeric mode (code 0x8000000c)"));
  QVERIFY(DarkPart(f).isNull());
  QVERIFY(f.messages.isEmpty());
}

void EncodePaneTest::levelChoosesTheVersion_data() {
  QTest::addColumn<QByteArray>("radio");
  QTest::addColumn<int>("version");
  QTest::newRow("L") << QByteArray("levelLButton") << 1;
  QTest::newRow("M") << QByteArray("levelMButton") << 2;
  QTest::newRow("H") << QByteArray("levelHButton") << 3;
}

void EncodePaneTest::levelChoosesTheVersion() {
  QFETCH(QByteArray, radio);
  QFETCH(int, version);
  WindowFixture f;
  f.Click(radio.constData());
  QVERIFY(f.Find<QRadioButton>(radio.constData())->isChecked());
  f.TypeInput(QStringLiteral("fifteen letters"));
  f.Click("encodeButton");
  VerifyEncodedLines(f.LogLines(), version);
}

void EncodePaneTest::singleModeTypesHoldTheStandardsCapacity_data() {
  QTest::addColumn<int>("coding");
  QTest::addColumn<QString>("character");
  QTest::addColumn<int>("inVersion1");   // ISO/IEC 18004's most at level L (GB/T 18284's for Chinese)
  QTest::addColumn<int>("inVersion40");
  QTest::newRow("Byte") << 1 << QStringLiteral("b") << 17 << 2953;
  QTest::newRow("Number") << 2 << QStringLiteral("7") << 41 << 7089;
  QTest::newRow("Number and character") << 3 << QStringLiteral("Q") << 25 << 4296;
  QTest::newRow("Chinese") << 4 << QString::fromUtf8("\xE4\xB8\xAD") << 10 << 1817;  // 中
}

// The single-mode coding types keep their road, and hold what the standard
// allows: the most of version 1 and 40, and one character more.
void EncodePaneTest::singleModeTypesHoldTheStandardsCapacity() {
  QFETCH(int, coding);
  QFETCH(QString, character);
  QFETCH(int, inVersion1);
  QFETCH(int, inVersion40);
  WindowFixture f;
  f.Click("levelLButton");
  f.SelectCombo("codingCombo", coding);
  auto* edit = f.Find<QPlainTextEdit>("inputBox");
  const auto encodeRepeated = [&](int n) {
    edit->clear();
    f.TypeInput(character.repeated(n), true);
    f.Click("encodeButton");
  };
  encodeRepeated(inVersion1);
  VerifyEncodedLines(f.LogLines(), 1);
  encodeRepeated(inVersion1 + 1);
  VerifyEncodedLines(f.LogLines(), 2);
  encodeRepeated(inVersion40);
  QCOMPARE(LoggedVersion(f.LogLines()), 40);  // the log ends in the display zone's warning
  encodeRepeated(inVersion40 + 1);
  QVERIFY2(f.LogLines().last().startsWith(QStringLiteral("The text does not fit in one symbol: ")),
           qPrintable(f.LogLines().last()));
}

// Auto Parse calls the library's encoder, as qr2d encode does: the very
// same modules.
void EncodePaneTest::autoParseWritesQr2dEncodesSymbol() {
  const QString typed = QStringLiteral("Order 4711: 0123456789012345678901234567890123456789 PART-NO-ABCDEFGH, paid");
  WindowFixture f;
  f.Click("levelQButton");
  f.SelectCombo("codingCombo", 0);
  f.TypeInput(typed, true);
  f.Click("encodeButton");
  const int n = f.Window().encoderPane().symbolColumns();
  const std::span<const std::uint8_t> modules = f.Window().encoderPane().symbolModules();
  QVERIFY(n >= 21);
  QByteArray shown;
  for (int y = 0; y < n; ++y) {
    for (int x = 0; x < n; ++x) shown += modules[static_cast<std::size_t>(y) * n + x] != 0 ? '1' : '0';
    shown += '\n';
  }
  const QString qr2d = qEnvironmentVariable("QR_BINARY_DIR") + QStringLiteral("/cli/qr2d");
  const QString mask = QString::number(f.Window().encoderPane().symbolInfo().mask);
  QCOMPARE(ProgramOutput(qr2d, {QStringLiteral("encode"), QStringLiteral("-l"), QStringLiteral("Q"),
                                QStringLiteral("--matrix"), typed}),
           shown);
  QVERIFY(f.messages.isEmpty());
}

void EncodePaneTest::fixedMaskLogsNoMaskLine() {
  WindowFixture f;
  f.SelectCombo("maskCombo", 4);  // "Type 3"
  f.TypeInput(QStringLiteral("abc"));
  f.Click("encodeButton");
  QCOMPARE(f.LogLines().size(), 2);
  VerifyEncodedLines(f.LogLines(), 1, false);
}

QTEST_MAIN(EncodePaneTest)
#include "encode_pane_test.moc"
