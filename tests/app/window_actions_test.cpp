// SPDX-License-Identifier: Apache-2.0
// The window's actions from the user's side, by their shortcuts: open,
// paste, save, copy, quit, About; Escape; the link, the history, every
// symbol of a picture, and what the window remembers between runs.
#include <sys/stat.h>

#include <QAction>
#include <QMap>
#include <QSet>
#include <QToolButton>
#include <QMenuBar>
#include <QApplication>
#include <QClipboard>
#include <QComboBox>
#include <QDesktopServices>
#include <QListWidget>
#include <QMimeData>
#include <QPainter>
#include <QPlainTextEdit>
#include <QRadioButton>
#include <QRegularExpression>
#include <QDataStream>
#include <QDir>
#include <QFileInfo>
#include <QScreen>
#include <QSettings>
#include <QStatusBar>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QUrl>
#include <cstring>
#include <memory>

#include "app/about_dialog.h"
#include "app/camera_view.h"
#include "app/result_pane.h"
#include "image/bmp_file.h"
#include "support/window_fixture.h"
#include "support/test_symbols.h"

using namespace qr2d::engine;

namespace {

// Drives a live dialog with synthetic key presses and clicks, then reads the outcome from its
// result box, status text, public members and the clipboard. Most pictures go from SymbolPicture
// through ScreenImage to the clipboard, and Ctrl+V sent to the start button makes the dialog read
// them. Press drains the event queue, so the checks can follow it directly. Each test has its own
// DialogFixture, but the clipboard and the link handlers belong to the whole process, so tests set
// or clear them before relying on them.
QImage ScreenImage(const DibImage& picture) {
  QImage image;
  const QByteArray bmp = BmpBytes(picture);
  image.loadFromData(bmp, "BMP");
  return image;
}

// Two symbols side by side on white.
QImage TwoSymbols(const std::string& left, const std::string& right) {
  const QImage a = ScreenImage(SymbolPicture(left, 5));
  const QImage b = ScreenImage(SymbolPicture(right, 5));
  // Leaves 20 pixels of white on each outer side and 20 between the symbols. Pictures 100 and 120
  // wide give a canvas of 280, with the second drawn from 140 to 260. The taller one sets the
  // height; both are aligned at the top.
  QImage both(a.width() + b.width() + 60, std::max(a.height(), b.height()) + 40, QImage::Format_RGB32);
  both.fill(Qt::white);
  QPainter painter(&both);
  painter.drawImage(20, 20, a);
  painter.drawImage(a.width() + 40, 20, b);
  return both;
}

// The widget matters as much as the key: the focused control may claim a combination before the
// window's shortcut sees it, as a text box does with Ctrl+V. Running the event loop afterwards
// lets queued work finish before the caller checks.
void Press(QWidget* at, QKeyCombination key) {
  QTest::keyClick(at, key.key(), key.keyboardModifiers());
  QCoreApplication::processEvents();
}

QString ResultBox(WindowFixture& f) { return f.Find<QPlainTextEdit>("resultBox")->toPlainText(); }

// Records the links handed to the desktop instead of opening them.
class LinkCatcher : public QObject {
  Q_OBJECT
 public:
  // Qt finds the slot by the name "open" through the meta-object, so renaming the slot without
  // this string would break the catch at run time, not at compile time.
  LinkCatcher() {
    for (const char* scheme : {"http", "https", "mailto"}) QDesktopServices::setUrlHandler(scheme, this, "open");
  }
  // The handlers are registered for the whole process, so they are taken back before the next test
  // starts.
  ~LinkCatcher() override {
    for (const char* scheme : {"http", "https", "mailto"}) QDesktopServices::unsetUrlHandler(scheme);
  }
  // Links in order of arrival, repeats included, so comparing with a one-entry list also catches a
  // link opened twice.
  QList<QUrl> opened;

 public slots:
  void open(const QUrl& url) { opened << url; }
};

}  // namespace

class WindowActionsTest : public QObject {
  Q_OBJECT

