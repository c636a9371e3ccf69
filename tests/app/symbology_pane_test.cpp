// SPDX-License-Identifier: Apache-2.0
// The encoder pane's symbol type from the user's side: rMQR written at the
// size chosen, drawn and saved rectangular in its quiet zone of two modules,
// the levels and the mask following the symbology, Micro QR as the library
// answers, QR Code as before.
#include <QComboBox>
#include <QFile>
#include <QRadioButton>
#include <QTest>

#include "app/symbol_area.h"
#include "engine/rmqr_decoder.h"
#include "image/any_picture.h"
#include "qr2d/qr2d.h"
#include "support/window_fixture.h"

namespace {

// Positions of the entries in symbologyCombo, passed as they are to SelectCombo and compared with
// a row's symbology. The values have to follow the order of that list, or a test picks another
// symbology than it names.
enum SymbologyIndex { kQr = 0, kMicroQr = 1, kRmqr = 2 };
// In the order L, M, Q, H, so one index serves as the radio to click, the number compared with
// symbolInfo().ecLevel and the place in the string "LMQH".
constexpr const char* kLevelRadios[] = {"levelLButton", "levelMButton", "levelQButton", "levelHButton"};
constexpr int kRmqrQuietZone = 2;

// Finds the size by its shown text, because the same position means another size under another
// symbology. The symbology must therefore be chosen first. A name the list lacks fails the check
// and returns before SelectCombo could be given -1.
void SelectSize(WindowFixture& f, const QString& name) {
  const int index = f.Combo("symbolSizeCombo")->findText(name);
  QVERIFY2(index >= 0, qPrintable(name));
  f.SelectCombo("symbolSizeCombo", index);
}

// The modules of a saved picture, read by our picture reader and sampled at
// each module's centre: 1 dark, row after row.
std::vector<std::uint8_t> SavedModules(const QString& path, int width, int height, int moduleSize) {
  qr2d::engine::DibImage image;
  // An unreadable file gives an empty vector, which cannot equal the expected modules, so the
  // caller's comparison fails.
  if (!qr2d::engine::ReadAnyPictureFile(QFile::encodeName(path).toStdString(), image).Ok()) return {};
  const int side = 2 * kRmqrQuietZone;
  // The picture must be exactly the symbol plus its quiet zone: R13x77 at 3 pixels a module is (77
  // + 4) * 3 = 243 wide and (13 + 4) * 3 = 51 high. This also keeps every sample below inside the
  // picture.
  if (image.Width() != (width + side) * moduleSize || image.Height() != (height + side) * moduleSize) return {};
  const auto pixels = image.Pixels();
  std::vector<std::uint8_t> modules;
  for (int y = 0; y < height; ++y) {
    for (int x = 0; x < width; ++x) {
      // Module 0 at 3 pixels a module gives 2 * 3 + 1 = 7, the middle of its pixels 6 to 8. At 1
      // pixel a module the half is 0 and the only pixel is taken.
      const int px = (x + kRmqrQuietZone) * moduleSize + moduleSize / 2;
      const int pyFromTop = (y + kRmqrQuietZone) * moduleSize + moduleSize / 2;
      // The rows are held bottom first, three bytes a pixel with no gap between rows, so the row
      // from the top is turned round. In a picture 51 high, row 7 from the top is row 43 here.
      const std::size_t at = (static_cast<std::size_t>(image.Height() - 1 - pyFromTop) * image.Width() + px) * 3;
      // One channel is enough to tell black from white; the middle one of the three is read.
      modules.push_back(pixels[at + 1] < 128 ? 1 : 0);
    }
  }
  return modules;
}

std::vector<std::uint8_t> HeldModules(MainWindow& window) {
  const std::span<const std::uint8_t> modules = window.encoderPane().symbolModules();
  std::vector<std::uint8_t> held(modules.begin(), modules.end());
  // Any value other than 0 becomes 1, so the comparison is of dark and light and not of the pane's
  // own byte values.
  for (auto& module : held) module = module != 0 ? 1 : 0;
  return held;
}

// The dark pixels' bounding box in the symbol area.
QRect DarkPart(WindowFixture& f) {
  // Grabbing renders the widget itself, so what is tested is the painting and not the modules the
  // pane holds.
  const QImage shown = f.Find<SymbolArea>("symbolArea")->grab().toImage();
  // Starts null, and uniting a null rectangle with a pixel gives that pixel. It stays null when
  // nothing black is drawn, which the refusal tests ask for.
  QRect dark;
  for (int y = 0; y < shown.height(); ++y)
    for (int x = 0; x < shown.width(); ++x)
      if (shown.pixel(x, y) == qRgb(0, 0, 0)) dark |= QRect(x, y, 1, 1);
  return dark;
}

// Copies into the same vector type the other helpers return, so that QCOMPARE can take both sides.
std::vector<std::uint8_t> ModulesOf(const qr2d::Matrix& m) { return {m.modules().begin(), m.modules().end()}; }

}  // namespace

