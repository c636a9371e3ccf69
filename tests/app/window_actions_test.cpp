// The window's actions from the user's side, by their shortcuts: open,
// paste, save, copy, quit, About; Escape; the link, the history, every
// symbol of a picture, and what the window remembers between runs.
#include <sys/stat.h>

#include <QAction>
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

#include "app/about_dlg.h"
#include "image/bmp_file.h"
#include "res/resource.h"
#include "support/dialog_fixture.h"
#include "support/test_symbols.h"

using namespace qr2d::engine;

namespace {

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
  QImage both(a.width() + b.width() + 60, std::max(a.height(), b.height()) + 40, QImage::Format_RGB32);
  both.fill(Qt::white);
  QPainter painter(&both);
  painter.drawImage(20, 20, a);
  painter.drawImage(a.width() + 40, 20, b);
  return both;
}

void Press(QWidget* at, QKeyCombination key) {
  QTest::keyClick(at, key.key(), key.keyboardModifiers());
  QCoreApplication::processEvents();
}

QString ResultBox(DialogFixture& f) { return qobject_cast<QPlainTextEdit*>(f.Item(IDC_RESULT))->toPlainText(); }

// Records the links handed to the desktop instead of opening them.
class LinkCatcher : public QObject {
  Q_OBJECT
 public:
  LinkCatcher() {
    for (const char* scheme : {"http", "https", "mailto"}) QDesktopServices::setUrlHandler(scheme, this, "open");
  }
  ~LinkCatcher() override {
    for (const char* scheme : {"http", "https", "mailto"}) QDesktopServices::unsetUrlHandler(scheme);
  }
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
  void historyOfThisRunIsCopyable();
  void linkOpenedOnlyWhenAsked_data();
  void linkOpenedOnlyWhenAsked();
  void everySymbolOfAPictureListed();
  void aboutAction();
  void settingsRemembered();
  void storedGeometryOutsideTheScreensIsNotRestored();
  void settingsFileThatIsAFifoIsLeftAlone();
};

// Escape belongs to the focused control; the program goes on.
void WindowActionsTest::escapeDoesNotQuit() {
  DialogFixture f;
  for (QWidget* at : {static_cast<QWidget*>(&f.Dlg()), f.Item(IDC_INPUT), f.Item(IDC_START)}) {
    at->setFocus();
    Press(at, Qt::Key_Escape);
    QVERIFY(f.Dlg().isVisible());
  }
}

void WindowActionsTest::quitByItsShortcut() {
  DialogFixture f;
  bool finished = false;
  QObject::connect(&f.Dlg(), &QDialog::finished, [&] { finished = true; });
  Press(f.Item(IDC_INPUT), Qt::CTRL | Qt::Key_Q);
  QVERIFY(finished);
  QVERIFY(!f.Dlg().isVisible());
}

void WindowActionsTest::openPictureByItsShortcut() {
  DialogFixture f;
  const QString path = f.WriteFile(QStringLiteral("opened.png"), QtPictureBytes(SymbolPicture("opened"), "PNG"));
  f.fileAnswers << path;
  Press(&f.Dlg(), Qt::CTRL | Qt::Key_O);
  QVERIFY(f.fileAnswers.isEmpty());
  QVERIFY(f.messages.isEmpty());
  QCOMPARE(f.Dlg().m_nState, CBarcodeDlg::StateStill);
  QCOMPARE(ResultBox(f), QStringLiteral("opened"));
  QCOMPARE(f.Dlg().m_stcStill.Outlines().size(), std::size_t{1});
  QCOMPARE(QSettings().value(QStringLiteral("lastFolder")).toString(), f.dir.path());
}

void WindowActionsTest::pastePictureByItsShortcut() {
  DialogFixture f;
  QGuiApplication::clipboard()->setImage(ScreenImage(SymbolPicture("pasted")));
  Press(f.Item(IDC_START), Qt::CTRL | Qt::Key_V);
  QCOMPARE(ResultBox(f), QStringLiteral("pasted"));
  QVERIFY(f.messages.isEmpty());

  // A picture file copied in a file manager goes the same way.
  auto* files = new QMimeData;
  files->setUrls({QUrl::fromLocalFile(f.WriteFile(QStringLiteral("copied.bmp"), BmpBytes(SymbolPicture("copied"))))});
  QGuiApplication::clipboard()->setMimeData(files);
  Press(f.Item(IDC_START), Qt::CTRL | Qt::Key_V);
  QCOMPARE(ResultBox(f), QStringLiteral("copied"));

  QGuiApplication::clipboard()->setText(QStringLiteral("just words"));
  Press(f.Item(IDC_START), Qt::CTRL | Qt::Key_V);
  QCOMPARE(f.Dlg().StatusText(), QStringLiteral("The clipboard holds no picture"));
  QVERIFY(f.messages.isEmpty());
}