 private slots:
  void escapeDoesNotQuit();
  void quitByItsShortcut();
  void openPictureByItsShortcut();
  void pastePictureByItsShortcut();
  void pasteInTheTextBoxPastesText();
  void copyResultByShortcutAndButton();
  void copySymbolAsPicture();
  void historyOfThisRunIsCopyable();
  void linkOpenedOnlyWhenAsked_data();
  void linkOpenedOnlyWhenAsked();
  void everySymbolOfAPictureListed();
  void aboutAction();
  void everyButtonHasAKey();
  void tabFollowsTheReadingOrder();
  void settingsRemembered();
  void storedCodingTypeTheEncoderLacksIsIgnored_data();
  void storedCodingTypeTheEncoderLacksIsIgnored();
  void storedGeometryOutsideTheScreensIsNotRestored();
  void settingsFileThatIsAFifoIsLeftAlone();
};

// Escape belongs to the focused control; the program goes on.
void WindowActionsTest::escapeDoesNotQuit() {
  WindowFixture f;
  for (QWidget* at : {static_cast<QWidget*>(&f.Window()), f.Find("inputBox"), f.Find("startButton")}) {
    at->setFocus();
    Press(at, Qt::Key_Escape);
    QVERIFY(f.Window().isVisible());
  }
}

void WindowActionsTest::quitByItsShortcut() {
  WindowFixture f;
  Press(f.Find("inputBox"), Qt::CTRL | Qt::Key_Q);
  QVERIFY(!f.Window().isVisible());
  QVERIFY(QSettings().contains(QStringLiteral("geometry")));  // the run ended as runs end
}

void WindowActionsTest::openPictureByItsShortcut() {
  WindowFixture f;
  const QString path = f.WriteFile(QStringLiteral("opened.png"), QtPictureBytes(SymbolPicture("opened"), "PNG"));
  f.fileAnswers << path;
  Press(&f.Window(), Qt::CTRL | Qt::Key_O);
  QVERIFY(f.fileAnswers.isEmpty());
  QVERIFY(f.messages.isEmpty());
  QCOMPARE(f.Window().state(), MainWindow::State::Still);
  QCOMPARE(ResultBox(f), QStringLiteral("opened"));
  QCOMPARE(f.Window().cameraView().still().outlines().size(), std::size_t{1});
  QCOMPARE(QSettings().value(QStringLiteral("lastFolder")).toString(), f.dir.path());
}

void WindowActionsTest::pastePictureByItsShortcut() {
  WindowFixture f;
  QGuiApplication::clipboard()->setImage(ScreenImage(SymbolPicture("pasted")));
  Press(f.Find("startButton"), Qt::CTRL | Qt::Key_V);
  QCOMPARE(ResultBox(f), QStringLiteral("pasted"));
  QVERIFY(f.messages.isEmpty());

  // A picture file copied in a file manager goes the same way.
  auto* files = new QMimeData;
  files->setUrls({QUrl::fromLocalFile(f.WriteFile(QStringLiteral("copied.bmp"), BmpBytes(SymbolPicture("copied"))))});
  QGuiApplication::clipboard()->setMimeData(files);
  Press(f.Find("startButton"), Qt::CTRL | Qt::Key_V);
  QCOMPARE(ResultBox(f), QStringLiteral("copied"));

  QGuiApplication::clipboard()->setText(QStringLiteral("just words"));
  Press(f.Find("startButton"), Qt::CTRL | Qt::Key_V);
  QCOMPARE(f.StatusText(), QStringLiteral("The clipboard holds no picture"));
  QVERIFY(f.messages.isEmpty());
}

void WindowActionsTest::pasteInTheTextBoxPastesText() {
  WindowFixture f;
  QGuiApplication::clipboard()->setText(QStringLiteral("typed elsewhere"));
  auto* input = f.Find<QPlainTextEdit>("inputBox");
  input->setFocus();
  Press(input, Qt::CTRL | Qt::Key_V);
  QCOMPARE(input->toPlainText(), QStringLiteral("typed elsewhere"));
  QCOMPARE(f.Window().state(), MainWindow::State::Idle);
}