// Qt Test runs each private slot, once for every row of the slot with the same name and _data.
// Each test builds its own WindowFixture in its body, so no choice made in the window passes from
// one row to the next.
class SymbologyPaneTest : public QObject {
  Q_OBJECT

 private slots:
  void rmqrSizeIsWrittenDrawnAndSaved_data();
  void rmqrSizeIsWrittenDrawnAndSaved();
  void smallestRmqrFollowsTheShape_data();
  void smallestRmqrFollowsTheShape();
  void choicesFollowTheSymbology_data();
  void choicesFollowTheSymbology();
  void rmqrRefusalsInWords_data();
  void rmqrRefusalsInWords();
  void microQrShowsTheLibrarysAnswer();
  void qrCodeAsBefore();
};

void SymbologyPaneTest::rmqrSizeIsWrittenDrawnAndSaved_data() {
  QTest::addColumn<QString>("size");
  QTest::addColumn<QByteArray>("levelRadio");
  QTest::addColumn<QString>("file");
  QTest::addColumn<int>("blockIndex");
  QTest::newRow("R13x77 M, BMP") << "R13x77" << QByteArray("levelMButton") << "r.bmp" << 2;
  QTest::newRow("R7x43 H, PNG") << "R7x43" << QByteArray("levelHButton") << "r.png" << 2;
  // With 1-pixel modules the whole picture is 143 by 21 pixels, so an offset of a single pixel
  // would already sample the wrong module.
  QTest::newRow("R17x139 M, BMP of 1-pixel modules") << "R17x139" << QByteArray("levelMButton") << "r.bmp" << 0;
  QTest::newRow("R11x27 H, PNG") << "R11x27" << QByteArray("levelHButton") << "r.png" << 4;
}

// The size chosen is the size written: the held, the drawn and the saved
// modules are the library's for the same options, and the saved picture
// reads back through error correction.
void SymbologyPaneTest::rmqrSizeIsWrittenDrawnAndSaved() {
  QFETCH(QString, size);
  QFETCH(QByteArray, levelRadio);
  QFETCH(QString, file);
  QFETCH(int, blockIndex);
  const QString typed = QStringLiteral("A1");
  // The rows name only the M and H radios, the two levels rMQR has; any other name would be taken
  // as H here.
  const qr2d::Level level = levelRadio == "levelMButton" ? qr2d::Level::M : qr2d::Level::H;
  const auto expected = qr2d::encode(typed.toStdString(), {.level = level,
                                                           .symbology = qr2d::Symbology::RMQRCode,
                                                           .version = size.toStdString()});
  // Must hold before expected is dereferenced below.
  QVERIFY(expected.ok());

  WindowFixture f;
  f.SelectCombo("blockSizeCombo", blockIndex);
  f.SelectCombo("codingCombo", 0);  // Auto Parse
  // The symbology comes before the size and the level, as it decides which sizes are listed and
  // which level radios are enabled.
  f.SelectCombo("symbologyCombo", kRmqr);
  SelectSize(f, size);
  f.Click(levelRadio.constData());
  f.TypeInput(typed);
  f.Click("encodeButton");
  const QString description = QStringLiteral("rMQR %1, level %2").arg(size, QString(QLatin1Char(qr2d::levelName(level))));
  QCOMPARE(f.StatusText(), description);
  QCOMPARE(f.LogLines().last(), QStringLiteral("Encoding:  ") + description);
  QCOMPARE(f.Window().encoderPane().symbolColumns(), expected->width());
  QCOMPARE(f.Window().encoderPane().symbolRows(), expected->height());
  QCOMPARE(HeldModules(f.Window()), ModulesOf(*expected));
  // Entry 0 of the block size list is 1 pixel a module, so entry 2 is 3 pixels and R13x77 covers
  // 231 by 39.
  const int t = blockIndex + 1;
  QCOMPARE(DarkPart(f).size(), QSize(expected->width() * t, expected->height() * t));

  // The answer is queued before the click because the chooser asks for it while the click is
  // handled.
  f.fileAnswers << f.Path(file);
  f.Click("saveButton");
  QVERIFY(f.messages.isEmpty());
  const std::vector<std::uint8_t> saved = SavedModules(f.Path(file), expected->width(), expected->height(), t);
  QCOMPARE(saved, ModulesOf(*expected));
  qr2d::engine::RmqrDecoded decoded;
  // The decoder takes height before width, the reverse of SavedModules. Both are ints, so a swap
  // would compile.
  QCOMPARE(qr2d::engine::RmqrDecodeMatrix(saved, expected->height(), expected->width(), decoded), qr2d::engine::QR_OK);
}

