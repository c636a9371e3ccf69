// SPDX-License-Identifier: Apache-2.0
// The still road: pictures loaded (BMP, JPEG, PNG), named on the command
// line or dropped onto the window, decoded on command; every picture-file
// status in one box, decoder failures in the status bar and the log.
#include <QDropEvent>
#include <QFile>
#include <QImageReader>
#include <QMimeData>
#include <QRegularExpression>
#include <QStackedLayout>
#include <QTest>
#include <QUrl>
#include <cstring>

#include "capture/video_capture.h"
#include "qr2d/qr2d.h"
#include "app/camera_view.h"
#include "app/message_log.h"
#include "app/result_pane.h"
#include "support/replay_fixture.h"
#include "support/scripted_codec.h"
#include "text/result_text.h"
#include "support/test_symbols.h"

namespace {

// Relative to the working directory of the test run. The tests only check that no file of this
// name is there, after a load and again after the window is closed.
const QString kTemp = QStringLiteral("./QRTEMP.BMP");

// The multiline option lets ^ and $ match at each line of the log, so the line may stand anywhere
// in it but must match in full. Any count passes, zero included, so an undamaged symbol also
// satisfies it.
bool HasCorrectedLine(const QString& logBox) {
  static const QRegularExpression line(QStringLiteral("^Decoding:  Corrected \\d+ damaged modules$"),
                                       QRegularExpression::MultilineOption);
  return line.match(logBox).hasMatch();
}

// The array is taken by value and data() detaches it, so the caller's bytes stay as they were and
// one good BMP can serve several rows. The two bytes from the offset on must lie inside the array.
QByteArray WithField16(QByteArray bmp, int at, std::uint16_t value) {
  std::memcpy(bmp.data() + at, &value, 2);
  return bmp;
}

// As WithField16, for a four-byte field such as the width, which a BMP holds at offset 18: 14
// bytes of file header, then 4 bytes giving the size of the next header.
QByteArray WithField32(QByteArray bmp, int at, std::int32_t value) {
  std::memcpy(bmp.data() + at, &value, 4);
  return bmp;
}

// A camera that plays one frame without a symbol.
void PutBlankFrame(const ReplayFixture& f) { f.PutFrame(QStringLiteral("blank.bmp"), PlainPicture(64, 48, 200)); }

// Plays the drag and the drop as two events sent straight to the window. The result says whether
// the window accepted the data, not whether a picture could be read from it: a missing file still
// gives true. The events keep only a pointer to the data, so it must outlive this call.
bool Drop(MainWindow& dlg, QMimeData& data) {
  const QPoint at = dlg.rect().center();
  QDragEnterEvent enter(at, Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
  QCoreApplication::sendEvent(&dlg, &enter);
  // A refused drag gets no drop event, as in a real drag, so a refusal here is the final answer.
  if (!enter.isAccepted()) return false;
  QDropEvent drop(at, Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
  QCoreApplication::sendEvent(&dlg, &drop);
  QCoreApplication::processEvents();  // the dialog takes the picture after the drop
  return drop.isAccepted();
}

// The mime data lives on this stack until Drop has returned, and so also through the event
// processing in which the picture is taken.
bool DropFile(MainWindow& dlg, const QString& path) {
  QMimeData data;
  data.setUrls({QUrl::fromLocalFile(path)});
  return Drop(dlg, data);
}

}  // namespace

// Qt Test runs each slot that has a partner ending in _data once for every row the partner adds,
// and matches the columns by name. Each test builds its own ReplayFixture, so no window, message
// or file answer passes from one row to the next.
class StillRoadTest : public QObject {
  Q_OBJECT

 private slots:
  void loadAndDecode_data();
  void loadAndDecode();
  void loadFailureKeepsThePicture_data();
  void loadFailureKeepsThePicture();
  void decodeFailure_data();
  void decodeFailure();
  void decodeOnlyAStill();
  void readerFailureIsReported_data();
  void readerFailureIsReported();
  void stillBeyondQtsReaderLimit();
  void cancelledChooser();
  void pictureOnCommandLine_data();
  void pictureOnCommandLine();
  void droppedPicture();
  void partsJoinWithinAPicture_data();
  void partsJoinWithinAPicture();
};

// A symbol of the smaller kinds, as the library draws it (PNG).
QByteArray FamilyPng(const std::string& text, qr2d::Symbology symbology, const char* version) {
  const auto m = qr2d::encode(text, {.symbology = symbology, .version = version});
  // A symbol that cannot be encoded or drawn gives empty bytes, not an error here. The row that
  // uses them then fails when the test tries to load the file.
  if (!m) return {};
  const auto png = m->toPng({.moduleSize = 5});
  // This constructor copies the bytes, which is needed because the PNG buffer goes away on return.
  return png ? QByteArray(reinterpret_cast<const char*>(png->data()), static_cast<qsizetype>(png->size())) : QByteArray();
}

// Only 24-bit BMP files are expected to be shown from the user's own path; the 8-bit BMP, the JPEG
// and the PNG rows go through a converted copy. An empty kindLine stands for an ordinary QR
// symbol.
void StillRoadTest::loadAndDecode_data() {
  const std::string text = "still road";
  const DibImage symbol = SymbolPicture(text);
  QTest::addColumn<QString>("name");
  QTest::addColumn<QByteArray>("bytes");
  QTest::addColumn<bool>("shownFromTemp");
  QTest::addColumn<QString>("text");
  QTest::addColumn<QString>("kindLine");  // the log's line naming a smaller kind
  const QString t = QString::fromStdString(text);
  QTest::newRow("24-bit BMP: shown from its own file") << "s.bmp" << BmpBytes(symbol) << false << t << QString();
  QTest::newRow("upper-case .BMP is a BMP") << "S.BMP" << BmpBytes(symbol) << false << t << QString();
  QTest::newRow("8-bit BMP: shown from the 24-bit copy") << "s8.bmp" << Bmp8Bytes(symbol) << true << t << QString();
  QTest::newRow("JPEG .jpg") << "s.jpg" << QtPictureBytes(symbol, "JPG") << true << t << QString();
  QTest::newRow("JPEG .jpeg") << "s.jpeg" << QtPictureBytes(symbol, "JPG") << true << t << QString();
  QTest::newRow("PNG, by its first bytes") << "s.bmp.png" << QtPictureBytes(symbol, "PNG") << true << t << QString();
  // "你好" in GB 2312, shown as text.
  QTest::newRow("Chinese mode") << "c.bmp" << BmpBytes(SymbolPicture("\xC4\xE3\xBA\xC3", 4, 13)) << false
                                << QString::fromUtf8("\xE4\xBD\xA0\xE5\xA5\xBD") << QString();
  QTest::newRow("Micro QR") << "m.png" << FamilyPng("12345", qr2d::Symbology::MicroQRCode, "M2") << true
                            << QStringLiteral("12345") << QStringLiteral("Decoding:  MicroQRCode M2");
  QTest::newRow("rMQR") << "r.png" << FamilyPng("still road", qr2d::Symbology::RMQRCode, "R11x43") << true << t
                        << QStringLiteral("Decoding:  rMQRCode R11x43");
}

// Loading and decoding are separate steps here: loadPicture must leave a shown still and a running
// camera, and only decodeStill may bring the result, the count and the outline.
void StillRoadTest::loadAndDecode() {
  QFETCH(QString, name);
  QFETCH(QByteArray, bytes);
  QFETCH(bool, shownFromTemp);
  QFETCH(QString, text);
  QFETCH(QString, kindLine);
  ReplayFixture f;
  PutBlankFrame(f);
  MainWindow& dlg = f.Open();
  const QString path = f.WriteFile(name, bytes);
  // The answer the file chooser will give. It has to be queued before loadPicture, since a chooser
  // without an answer counts as cancelled.
  f.fileAnswers << path;
  dlg.loadPicture();
  QVERIFY(f.messages.isEmpty());
  QCOMPARE(dlg.state(), MainWindow::State::Still);
  // Shown from the user's file, or from a private copy that is gone by now.
  QCOMPARE(dlg.picturePath() == path, !shownFromTemp);
  if (shownFromTemp) QVERIFY(!QFile::exists(dlg.picturePath()));
  QVERIFY(!QFile::exists(kTemp));
  // Whatever the file held, the picture in memory has 24 bits a pixel; the 8-bit BMP row depends
  // on this conversion.
  QCOMPARE(dlg.picture()->BitCount(), std::uint16_t{24});
  QCOMPARE(dlg.pictureSize(), QSize(dlg.picture()->Width(), dlg.picture()->Height()));
  QCOMPARE(dlg.cameraView().still().picture().size(), dlg.pictureSize());
  QCOMPARE(dlg.cameraView().page(), CameraView::Page::Still);
  QVERIFY(dlg.camera()->IsRunning());  // the camera is not stopped

  dlg.decodeStill();
  QCOMPARE(dlg.resultPane().result(), text);
  QCOMPARE(f.ResultBoxText(), text);
  QCOMPARE(dlg.counts().decoded, 1);
  QVERIFY(HasCorrectedLine(f.LogBoxText()));
  // The line break added to kindLine pins the end of the log line, so "MicroQRCode M2" cannot be
  // satisfied by a longer version name that merely begins the same way.
  if (kindLine.isEmpty())
    QVERIFY(!f.LogBoxText().contains(QStringLiteral("Code ")));  // a QR symbol goes unnamed
  else
    QVERIFY2(f.LogBoxText().contains(kindLine + QLatin1Char('\n')), qPrintable(f.LogBoxText()));
  QVERIFY(f.messages.isEmpty());
  QCOMPARE(dlg.cameraView().still().outlines().size(), std::size_t{1});
  QCOMPARE(QFile::exists(path), true);  // the user's file is never the temporary one
  // The two file checks are repeated after closing, because closing must neither delete the user's
  // picture nor leave the temporary one behind.
  dlg.close();
  QVERIFY(QFile::exists(path));
  QVERIFY(!QFile::exists(kTemp));
}

void StillRoadTest::loadFailureKeepsThePicture_data() {
  // A sound picture that the rows below damage in one place each, so that every BMP message has a
  // single cause.
  const QByteArray bmp = BmpBytes(PlainPicture(16, 8, 90));
  QTest::addColumn<QString>("name");
  QTest::addColumn<QByteArray>("bytes");  // empty: no file at all
  QTest::addColumn<QString>("message");  // the one box: the file's name, its first line, then the reader's words
  QTest::newRow("missing BMP") << "gone.bmp" << QByteArray() << "gone.bmp: There is no such file";
  // 20 bytes hold the 14-byte file header and only the first 6 bytes of the header after it.
  QTest::newRow("header cut short") << "short.bmp" << bmp.left(20) << "short.bmp: The picture file is cut short";
  QTest::newRow("not a bitmap") << "text.bmp" << QByteArray(80, 'x')
                                << "text.bmp: This file is not a picture (or is damaged)";
  QTest::newRow("no width") << "empty.bmp" << WithField32(bmp, 18, 0)
                            << "empty.bmp: The picture file is damaged: its size is not valid";
  // 16 by 8 pixels at 24 bits need 384 bytes, so the first 100 bytes of the file cannot hold them
  // all.
  QTest::newRow("pixels cut short") << "cut.bmp" << bmp.left(100) << "cut.bmp: The picture file ends before its last pixels";
  // The bits a pixel are the two-byte field at offset 28, hence WithField16. The size fields stay
  // valid, so the depth alone is refused.
  QTest::newRow("2 bits a pixel") << "deep.bmp" << WithField16(bmp, 28, 2)
                                  << "deep.bmp: This kind of BMP picture is not supported";
  QTest::newRow("missing JPEG") << "gone.jpg" << QByteArray() << "gone.jpg: There is no such file";
  QTest::newRow("not a JPEG: no reader runs") << "text.jpg" << QByteArray(80, 'x')
                                              << "text.jpg: This file is not a picture (or is damaged)";
  QTest::newRow("a text file opened as a picture") << "notes.txt" << QByteArray("shopping list\n")
                                                   << "notes.txt: This file is not a picture (or is damaged)";
  // The length 4 is needed because the signature ends in a zero byte, which would otherwise be
  // taken as the end of the string and dropped.
  QTest::newRow("a TIFF picture: named, not read")
      << "scan.tif" << QByteArray("II*\0", 4) + QByteArray(60, '\0')
      << "scan.tif: TIFF pictures are not supported (BMP, JPEG, PNG, GIF and WebP are)";
  // The 8 bytes are the signature and the two bytes of the width. The screen descriptor takes 7
  // bytes, so the reader gives up there and its own words follow the file's name.
  QTest::newRow("a GIF cut short") << "cut.gif" << QByteArray("GIF89a\x10\0", 8)
                                   << "cut.gif: GIF: No screen descriptor detected";
}

// Loads a good picture first, then a bad one over it. The failure must give exactly one box and
// leave the picture, its path and the state alone, and the first symbol must still decode
// afterwards.
void StillRoadTest::loadFailureKeepsThePicture() {
  QFETCH(QString, name);
  QFETCH(QByteArray, bytes);
  QFETCH(QString, message);
  ReplayFixture f;
  PutBlankFrame(f);
  MainWindow& dlg = f.Open();
  const QString first = f.WriteFile(QStringLiteral("first.bmp"), BmpBytes(SymbolPicture("first")));
  f.fileAnswers << first;
  dlg.loadPicture();
  QCOMPARE(dlg.state(), MainWindow::State::Still);
  const DibImage* picture = dlg.picture();
  // A copy of the pixels, not a reference. The pointer alone would not show that the failed load
  // had written into the same picture object.
  const std::vector<std::uint8_t> pixels = picture->block;

  // With empty bytes the path is only named and nothing is written, which makes the missing-file
  // rows.
  f.fileAnswers << (bytes.isEmpty() ? f.WorkPath(name) : f.WriteFile(name, bytes));
  dlg.loadPicture();
  QCOMPARE(f.messages.size(), 1);
  // An expected text with a line break is compared as a beginning only, which leaves room for
  // further words; a single line must match in full.
  if (message.contains(QLatin1Char('\n'))) {
    QVERIFY2(f.messages.first().startsWith(message), qPrintable(f.messages.first()));
  } else {
    QCOMPARE(f.messages.first(), message);
  }
  QCOMPARE(dlg.picture(), picture);
  QVERIFY(dlg.picture()->block == pixels);
  QCOMPARE(dlg.picturePath(), first);
  QCOMPARE(dlg.state(), MainWindow::State::Still);
  dlg.decodeStill();
  QCOMPARE(dlg.resultPane().result(), QStringLiteral("first"));
}

// The three failures are counted differently: no symbol raises finderFailures, unreadable
// alignment raises patternFailures, and data beyond correction raises neither.
void StillRoadTest::decodeFailure_data() {
  QTest::addColumn<QByteArray>("bytes");
  QTest::addColumn<QString>("result");  // the status bar's words; the log adds the engine's code
  QTest::addColumn<QString>("code");
  QTest::addColumn<int>("finderFailures");
  QTest::addColumn<int>("patternFailures");
  QTest::newRow("no symbol") << BmpBytes(PlainPicture(120, 90, 255)) << "No QR code found in the picture"
                             << "0x80001001" << 1 << 0;
  QTest::newRow("alignment patterns painted over") << BmpBytes(SymbolWithoutAlignment())
                                                   << "A QR code was found but is too bent or tilted to read"
                                                   << "0x80001003" << 0 << 1;
  QTest::newRow("data beyond correction") << BmpBytes(DamagedSymbol()) << "The QR code's data is too damaged to read"
                                          << "0x80000008" << 0 << 0;
}

void StillRoadTest::decodeFailure() {
  QFETCH(QByteArray, bytes);
  QFETCH(QString, result);
  QFETCH(QString, code);
  QFETCH(int, finderFailures);
  QFETCH(int, patternFailures);
  ReplayFixture f;
  PutBlankFrame(f);
  MainWindow& dlg = f.Open();
  f.fileAnswers << f.WriteFile(QStringLiteral("p.bmp"), bytes);
  dlg.loadPicture();
  // Loading may have logged lines of its own, so the log is set to a known start. The line "kept"
  // then shows that decoding adds to the log and does not clear it.
  dlg.messageLog().clearLines();
  dlg.messageLog().addLine(QStringLiteral("kept"));
  dlg.decodeStill();
  // Not in the result box, where Copy would take it for a result.
  QVERIFY(dlg.resultPane().result().isEmpty());
  QVERIFY(f.ResultBoxText().isEmpty());
  QCOMPARE(f.StatusText(), result);
  // For the first row this is "kept", then "No QR code found in the picture (code 0x80001001)",
  // each ending in a line break. Nothing else may be logged.
  QCOMPARE(dlg.messageLog().lines(), QStringLiteral("kept\n%1 (code %2)\n").arg(result, code));
  QCOMPARE(dlg.counts().finderFailures, finderFailures);
  QCOMPARE(dlg.counts().patternFailures, patternFailures);
  QCOMPARE(dlg.counts().decoded, 0);
  QVERIFY(f.messages.isEmpty());
}

// A still larger than Qt's own picture reader takes (its allocation limit,
// about 33 megapixels by default, 1 MB here) is shown and read as qr2d reads
// it: the dialog's reading does not go through Qt's reader.
void StillRoadTest::stillBeyondQtsReaderLimit() {
  // The limit belongs to the whole process, not to one reader, so the old value is remembered and
  // put back after the decoding.
  const int limit = QImageReader::allocationLimit();
  QImageReader::setAllocationLimit(1);
  ReplayFixture f;
  PutBlankFrame(f);
  MainWindow& dlg = f.Open();
  const std::string text = "larger than Qt reads " + std::string(160, 'x');
  const DibImage symbol = SymbolPicture(text, 10);
  // Makes sure the picture really passes the lowered limit, counting 4 bytes a pixel. 512 by 512
  // gives exactly 1048576 bytes and would not do; 513 by 513 would. Without this check a smaller
  // symbol could pass and prove nothing.
  QVERIFY(symbol.Width() * symbol.Height() * 4 > (1 << 20));
  f.fileAnswers << f.WriteFile(QStringLiteral("large.png"), QtPictureBytes(symbol, "PNG"));
  dlg.loadPicture();
  QVERIFY2(f.messages.isEmpty(), qPrintable(f.messages.join(QLatin1Char('|'))));
  QCOMPARE(dlg.cameraView().still().picture().size(), QSize(symbol.Width(), symbol.Height()));
  dlg.decodeStill();
  // Put back before the result is compared, because a failing QCOMPARE returns from the function
  // at once.
  QImageReader::setAllocationLimit(limit);
  QCOMPARE(dlg.resultPane().result(), QString::fromStdString(text));
}

// A freshly opened window is in Preview and has no still, so a decode must pass without a box, a
// result or a count.
void StillRoadTest::decodeOnlyAStill() {
  ReplayFixture f;
  PutBlankFrame(f);
  MainWindow& dlg = f.Open();
  QCOMPARE(dlg.state(), MainWindow::State::Preview);
  dlg.decodeStill();  // nothing to decode while previewing
  QVERIFY(f.messages.isEmpty());
  QVERIFY(dlg.resultPane().result().isEmpty());
  QCOMPARE(dlg.counts().finderFailures + dlg.counts().patternFailures + dlg.counts().decoded, 0);
}

// What the engine answers besides a symbol or its absence (memory gone, a
// fault of its own) is said in the status bar and the log; nothing is shown
// as a result, nothing is counted, and the next read goes on as ever.
void StillRoadTest::readerFailureIsReported_data() {
  QTest::addColumn<int>("code");
  QTest::newRow("out of memory") << int(QR_ERR_MEMORY);
  QTest::newRow("undefined") << int(QR_ERR_UNDEFINED);
}

void StillRoadTest::readerFailureIsReported() {
  QFETCH(int, code);
  ReplayFixture f;
  PutBlankFrame(f);
  auto codec = std::make_unique<ScriptedCodec>();
  // One scripted answer, used up by the first read. The second read further down gets the symbol's
  // real text. The script is set before the codec is moved into the window, as the pointer is
  // empty after that.
  codec->readResults = {static_cast<QrResult>(code)};
  MainWindow& dlg = f.Open({}, std::move(codec));
  f.fileAnswers << f.WriteFile(QStringLiteral("s.bmp"), BmpBytes(SymbolPicture("read after all")));
  // openPicture loads and decodes in one call, unlike loadPicture, so the scripted failure is met
  // here.
  dlg.openPicture();
  const QString said = QString::fromUtf8(QrResultMessage(static_cast<QrResult>(code)));
  // Without this check an empty message would match an empty status bar and the next line would
  // prove nothing.
  QVERIFY(!said.isEmpty());
  QCOMPARE(f.StatusText(), said);
  // The log takes the text of QrResultText, the status bar that of QrResultMessage. The log must
  // hold this one line and no other.
  QCOMPARE(dlg.messageLog().lines(), QString::fromStdString(QrResultText(static_cast<QrResult>(code))) + QLatin1Char('\n'));
  QVERIFY(f.ResultBoxText().isEmpty());
  QCOMPARE(dlg.counts().finderFailures + dlg.counts().patternFailures + dlg.counts().decoded, 0);
  QVERIFY(f.messages.isEmpty());
  dlg.decodeStill();
  QCOMPARE(f.ResultBoxText(), QStringLiteral("read after all"));
}

void StillRoadTest::cancelledChooser() {
  ReplayFixture f;
  PutBlankFrame(f);
  MainWindow& dlg = f.Open();
  // Remembered as a pointer only: both attempts must leave the window with the very same picture,
  // or still with none if it had none.
  const DibImage* picture = dlg.picture();
  dlg.loadPicture();  // Cancel
  f.fileAnswers << QStringLiteral("   ");
  dlg.loadPicture();  // nothing but blanks
  QVERIFY(f.messages.isEmpty());
  QCOMPARE(dlg.state(), MainWindow::State::Preview);
  QCOMPARE(dlg.picture(), picture);
}

// The state travels as an int and is cast back in the test, which spares registering the enum as a
// type for the table.
void StillRoadTest::pictureOnCommandLine_data() {
  QTest::addColumn<QByteArray>("bytes");  // empty: no such file
  QTest::addColumn<QStringList>("startupMessages");
  QTest::addColumn<int>("state");
  QTest::addColumn<QString>("result");
  QTest::newRow("a symbol") << BmpBytes(SymbolPicture("from the command line")) << QStringList{}
                            << int(MainWindow::State::Still) << "from the command line";
  QTest::newRow("no symbol: said in the status bar") << BmpBytes(PlainPicture(50, 50, 0)) << QStringList{}
                                                    << int(MainWindow::State::Still) << "";
  QTest::newRow("no such file") << QByteArray() << QStringList{QStringLiteral("none.bmp: There is no such file")}
                                << int(MainWindow::State::Idle) << "";
}

// The picture is named in the options, so loading and decoding are over when Open returns; the
// test calls neither. An unreadable file leaves the window Idle, and its message is among the
// startup messages.
void StillRoadTest::pictureOnCommandLine() {
  QFETCH(QByteArray, bytes);
  QFETCH(QStringList, startupMessages);
  QFETCH(int, state);
  QFETCH(QString, result);
  ReplayFixture f;
  BarcodeOptions options;
  const QString path = bytes.isEmpty() ? f.WorkPath(QStringLiteral("none.bmp")) : f.WriteFile("p.bmp", bytes);
  // The path is given in the system's file name encoding, the form in which a command line would
  // deliver it.
  options.picturePath = QFile::encodeName(path).toStdString();
  MainWindow& dlg = f.Open(options);
  QCOMPARE(f.startupMessages, startupMessages);  // the camera is not started for a picture
  QVERIFY(dlg.camera() == nullptr);
  QCOMPARE(dlg.state(), static_cast<MainWindow::State>(state));
  QCOMPARE(f.ResultBoxText(), result);
}

void StillRoadTest::droppedPicture() {
  ReplayFixture f;
  PutBlankFrame(f);
  MainWindow& dlg = f.Open();
  // Starts recognition, so that the drops below meet a running timer. The state stays Preview
  // while it runs.
  f.Click("readButton");
  QCOMPARE(dlg.state(), MainWindow::State::Preview);

  // Only local files are taken.
  QMimeData words;
  words.setText(QStringLiteral("not a file"));
  QVERIFY(!Drop(dlg, words));

  // A file that does not read: its message, and recognition goes on.
  QVERIFY(DropFile(dlg, f.WorkPath(QStringLiteral("gone.png"))));
  QCOMPARE(f.messages, QStringList{QStringLiteral("gone.png: There is no such file")});
  QCOMPARE(dlg.state(), MainWindow::State::Preview);
  QVERIFY(dlg.recognitionTimer().isActive());
  // Emptied so that the last check of this test speaks for the second drop alone.
  f.messages.clear();

  // A picture: shown and decoded; recognition ends so that no tick replaces it.
  QVERIFY(DropFile(dlg, f.WriteFile(QStringLiteral("dropped.png"), QtPictureBytes(SymbolPicture("dropped"), "PNG"))));
  QVERIFY(!dlg.recognitionTimer().isActive());
  QCOMPARE(dlg.state(), MainWindow::State::Still);
  QCOMPARE(f.ResultBoxText(), QStringLiteral("dropped"));
  // Exactly one decoding: the drop is read once, and the ticks on the blank camera frame have
  // added nothing.
  QCOMPARE(dlg.counts().decoded, 1);
  for (const char* control : {"inputBox", "encodeButton", "blockSizeCombo"}) QVERIFY(f.Enabled(control));
  QVERIFY(f.messages.isEmpty());
}

// The numbers count from 0 while the messages count from 1, so {2, 0} shows parts 3 and 1 and
// leaves part 2 missing.
void StillRoadTest::partsJoinWithinAPicture_data() {
  QTest::addColumn<QList<int>>("shown");  // the parts in the picture, left to right
  QTest::addColumn<QString>("status");
  QTest::newRow("all three, out of order") << QList<int>{2, 0, 1} << "3 symbols read; all 3 parts joined";
  QTest::newRow("two of three") << QList<int>{2, 0} << "2 symbols read; part 2 of 3 missing";
}

// A picture holding parts of a message: joined when all are there, else
// each shown as "part i of n" and the missing one named.
void StillRoadTest::partsJoinWithinAPicture() {
  QFETCH(QList<int>, shown);
  QFETCH(QString, status);
  const std::string message = "One picture, three symbols, a single message joined from its parts.";
  const std::vector<DibImage> parts = AppendPartPictures(message, 3);
  DibImage picture = PlainPicture(200 * 3, 240, 255);
  // Each part gets a cell 200 pixels wide, so three parts start at x = 20, 220 and 420. White
  // remains between them as long as a part is narrower than the cell. With two parts the last cell
  // stays blank.
  for (qsizetype i = 0; i < shown.size(); ++i) picture = Paste(picture, parts[shown[i]], 200 * static_cast<int>(i) + 20, 40);
  ReplayFixture f;
  PutBlankFrame(f);
  MainWindow& dlg = f.Open();
  f.fileAnswers << f.WriteFile(QStringLiteral("parts.png"), QtPictureBytes(picture, "PNG"));
  dlg.openPicture();
  QCOMPARE(f.StatusText(), status);
  // One outline for each symbol read, not for each message: three parts joined into one text still
  // give three outlines.
  QCOMPARE(dlg.cameraView().still().outlines().size(), static_cast<std::size_t>(shown.size()));
  QStringList lines = dlg.resultPane().result().split(QLatin1Char('\n'));
  if (shown.size() == 3) {
    QCOMPARE(lines, QStringList{QString::fromStdString(message)});
  } else {
    // Sorted so that the check does not depend on the order in which the symbols were found; "part
    // 1" then comes before "part 3".
    lines.sort();
    QCOMPARE(lines.size(), 2);
    QVERIFY2(lines[0].startsWith(QStringLiteral("part 1 of 3: ")) && lines[1].startsWith(QStringLiteral("part 3 of 3: ")),
             qPrintable(dlg.resultPane().result()));
    // The prefix "part 1 of 3: " is 13 characters long, and what follows it must be the beginning
    // of the message. The text of part 3 must likewise be its end.
    QVERIFY(QString::fromStdString(message).startsWith(lines[0].mid(13)));
    QVERIFY(QString::fromStdString(message).endsWith(lines[1].mid(13)));
  }
  // The history gets one entry for each line of the result: one for the joined message, two for
  // the separate parts.
  QCOMPARE(dlg.resultPane().history()->count(), lines.size());
  QVERIFY(f.messages.isEmpty());
}

// Supplies main with the application object that widgets need. The moc file is included below
// because the class with Q_OBJECT is declared in this source file and not in a header.
QTEST_MAIN(StillRoadTest)
#include "still_road_test.moc"