void WindowActionsTest::copyResultByShortcutAndButton() {
  WindowFixture f;
  Press(f.Find("startButton"), Qt::CTRL | Qt::Key_C);
  QCOMPARE(f.StatusText(), QStringLiteral("Nothing to copy yet"));
  QGuiApplication::clipboard()->setImage(ScreenImage(SymbolPicture("to copy")));
  Press(f.Find("startButton"), Qt::CTRL | Qt::Key_V);
  QGuiApplication::clipboard()->clear();
  Press(f.Find("startButton"), Qt::CTRL | Qt::Key_C);
  QCOMPARE(QGuiApplication::clipboard()->text(), QStringLiteral("to copy"));
  QGuiApplication::clipboard()->clear();
  f.Click("copyButton");
  QCOMPARE(QGuiApplication::clipboard()->text(), QStringLiteral("to copy"));
  // In the result box: its selection, or all of it without one.
  auto* box = f.Find<QPlainTextEdit>("resultBox");
  box->setFocus();
  QGuiApplication::clipboard()->clear();
  Press(box, Qt::CTRL | Qt::Key_C);
  QCOMPARE(QGuiApplication::clipboard()->text(), QStringLiteral("to copy"));
  QTextCursor cursor = box->textCursor();
  cursor.setPosition(3, QTextCursor::KeepAnchor);
  box->setTextCursor(cursor);
  Press(box, Qt::CTRL | Qt::Key_C);
  QCOMPARE(QGuiApplication::clipboard()->text(), QStringLiteral("to "));
  auto* log = f.Find<QPlainTextEdit>("messageLog");
  log->setFocus();
  log->selectAll();
  Press(log, Qt::CTRL | Qt::Key_C);
  QVERIFY(QGuiApplication::clipboard()->text().startsWith(QStringLiteral("Decoding:  Corrected")));
  QVERIFY(f.Find("copyButton")->focusPolicy() & Qt::TabFocus);
}

// The copied symbol is a picture that reads back as the typed text, also
// when the text was typed after the last Encode; without a symbol the log says so.
void WindowActionsTest::copySymbolAsPicture() {
  WindowFixture f;
  QGuiApplication::clipboard()->clear();
  Press(f.Find("startButton"), Qt::CTRL | Qt::SHIFT | Qt::Key_C);
  QCOMPARE(f.LogLines().last(), QStringLiteral("Please generate a QR code first"));
  QVERIFY(QGuiApplication::clipboard()->image().isNull());

  f.TypeInput(QStringLiteral("copied as a picture"), true);
  Press(f.Find("startButton"), Qt::CTRL | Qt::SHIFT | Qt::Key_C);
  QCOMPARE(f.StatusText(), QStringLiteral("Symbol copied as a picture"));
  const QImage copied = QGuiApplication::clipboard()->image();
  QVERIFY(!copied.isNull());
  QCOMPARE(copied.width(), copied.height());
  Press(f.Find("startButton"), Qt::CTRL | Qt::Key_V);
  QCOMPARE(ResultBox(f), QStringLiteral("copied as a picture"));
  QGuiApplication::clipboard()->clear();
}

void WindowActionsTest::historyOfThisRunIsCopyable() {
  WindowFixture f;
  for (const char* text : {"first", "second", "third"}) {
    QGuiApplication::clipboard()->setImage(ScreenImage(SymbolPicture(text)));
    Press(f.Find("startButton"), Qt::CTRL | Qt::Key_V);
  }
  auto* history = f.Find<QListWidget>("history");
  QCOMPARE(history->count(), 3);
  static const QRegularExpression entry(QStringLiteral("^\\d\\d:\\d\\d:\\d\\d  second$"));
  QVERIFY2(entry.match(history->item(1)->text()).hasMatch(), qPrintable(history->item(1)->text()));
  history->setFocus();
  history->item(0)->setSelected(true);
  history->item(2)->setSelected(true);
  Press(history, Qt::CTRL | Qt::Key_C);
  const QStringList copied = QGuiApplication::clipboard()->text().split(QLatin1Char('\n'));
  QCOMPARE(copied.size(), 2);
  // What is seen chosen: the entries' texts, without their times.
  QCOMPARE(copied, (QStringList{"first", "third"}));
}

void WindowActionsTest::linkOpenedOnlyWhenAsked_data() {
  QTest::addColumn<QString>("text");
  QTest::addColumn<QByteArray>("button");  // the one that opens it; empty: none does
  QTest::newRow("web address") << "https://example.org/talmora?x=1" << QByteArray("openLinkButton");
  QTest::newRow("mail address") << "mailto:someone@example.org" << QByteArray("writeButton");
  QTest::newRow("words") << "https is a word" << QByteArray();
  QTest::newRow("a program") << "file:///bin/sh" << QByteArray();
}