void SymbologyPaneTest::smallestRmqrFollowsTheShape_data() {
  QTest::addColumn<int>("shapeIndex");
  QTest::addColumn<int>("shape");
  QTest::newRow("smallest area") << 0 << static_cast<int>(qr2d::RmqrShape::SmallestArea);
  QTest::newRow("lowest") << 1 << static_cast<int>(qr2d::RmqrShape::Lowest);
  QTest::newRow("narrowest") << 2 << static_cast<int>(qr2d::RmqrShape::Narrowest);
}

void SymbologyPaneTest::smallestRmqrFollowsTheShape() {
  QFETCH(int, shapeIndex);
  QFETCH(int, shape);
  const std::string typed = "RECTANGULAR MICRO QR 0123456789";
  // No version is given, so the shape alone decides which size the library takes.
  const auto expected = qr2d::encode(typed, {.symbology = qr2d::Symbology::RMQRCode,
                                             .rmqrShape = static_cast<qr2d::RmqrShape>(shape)});
  QVERIFY(expected.ok());
  WindowFixture f;
  f.SelectCombo("blockSizeCombo", 1);  // the widest fits the area
  f.SelectCombo("codingCombo", 0);
  f.SelectCombo("symbologyCombo", kRmqr);
  QVERIFY(f.Find("rmqrShapeCombo")->isVisible() && f.Find("rmqrShapeCombo")->isEnabled());
  f.SelectCombo("rmqrShapeCombo", shapeIndex);
  f.TypeInput(QString::fromStdString(typed));
  f.Click("encodeButton");
  QCOMPARE(f.StatusText(), QStringLiteral("rMQR %1, level M").arg(QString::fromStdString(expected->versionName())));
  QCOMPARE(HeldModules(f.Window()), ModulesOf(*expected));
  // A size chosen leaves the shape nothing to steer.
  SelectSize(f, QStringLiteral("R15x59"));
  QVERIFY(!f.Find("rmqrShapeCombo")->isEnabled());
  // Encode is not clicked again: choosing a size writes the symbol anew at once from the text
  // still in the box.
  QCOMPARE(f.StatusText(), QStringLiteral("rMQR R15x59, level M"));
}