void WindowActionsTest::pasteInTheTextBoxPastesText() {
  DialogFixture f;
  QGuiApplication::clipboard()->setText(QStringLiteral("typed elsewhere"));
  auto* input = qobject_cast<QPlainTextEdit*>(f.Item(IDC_INPUT));
  input->setFocus();
  Press(input, Qt::CTRL | Qt::Key_V);
  QCOMPARE(input->toPlainText(), QStringLiteral("typed elsewhere"));
  QCOMPARE(f.Dlg().m_nState, CBarcodeDlg::StateIdle);
}

void WindowActionsTest::copyResultByShortcutAndButton() {
  DialogFixture f;
  Press(f.Item(IDC_START), Qt::CTRL | Qt::Key_C);
  QCOMPARE(f.Dlg().StatusText(), QStringLiteral("Nothing to copy yet"));
  QGuiApplication::clipboard()->setImage(ScreenImage(SymbolPicture("to copy")));
  Press(f.Item(IDC_START), Qt::CTRL | Qt::Key_V);
  QGuiApplication::clipboard()->clear();
  Press(f.Item(IDC_START), Qt::CTRL | Qt::Key_C);
  QCOMPARE(QGuiApplication::clipboard()->text(), QStringLiteral("to copy"));
  QGuiApplication::clipboard()->clear();
  f.Click(IDC_COPY);
  QCOMPARE(QGuiApplication::clipboard()->text(), QStringLiteral("to copy"));
  // In the result box: its selection, or all of it without one.
  auto* box = qobject_cast<QPlainTextEdit*>(f.Item(IDC_RESULT));
  box->setFocus();
  QGuiApplication::clipboard()->clear();
  Press(box, Qt::CTRL | Qt::Key_C);
  QCOMPARE(QGuiApplication::clipboard()->text(), QStringLiteral("to copy"));
  QTextCursor cursor = box->textCursor();
  cursor.setPosition(3, QTextCursor::KeepAnchor);
  box->setTextCursor(cursor);
  Press(box, Qt::CTRL | Qt::Key_C);
  QCOMPARE(QGuiApplication::clipboard()->text(), QStringLiteral("to "));
  auto* log = qobject_cast<QPlainTextEdit*>(f.Item(IDC_LOG));
  log->setFocus();
  log->selectAll();
  Press(log, Qt::CTRL | Qt::Key_C);
  QVERIFY(QGuiApplication::clipboard()->text().startsWith(QStringLiteral("Decoding:  Corrected")));
  QVERIFY(f.Item(IDC_COPY)->focusPolicy() & Qt::TabFocus);
}

void WindowActionsTest::historyOfThisRunIsCopyable() {
  DialogFixture f;
  for (const char* text : {"first", "second", "third"}) {
    QGuiApplication::clipboard()->setImage(ScreenImage(SymbolPicture(text)));
    Press(f.Item(IDC_START), Qt::CTRL | Qt::Key_V);
  }
  auto* history = qobject_cast<QListWidget*>(f.Item(IDC_HISTORY));
  QCOMPARE(history->count(), 3);
  static const QRegularExpression entry(QStringLiteral("^\\d\\d:\\d\\d:\\d\\d  second$"));
  QVERIFY2(entry.match(history->item(1)->text()).hasMatch(), qPrintable(history->item(1)->text()));
  history->setFocus();
  history->item(0)->setSelected(true);
  history->item(2)->setSelected(true);
  Press(history, Qt::CTRL | Qt::Key_C);
  const QStringList copied = QGuiApplication::clipboard()->text().split(QLatin1Char('\n'));
  QCOMPARE(copied.size(), 2);
  QVERIFY(copied[0].endsWith(QStringLiteral("\tfirst")));
  QVERIFY(copied[1].endsWith(QStringLiteral("\tthird")));
}

void WindowActionsTest::linkOpenedOnlyWhenAsked_data() {
  QTest::addColumn<QString>("text");
  QTest::addColumn<bool>("link");
  QTest::newRow("web address") << "https://example.org/talmora?x=1" << true;
  QTest::newRow("mail address") << "mailto:someone@example.org" << true;
  QTest::newRow("words") << "https is a word" << false;
  QTest::newRow("a program") << "file:///bin/sh" << false;
}