void WindowActionsTest::linkOpenedOnlyWhenAsked() {
  QFETCH(QString, text);
  QFETCH(QByteArray, button);
  WindowFixture f;
  LinkCatcher catcher;
  QGuiApplication::clipboard()->setImage(ScreenImage(SymbolPicture(text.toStdString())));
  Press(f.Find("startButton"), Qt::CTRL | Qt::Key_V);
  QCOMPARE(ResultBox(f), text);
  QVERIFY(catcher.opened.isEmpty());  // never of itself
  for (const QByteArray& name : {QByteArray("openLinkButton"), QByteArray("writeButton")})
    QCOMPARE(f.Find(name.constData())->isEnabled(), name == button);
  if (button.isEmpty()) return;
  f.Click(button.constData());
  QCOMPARE(catcher.opened, QList<QUrl>{QUrl(text)});
}

void WindowActionsTest::everySymbolOfAPictureListed() {
  WindowFixture f;
  QGuiApplication::clipboard()->setImage(TwoSymbols("left one", "right one"));
  Press(f.Find("startButton"), Qt::CTRL | Qt::Key_V);
  QStringList lines = ResultBox(f).split(QLatin1Char('\n'));
  lines.sort();
  QCOMPARE(lines, (QStringList{"left one", "right one"}));
  QCOMPARE(f.Window().cameraView().still().outlines().size(), std::size_t{2});
  QCOMPARE(f.Find<QListWidget>("history")->count(), 2);
  QCOMPARE(f.StatusText(), QStringLiteral("2 symbols read"));
}

void WindowActionsTest::aboutAction() {
  WindowFixture f;
  QString title;
  QTimer::singleShot(0, [&] {
    if (auto* box = qobject_cast<AboutDialog*>(QApplication::activeModalWidget())) {
      title = box->windowTitle();
      box->close();
    }
  });
  f.Find<QAction>("aboutAction")->trigger();
  QCOMPARE(title, QStringLiteral("About Talmora BarCode 2D"));
}

// Each button can be reached from the keyboard: an underlined letter, a key
// of its own, or (on the result's tool buttons) its action's key; no two
// buttons shown together share one.
void WindowActionsTest::everyButtonHasAKey() {
  WindowFixture f;
  // Every action button the result can offer, one content at a time.
  QSet<QAbstractButton*> buttons;
  const char* contents[] = {"https://example.org", "WIFI:S:net;T:WPA;P:secret;;", "BEGIN:VCARD\nFN:A\nEND:VCARD",
                            "geo:1,2", "tel:123", "mailto:a@example.org"};
  for (const char* content : contents) {
    f.Window().resultPane().setResult(QString::fromUtf8(content));
    QMap<QKeySequence, QString> taken;
    for (auto* window : {static_cast<QWidget*>(&f.Window())}) {
      for (QAbstractButton* button : window->findChildren<QAbstractButton*>()) {
        if (!button->isVisibleTo(window)) continue;
        const auto* tool = qobject_cast<QToolButton*>(button);
        const QKeySequence key = tool != nullptr && tool->defaultAction() != nullptr ? tool->defaultAction()->shortcut()
                                                                                     : button->shortcut();
        QVERIFY2(!key.isEmpty(), qPrintable(button->objectName() + QStringLiteral(" has no key")));
        QVERIFY2(!taken.contains(key), qPrintable(button->objectName() + QStringLiteral(" shares ") + key.toString() +
                                                  QStringLiteral(" with ") + taken.value(key)));
        taken.insert(key, button->objectName());
        buttons << button;
      }
    }
    // Nor with the menus' letters.
    for (QAction* menu : f.Window().menuBar()->actions()) {
      QVERIFY2(!taken.contains(QKeySequence::mnemonic(menu->text())), qPrintable(menu->text()));
    }
  }
  QVERIFY(buttons.size() >= 20);

  // A letter does what a click does.
  f.Window().resultPane().setResult(QStringLiteral("https://example.org"));
  QTest::keyClick(&f.Window(), Qt::Key_N, Qt::AltModifier);  // Encode, with nothing to encode
  // The button is pressed down a moment first, as by a click.
  QTRY_VERIFY(f.LogLines().contains(QStringLiteral("Please input data or load data file")));
  QTest::keyClick(&f.Window(), Qt::Key_3, Qt::AltModifier);
  QTRY_VERIFY(f.Find<QRadioButton>("levelQButton")->isChecked());
}