void SymbologyPaneTest::choicesFollowTheSymbology_data() {
  QTest::addColumn<int>("symbology");
  QTest::addColumn<QString>("levels");  // the radios enabled
  QTest::addColumn<int>("startLevel");  // level index chosen before
  QTest::addColumn<int>("level");       // and after the switch
  QTest::addColumn<bool>("mask");
  QTest::addColumn<QStringList>("firstSizes");
  QTest::addColumn<int>("sizes");
  // The count is "Smallest" and the 40 versions. In the rMQR rows 33 is "Smallest" and the 32
  // sizes.
  QTest::newRow("QR Code") << int(kQr) << "LMQH" << 0 << 0 << true
                           << QStringList{"Smallest", "Version 1 or larger"} << 41;
  QTest::newRow("Micro QR: H gives way to Q") << int(kMicroQr) << "LMQ" << 3 << 2 << false
                                              << QStringList{"Smallest", "M1", "M2", "M3", "M4"} << 5;
  QTest::newRow("rMQR: L gives way to M") << int(kRmqr) << "MH" << 0 << 1 << false
                                          << QStringList{"Smallest", "R7x43", "R7x59"} << 33;
  QTest::newRow("rMQR: Q gives way to H") << int(kRmqr) << "MH" << 2 << 3 << false
                                          << QStringList{"Smallest", "R7x43"} << 33;
}

void SymbologyPaneTest::choicesFollowTheSymbology() {
  QFETCH(int, symbology);
  QFETCH(QString, levels);
  QFETCH(int, startLevel);
  QFETCH(int, level);
  QFETCH(bool, mask);
  QFETCH(QStringList, firstSizes);
  QFETCH(int, sizes);
  WindowFixture f;
  // The level is clicked while QR Code is still chosen and all four radios are enabled; after the
  // switch some could not be clicked.
  f.Click(kLevelRadios[startLevel]);
  f.SelectCombo("symbologyCombo", symbology);
  QString enabled;
  for (int i = 0; i < 4; ++i)
    if (f.Find(kLevelRadios[i])->isEnabled()) enabled += QStringLiteral("LMQH").at(i);
  QCOMPARE(enabled, levels);
  QVERIFY(f.Find<QRadioButton>(kLevelRadios[level])->isChecked());
  // Checked besides the radio, so that the level shown and the level the pane encodes with cannot
  // drift apart.
  QCOMPARE(f.Window().encoderPane().symbolInfo().ecLevel, level);
  QCOMPARE(f.Find("maskCombo")->isEnabled(), mask);
  QCOMPARE(f.Find("rmqrShapeCombo")->isVisible(), symbology == kRmqr);
  QComboBox* size = f.Combo("symbolSizeCombo");
  QCOMPARE(size->count(), sizes);
  QStringList first;
  for (int i = 0; i < firstSizes.size(); ++i) first << size->itemText(i);
  QCOMPARE(first, firstSizes);
  if (symbology == kRmqr) QCOMPARE(size->itemText(sizes - 1), QStringLiteral("R17x139"));
  // Back to QR Code: every level and the mask again.
  f.SelectCombo("symbologyCombo", kQr);
  for (const char* radio : kLevelRadios) QVERIFY(f.Find(radio)->isEnabled());
  QVERIFY(f.Find("maskCombo")->isEnabled());
}

void SymbologyPaneTest::rmqrRefusalsInWords_data() {
  QTest::addColumn<QString>("size");
  QTest::addColumn<int>("coding");
  QTest::addColumn<QString>("typed");
  QTest::addColumn<int>("error");
  QTest::newRow("too much for R7x43") << "R7x43" << 0 << QString(40, QLatin1Char('x')) << int(qr2d::Error::TooMuchData);
  QTest::newRow("too much for any size") << "Smallest" << 0 << QString(400, QLatin1Char('x'))
                                         << int(qr2d::Error::TooMuchData);
  // A single character, so the refusal comes from the coding chosen and not from the length.
  QTest::newRow("no Chinese mode") << "Smallest" << 4 << QString::fromUtf8("\xE4\xB8\xAD") << int(qr2d::Error::BadOption);
}