void WindowActionsTest::linkOpenedOnlyWhenAsked() {
  QFETCH(QString, text);
  QFETCH(bool, link);
  DialogFixture f;
  LinkCatcher catcher;
  QGuiApplication::clipboard()->setImage(ScreenImage(SymbolPicture(text.toStdString())));
  Press(f.Item(IDC_START), Qt::CTRL | Qt::Key_V);
  QCOMPARE(ResultBox(f), text);
  QVERIFY(catcher.opened.isEmpty());  // never of itself
  QCOMPARE(f.Item(IDC_OPEN_LINK)->isEnabled(), link);
  if (!link) return;
  f.Click(IDC_OPEN_LINK);
  QCOMPARE(catcher.opened, QList<QUrl>{QUrl(text)});
}

void WindowActionsTest::everySymbolOfAPictureListed() {
  DialogFixture f;
  QGuiApplication::clipboard()->setImage(TwoSymbols("left one", "right one"));
  Press(f.Item(IDC_START), Qt::CTRL | Qt::Key_V);
  QStringList lines = ResultBox(f).split(QLatin1Char('\n'));
  lines.sort();
  QCOMPARE(lines, (QStringList{"left one", "right one"}));
  QCOMPARE(f.Dlg().m_stcStill.Outlines().size(), std::size_t{2});
  QCOMPARE(qobject_cast<QListWidget*>(f.Item(IDC_HISTORY))->count(), 2);
  QCOMPARE(f.Dlg().StatusText(), QStringLiteral("2 symbols read"));
}

void WindowActionsTest::aboutAction() {
  DialogFixture f;
  QString title;
  QTimer::singleShot(0, [&] {
    if (auto* box = qobject_cast<CAboutDlg*>(QApplication::activeModalWidget())) {
      title = box->windowTitle();
      box->close();
    }
  });
  f.Dlg().m_actAbout.trigger();
  QCOMPARE(title, QStringLiteral("About Talmora BarCode 2D"));
}

// Level, mask, block size, the window's size and the camera come back in
// the next run.
void WindowActionsTest::settingsRemembered() {
  DialogFixture f;
  f.Click(IDC_LEVEL_Q);
  f.SelectCombo(IDC_MASK, 3);
  f.SelectCombo(IDC_BLOCK_SIZE, 5);
  f.Dlg().resize(f.Dlg().size() + QSize(120, 80));
  const QSize size = f.Dlg().size();
  f.Dlg().OnDestroy();
  QSettings().setValue(QStringLiteral("camera"), QStringLiteral("replay:/nowhere"));

  CBarcodeDlg next;
  next.show();
  QVERIFY(QTest::qWaitForWindowExposed(&next));
  QVERIFY(qobject_cast<QRadioButton*>(next.GetDlgItem(IDC_LEVEL_Q))->isChecked());
  QCOMPARE(next.m_encodeInfo.ecLevel, 2);
  QCOMPARE(qobject_cast<QComboBox*>(next.GetDlgItem(IDC_MASK))->currentIndex(), 3);
  QCOMPARE(next.m_encodeInfo.mask, 2);
  QCOMPARE(next.m_nModuleSize, 6);
  QCOMPARE(next.size(), size);
  QCOMPARE(next.ChosenCamera(), std::string("replay:/nowhere"));
}

// A stored geometry the screens cannot hold (a settings file edited or made
// on another machine) gives the default size, centred, not a window that
// grows until the system kills the program.
void WindowActionsTest::storedGeometryOutsideTheScreensIsNotRestored() {
  QByteArray stored;
  QSize defaultSize;
  {
    DialogFixture f;
    defaultSize = f.Dlg().size();
    // The window's own saved geometry with its rectangles made huge.
    QDataStream in(f.Dlg().saveGeometry());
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
    f.Dlg().OnDestroy();
    QSettings().setValue(QStringLiteral("geometry"), stored);
    CBarcodeDlg next;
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
  auto dlg = std::make_unique<CBarcodeDlg>();
  dlg->show();
  QVERIFY(QTest::qWaitForWindowExposed(dlg.get()));
  QVERIFY(qobject_cast<QRadioButton*>(dlg->GetDlgItem(IDC_LEVEL_M))->isChecked());
  dlg->OnDestroy();
  dlg.reset();
  QVERIFY(!QFileInfo(file).isFile());
}

QTEST_MAIN(WindowActionsTest)
#include "window_actions_test.moc"