// Tab goes through the camera row left to right, then the right column and
// then the choices below the picture, each top to bottom and left to right
// along a line, and comes back to where it began.
void WindowActionsTest::tabFollowsTheReadingOrder() {
  WindowFixture f;
  MainWindow& window = f.Window();
  QWidget* first = f.Find("captureSizeCombo");
  first->setFocus(Qt::TabFocusReason);
  QList<QWidget*> visited{first};
  for (int i = 0; i < 100; ++i) {
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    QWidget* now = QApplication::focusWidget();
    QVERIFY(now != nullptr);
    if (now == first) break;
    QVERIFY2(!visited.contains(now), qPrintable(now->objectName() + QStringLiteral(" twice")));
    visited << now;
  }
  QCOMPARE(QApplication::focusWidget(), first);

  // Every control the keyboard can use; of a group of radio buttons, the one checked.
  for (QWidget* control : window.findChildren<QWidget*>()) {
    const auto* radio = qobject_cast<QRadioButton*>(control);
    const bool reachable = control->isVisible() && control->isEnabled() && (control->focusPolicy() & Qt::TabFocus) &&
                           control->focusProxy() == nullptr && (radio == nullptr || radio->isChecked());
    if (reachable && !control->inherits("QScrollBar") && control->window() == &window)
      QVERIFY2(visited.contains(control), qPrintable(control->objectName() + QStringLiteral(" is never reached")));
  }

  const QRect picture(window.cameraView().mapTo(&window, QPoint()), window.cameraView().size());
  const int rightColumn = window.resultPane().mapTo(&window, QPoint()).x();
  const auto place = [&](QWidget* w) { return QRect(w->mapTo(&window, QPoint()), w->size()); };
  const auto region = [&](const QRect& r) { return r.bottom() < picture.top() ? 0 : r.left() >= rightColumn ? 1 : 2; };
  for (qsizetype i = 1; i < visited.size(); ++i) {
    const QRect a = place(visited[i - 1]), b = place(visited[i]);
    const QString step = visited[i - 1]->objectName() + QStringLiteral(" -> ") + visited[i]->objectName();
    QVERIFY2(region(a) <= region(b), qPrintable(step));
    if (region(a) != region(b)) continue;
    const bool sameLine = b.top() <= a.bottom() && a.top() <= b.bottom();
    QVERIFY2(sameLine ? b.left() >= a.right() : b.top() > a.bottom(), qPrintable(step));
  }
}

// Level, mask, block size, coding type, the window's size and the camera
// come back in the next run.
void WindowActionsTest::settingsRemembered() {
  WindowFixture f;
  f.Click("levelQButton");
  f.SelectCombo("maskCombo", 3);
  f.SelectCombo("blockSizeCombo", 5);
  f.SelectCombo("codingCombo", 2);  // Number
  f.Window().resize(f.Window().size() + QSize(120, 80));
  const QSize size = f.Window().size();
  f.Window().close();
  QSettings().setValue(QStringLiteral("camera"), QStringLiteral("replay:/nowhere"));

  MainWindow next;
  next.show();
  QVERIFY(QTest::qWaitForWindowExposed(&next));
  QVERIFY(next.findChild<QRadioButton*>("levelQButton")->isChecked());
  QCOMPARE(next.encoderPane().symbolInfo().ecLevel, 2);
  QCOMPARE(next.findChild<QComboBox*>("maskCombo")->currentIndex(), 3);
  QCOMPARE(next.encoderPane().symbolInfo().mask, 2);
  QCOMPARE(next.encoderPane().moduleSize(), 6);
  QCOMPARE(next.findChild<QComboBox*>("codingCombo")->currentIndex(), 2);
  QCOMPARE(next.encoderPane().symbolInfo().codingType, 1);  // the numeric mode
  QCOMPARE(next.size(), size);
  QCOMPARE(next.chosenCamera(), std::string("replay:/nowhere"));
}