// Nothing drawn or saved; the library's reason in the status bar and the log.
void SymbologyPaneTest::rmqrRefusalsInWords() {
  QFETCH(QString, size);
  QFETCH(int, coding);
  QFETCH(QString, typed);
  QFETCH(int, error);
  WindowFixture f;
  f.SelectCombo("codingCombo", coding);
  f.SelectCombo("symbologyCombo", kRmqr);
  SelectSize(f, size);
  f.TypeInput(typed, true);
  f.Click("encodeButton");
  const QString refusal = QStringLiteral("No rMQR symbol written: ") +
                          QString::fromUtf8(qr2d::message(static_cast<qr2d::Error>(error)));
  QCOMPARE(f.StatusText(), refusal);
  QCOMPARE(f.LogLines().last(), refusal);
  QVERIFY(DarkPart(f).isNull());
  QVERIFY(f.messages.isEmpty());
  // The answer is there to be taken: if the chooser opened after all, the file could be written
  // and the last check would notice.
  f.fileAnswers << f.Path(QStringLiteral("never.bmp"));
  f.Click("saveButton");
  QCOMPARE(f.LogLines().last(), QStringLiteral("Please generate a QR code first"));
  QVERIFY(!QFile::exists(f.Path(QStringLiteral("never.bmp"))));
}

// Whatever the library answers for Micro QR M2 the pane shows: the symbol
// and its name, or the refusal in its words.
void SymbologyPaneTest::microQrShowsTheLibrarysAnswer() {
  // Not verified here, since a refusal is an accepted answer too; the branch below decides which
  // one the pane must show.
  const auto expected = qr2d::encode("12345", {.symbology = qr2d::Symbology::MicroQRCode, .version = "M2"});
  WindowFixture f;
  f.SelectCombo("codingCombo", 0);
  f.SelectCombo("symbologyCombo", kMicroQr);
  SelectSize(f, QStringLiteral("M2"));
  f.TypeInput(QStringLiteral("12345"));
  f.Click("encodeButton");
  QVERIFY(f.messages.isEmpty());
  if (!expected) {
    QCOMPARE(f.StatusText(), QStringLiteral("No Micro QR symbol written: ") + QString::fromUtf8(expected.message()));
    QVERIFY(DarkPart(f).isNull());
    return;
  }
  QCOMPARE(f.StatusText(), QStringLiteral("Micro QR M2, level M"));
  QCOMPARE(f.Window().encoderPane().symbolColumns(), expected->width());
  QCOMPARE(HeldModules(f.Window()), ModulesOf(*expected));
  // No block size was chosen, so this also holds the default of 4 pixels a module: M2 has 13 by 13
  // modules and is drawn 52 by 52.
  QCOMPARE(DarkPart(f).size(), QSize(expected->width() * 4, expected->height() * 4));
}

// QR Code stays the first choice and writes as it did; its status names
// the version, and a least version is kept to.
void SymbologyPaneTest::qrCodeAsBefore() {
  WindowFixture f;
  QCOMPARE(f.Combo("symbologyCombo")->currentText(), QStringLiteral("QR Code"));
  QCOMPARE(f.Combo("symbolSizeCombo")->currentText(), QStringLiteral("Smallest"));
  QVERIFY(!f.Find("rmqrShapeCombo")->isVisible());
  f.TypeInput(QStringLiteral("abc"));
  f.Click("encodeButton");
  QCOMPARE(f.StatusText(), QStringLiteral("QR Code version 1, level M"));
  QCOMPARE(f.LogLines().last(), QStringLiteral("Encoding:  21 x 21 modules"));
  SelectSize(f, QStringLiteral("Version 5 or larger"));
  // Version v has 17 + 4 * v modules a side, so version 5 has 37. The text fits version 1, so the
  // larger symbol comes from the size chosen alone.
  QCOMPARE(f.Window().encoderPane().symbolColumns(), 37);
  QCOMPARE(f.StatusText(), QStringLiteral("QR Code version 5, level M"));
  // Byte mode is named because this test leaves codingCombo at its default, where the others
  // choose entry 0.
  const auto expected = qr2d::encode("abc", {.mode = qr2d::Mode::Byte, .minVersion = 5});
  QVERIFY(expected.ok());
  QCOMPARE(HeldModules(f.Window()), ModulesOf(*expected));
}

// Supplies main with the application object the widgets need. The .moc include after it is
// required because the Q_OBJECT class is defined in this source file.
QTEST_MAIN(SymbologyPaneTest)
#include "symbology_pane_test.moc"