// FNC1 and ECI are listed but not written; an edited file may hold anything.
void WindowActionsTest::storedCodingTypeTheEncoderLacksIsIgnored_data() {
  QTest::addColumn<QVariant>("stored");
  QTest::newRow("FNC1") << QVariant(5);
  QTest::newRow("ECI") << QVariant(6);
  QTest::newRow("past the list") << QVariant(42);
  QTest::newRow("negative") << QVariant(-1);
  QTest::newRow("not a number") << QVariant(QStringLiteral("Kanji"));
}

void WindowActionsTest::storedCodingTypeTheEncoderLacksIsIgnored() {
  QFETCH(QVariant, stored);
  WindowFixture f;
  const int byteIndex = f.Combo("codingCombo")->currentIndex();
  const int byteType = f.Window().encoderPane().symbolInfo().codingType;
  f.Window().close();
  QSettings().setValue(QStringLiteral("codingType"), stored);
  MainWindow next;
  QCOMPARE(next.findChild<QComboBox*>("codingCombo")->currentIndex(), byteIndex);
  QCOMPARE(next.encoderPane().symbolInfo().codingType, byteType);
  QVERIFY(f.messages.isEmpty());
}

// A stored geometry the screens cannot hold (a settings file edited or made
// on another machine) gives the default size, centred, not a window that
// grows until the system kills the program.
void WindowActionsTest::storedGeometryOutsideTheScreensIsNotRestored() {
  QByteArray stored;
  QSize defaultSize;
  {
    WindowFixture f;
    defaultSize = f.Window().size();
    // The window's own saved geometry with its rectangles made huge.
    QDataStream in(f.Window().saveGeometry());
    quint32 magic = 0;
    quint16 major = 0, minor = 0;
    QRect frame, normal, geometry;
    qint32 screen = 0, screenWidth = 0;
    quint8 maximized = 0, fullScreen = 0;
    in >> magic >> major >> minor >> frame >> normal >> screen >> maximized >> fullScreen >> screenWidth >> geometry;
    QCOMPARE(in.status(), QDataStream::Ok);
    const auto huge = [](QRect r) { return QRect(r.topLeft(), QSize(1 << 30, 1 << 30)); };
    QDataStream out(&stored, QIODevice::WriteOnly);
    out << magic << major << minor << huge(frame) << huge(normal) << screen << maximized << fullScreen << screenWidth
        << huge(geometry);
    f.Window().close();
    QSettings().setValue(QStringLiteral("geometry"), stored);
    MainWindow next;
    next.show();
    QVERIFY(QTest::qWaitForWindowExposed(&next));
    const QRect screens = next.screen()->availableGeometry();
    QVERIFY2(next.width() <= screens.width() && next.height() <= screens.height(),
             qPrintable(QStringLiteral("%1 x %2").arg(next.width()).arg(next.height())));
    QCOMPARE(next.size(), defaultSize);
  }
}

// A settings file that is a FIFO (or a device) neither blocks the start nor
// the end: the defaults hold and nothing is written.
void WindowActionsTest::settingsFileThatIsAFifoIsLeftAlone() {
  QTemporaryDir settingsDir;
  QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, settingsDir.path());
  // Where QSettings keeps this program's file (a name of no file of its own
  // shows the folder without opening the file).
  const QSettings other(QSettings::NativeFormat, QSettings::UserScope, QCoreApplication::organizationName(),
                        QStringLiteral("another program"));
  const QString file = QFileInfo(other.fileName()).absolutePath() + QLatin1Char('/') +
                       QCoreApplication::applicationName() + QStringLiteral(".conf");
  QVERIFY(QDir().mkpath(QFileInfo(file).absolutePath()));
  QCOMPARE(mkfifo(QFile::encodeName(file).constData(), 0600), 0);
  auto dlg = std::make_unique<MainWindow>();
  dlg->show();
  QVERIFY(QTest::qWaitForWindowExposed(dlg.get()));
  QVERIFY(dlg->findChild<QRadioButton*>("levelMButton")->isChecked());
  dlg->close();
  dlg.reset();
  QVERIFY(!QFileInfo(file).isFile());
}

QTEST_MAIN(WindowActionsTest)
#include "window_actions_test.moc"
