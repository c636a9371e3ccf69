// SPDX-License-Identifier: Apache-2.0
// What the result shows of a text's content and the actions it offers: the
// words and exactly the actions of each type, a link opened only once the
// user says yes, nmcli run with its arguments as they are, a contact saved
// as a vCard that reads back the same, places, numbers and messages handed
// to the desktop; among several results, the chosen one's; the history's
// entry shown with the same. Nothing is opened or run: the desktop is the
// test's.
#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QFile>
#include <QLabel>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QTemporaryDir>
#include <QTest>
#include <QToolButton>

#include "app/content_actions.h"
#include "app/file_dialog.h"
#include "app/history_pane.h"
#include "app/message_box.h"
#include "app/result_pane.h"
#include "support/window_fixture.h"
#include "text/symbol_content.h"

namespace {

// The full path that the fake lookup returns for "nmcli". Comparing the program run with it shows
// that the path found is used, not the bare name.
constexpr const char* kNmcli = "/usr/sbin/nmcli";

// Stems of object names: "Action" or "Button" is added to find the widget's parts. offered() keeps
// this order, so an expected list must follow it too, copyPassword before connect.
const QStringList kActions = {"openLink", "copyPassword", "connect", "saveContact", "openMap", "call", "write"};

// Records what the actions ask of the desktop.
struct FakeDesktop {
  QList<QUrl> opened;
  // Returned by the hook that opens addresses; false plays a desktop where no program takes the
  // address.
  bool handlerThere = true;
  // Read at each lookup, not when hooks() is called, so a test can clear it later to play a system
  // without nmcli.
  QString nmcli = QString::fromLatin1(kNmcli);
  QString program;
  QStringList arguments;
  // Kept instead of called, so a started program counts as running until the test calls this with
  // the outcome and the error text.
  ProgramDone done;

  // The three functions capture this, so the FakeDesktop has to stay at its address for as long as
  // a widget may call them.
  DesktopHooks hooks() {
    return {[this](const QUrl& url) {
              opened << url;
              return handlerThere;
            },
            [this](const QString& name) { return name == QLatin1String("nmcli") ? nmcli : QString(); },
            [this](const QString& run, const QStringList& with, ProgramDone then) {
              program = run;
              arguments = with;
              done = std::move(then);
            }};
  }
};

// Message boxes and file choosers answered by the test.
struct Answers {
  // Puts the test's answers in place and keeps the hooks that were there. The answers are read
  // when a question comes, so a test can change yes or savePath between two triggers.
  Answers() {
    previousMessages = SetMessageBoxHook([this](MessageBoxKind, const QString& text) {
      asked << text;
      return yes;
    });
    previousFiles = SetFileDialogHook([this](FileDialogKind, const QString&, QString*) { return savePath; });
  }
  // Without this, later tests would call hooks that point into a destroyed Answers.
  ~Answers() {
    SetFileDialogHook(std::move(previousFiles));
    SetMessageBoxHook(std::move(previousMessages));
  }
  QStringList asked;
  bool yes = true;
  QString savePath;
  MessageBoxHook previousMessages;
  FileDialogHook previousFiles;
};

// The actions of one text on a widget of their own, shown.
struct Actions {
  // The hooks come before the content, because whether connect is offered depends on the nmcli
  // lookup. The widget must be shown at the end: isVisible() is false for every child of a hidden
  // widget, and offered() would stay empty.
  explicit Actions(const QString& text) {
    widget.setHooks(desktop.hooks());
    widget.showContent(text);
    QObject::connect(&widget, &ContentActions::reported, [this](const QString& said) { reported << said; });
    widget.show();
  }
  QAction* action(const QString& name) const {
    auto* found = widget.findChild<QAction*>(name + QStringLiteral("Action"));
    // Stops the whole run at a misspelt name, rather than handing a null pointer to the callers,
    // which use the result unchecked.
    if (found == nullptr) qFatal("no action %s", qPrintable(name));
    return found;
  }
  // Those the user can see and use.
  QStringList offered() const {
    QStringList names;
    for (const QString& name : kActions) {
      const auto* button = widget.findChild<QToolButton*>(name + QStringLiteral("Button"));
      if (button->isVisible() && button->isEnabled()) names << name;
      // A button and its action should appear and vanish together, and a visible action should be
      // enabled. A mismatch is only logged here; it does not fail the test by itself.
      if (button->isVisible() != action(name)->isVisible() || action(name)->isEnabled() != action(name)->isVisible())
        qWarning("%s: button and action disagree", qPrintable(name));
    }
    return names;
  }
  void trigger(const QString& name) const {
    // QAction::trigger() does nothing on a disabled action, so the offer is checked first. On
    // failure QVERIFY2 returns from this helper only; the test is marked failed but its body runs
    // on.
    QVERIFY2(offered().contains(name), qPrintable(name));
    action(name)->trigger();
  }

  // Declared before the widget, and so destroyed after it: the widget's hooks point in here.
  FakeDesktop desktop;
  ContentActions widget;
  QStringList reported;
};

// A file that cannot be opened gives the same empty array as an empty one; the comparisons that
// follow then fail.
QByteArray FileBytes(const QString& path) {
  QFile file(path);
  return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// As a QStringList, so that a failed QCOMPARE can tell which entry differs.
QStringList Texts(const std::vector<std::string>& texts) {
  QStringList list;
  for (const std::string& text : texts) list << QString::fromStdString(text);
  return list;
}

QString Words(WindowFixture& f) { return f.Window().resultPane().contentActions().words(); }

}  // namespace

class ContentActionsTest : public QObject {
  Q_OBJECT

 private slots:
  // Qt Test runs a slot once for each row that the slot of the same name with _data adds.
  void wordsAndActions_data();
  void wordsAndActions();
  void noConnectWithoutNmcli();
  void connectRunsNmcli_data();
  void connectRunsNmcli();
  void linkOpenedOnlyAfterYes();
  void addressesGoToTheDesktop_data();
  void addressesGoToTheDesktop();
  void noHandlerIsSaid();
  void copyPassword();
  void contactSavedAsVcard_data();
  void contactSavedAsVcard();
  void chosenResultAmongSeveral();
  void longNameShortened();
  void historyEntryShownWithItsActions();
};

// Empty words with no actions mean that the text is shown as plain text. This also goes for texts
// that start like a known type but lack a needed part or hold a bad value.
void ContentActionsTest::wordsAndActions_data() {
  QTest::addColumn<QString>("text");
  QTest::addColumn<QString>("words");
  QTest::addColumn<QStringList>("actions");
  const auto row = [](const char* name, const char* text, const char* words, QStringList actions) {
    QTest::newRow(name) << QString::fromUtf8(text) << QString::fromUtf8(words) << actions;
  };
  row("plain text", "hello there", "", {});
  row("web link", "https://example.org/a?b=1", "Link", {"openLink"});
  row("bare web host", "www.example.org", "Link", {"openLink"});
  // Recognised as a link and named so, but not offered for opening, unlike the https and www rows.
  row("link of another scheme", "ftp://example.org/file", "Link", {});
  row("Wi-Fi", "WIFI:T:WPA;S:MyNet;P:secret;;", "Wi-Fi network MyNet", {"copyPassword", "connect"});
  row("open Wi-Fi", "WIFI:T:nopass;S:Cafe;;", "Wi-Fi network Cafe", {"connect"});
  row("Wi-Fi without a name", "WIFI:T:WPA;P:secret;;", "", {});
  // "secret" has no field letter and colon before it, which makes the whole text plain although a
  // name is present.
  row("Wi-Fi with a field that is none", "WIFI:T:WPA;S:MyNet;secret;;", "", {});
  // No password field, so there is nothing to copy and connect stands alone. The tags must come
  // out as typed characters.
  row("Wi-Fi name as markup", "WIFI:S:<b>Net</b>;;", "Wi-Fi network <b>Net</b>", {"connect"});
  // MECARD puts the family name first: "Doe,Jane" is shown as "Jane Doe".
  row("MECARD", "MECARD:N:Doe,Jane;TEL:+15550100;;", "Contact: Jane Doe", {"saveContact"});
  row("vCard", "BEGIN:VCARD\r\nVERSION:3.0\r\nFN:Jane Doe\r\nTEL:+15550100\r\nEND:VCARD", "Contact: Jane Doe", {"saveContact"});
  row("place", "geo:48.8584,2.2945", "Place", {"openMap"});
  // A latitude ends at 90 degrees, so 91 makes this no place.
  row("place out of range", "geo:91,0", "", {});
  row("phone number", "tel:+1-555-0100", "Phone number", {"call"});
  row("e-mail", "mailto:jane@example.org?subject=Hi", "E-mail", {"write"});
  row("MATMSG", "MATMSG:TO:jane@example.org;SUB:Hi;BODY:Hello;;", "E-mail", {"write"});
  row("text message", "SMSTO:+15550100:See you", "Text message", {"write"});
  row("event", "BEGIN:VEVENT\r\nSUMMARY:Launch\r\nDTSTART:20250301T100000Z\r\nEND:VEVENT", "Event: Launch", {});
}

void ContentActionsTest::wordsAndActions() {
  QFETCH(QString, text);
  QFETCH(QString, words);
  QFETCH(QStringList, actions);
  Actions a(text);
  QCOMPARE(a.widget.words(), words);
  // The words hold text from the symbol. With QLabel's default of guessing the format, a network
  // named <b>Net</b> would be drawn as bold "Net".
  QCOMPARE(a.widget.findChild<QLabel*>("contentWords")->textFormat(), Qt::PlainText);
  QCOMPARE(a.offered(), actions);
  QVERIFY(a.desktop.opened.isEmpty());  // showing does nothing of itself
  QVERIFY(a.desktop.program.isEmpty());
}

void ContentActionsTest::noConnectWithoutNmcli() {
  // Braces are needed: with round brackets this line would declare a function. The widget starts
  // empty, so that nmcli can be taken away before the Wi-Fi text is shown.
  Actions a{QString()};
  a.desktop.nmcli.clear();
  a.widget.showContent(QStringLiteral("WIFI:T:WPA;S:MyNet;P:secret;;"));
  QCOMPARE(a.offered(), QStringList{"copyPassword"});
}

void ContentActionsTest::connectRunsNmcli_data() {
  QTest::addColumn<QString>("text");
  QTest::addColumn<QStringList>("arguments");
  // The part shared by all rows; the network's name always follows it at index 3. A password adds
  // two arguments and a hidden network two more, each a separate list entry.
  const QStringList connect{"device", "wifi", "connect"};
  QTest::newRow("WPA") << "WIFI:T:WPA;S:MyNet;P:secret;;" << connect + QStringList{"MyNet", "password", "secret"};
  QTest::newRow("open network") << "WIFI:T:nopass;S:Cafe;;" << connect + QStringList{"Cafe"};
  QTest::newRow("hidden") << "WIFI:T:WPA;S:Attic;P:pw;H:true;;" << connect + QStringList{"Attic", "password", "pw", "hidden", "yes"};
  // No shell: what would mean something to one is passed as it is.
  QTest::newRow("shell's characters") << "WIFI:T:WPA;S:My Net\\;2;P:$(reboot) 'x' \\\\;;"
                                      << connect + QStringList{"My Net;2", "password", "$(reboot) 'x' \\"};
}

void ContentActionsTest::connectRunsNmcli() {
  QFETCH(QString, text);
  QFETCH(QStringList, arguments);
  Actions a(text);
  a.trigger(QStringLiteral("connect"));
  QCOMPARE(a.desktop.program, QString::fromLatin1(kNmcli));
  QCOMPARE(a.desktop.arguments, arguments);
  // Once at a time.
  QVERIFY(!a.offered().contains(QStringLiteral("connect")));
  // Index 3 is the name after its escapes are undone, such as "My Net;2", and the messages must
  // show it in that form.
  const QString ssid = arguments[3];
  QCOMPARE(a.reported.back(), QStringLiteral("Connecting to %1...").arg(ssid));
  // Ends the first run as a failure. The program's own error text must reach the user, after the
  // network's name.
  a.desktop.done(false, QStringLiteral("Error: No network with SSID found."));
  QCOMPARE(a.reported.back(), QStringLiteral("Cannot connect to %1: Error: No network with SSID found.").arg(ssid));
  // Passes only if connect is offered again after the failure. The new run replaces desktop.done,
  // so the next call ends this second run.
  a.trigger(QStringLiteral("connect"));
  a.desktop.done(true, QString());
  QCOMPARE(a.reported.back(), QStringLiteral("Connected to %1").arg(ssid));
}

void ContentActionsTest::linkOpenedOnlyAfterYes() {
  Answers answers;
  Actions a(QStringLiteral("https://example.org/path?q=1"));
  answers.yes = false;
  a.trigger(QStringLiteral("openLink"));
  QCOMPARE(answers.asked.size(), 1);
  // The question has to show the whole address, query included, since that is what the user agrees
  // to.
  QVERIFY2(answers.asked[0].contains(QStringLiteral("https://example.org/path?q=1")), qPrintable(answers.asked[0]));
  QVERIFY(a.desktop.opened.isEmpty());
  answers.yes = true;
  a.trigger(QStringLiteral("openLink"));
  QCOMPARE(answers.asked.size(), 2);
  QCOMPARE(a.desktop.opened, QList<QUrl>{QUrl(QStringLiteral("https://example.org/path?q=1"))});
}

void ContentActionsTest::addressesGoToTheDesktop_data() {
  QTest::addColumn<QString>("text");
  QTest::addColumn<QString>("action");
  QTest::addColumn<QString>("address");
  const auto row = [](const char* name, const char* text, const char* action, const char* address) {
    QTest::newRow(name) << QString::fromUtf8(text) << QString::fromLatin1(action) << QString::fromUtf8(address);
  };
  row("place", "geo:48.8584,2.2945", "openMap", "geo:48.8584,2.2945");
  // The scheme comes out in lower case, and the plus sign in the query, which stands for a space,
  // becomes %20.
  row("place with height and name", "GEO:-33.5,151.25,40?q=Opera+House", "openMap", "geo:-33.5,151.25,40?q=Opera%20House");
  row("phone number", "tel:+1-555-0100", "call", "tel:+1-555-0100");
  row("e-mail", "mailto:jane@example.org?subject=Hi%20there&body=a%26b", "write",
      "mailto:jane@example.org?subject=Hi%20there&body=a%26b");
  // Plain characters of the message must be escaped in the address: a bare & would end the subject
  // after "Q", and a bare + could be read as a space.
  row("MATMSG", "MATMSG:TO:jane@example.org;SUB:Q&A;BODY:1+1=2;;", "write",
      "mailto:jane@example.org?subject=Q%26A&body=1%2B1%3D2");
  row("text message", "SMSTO:+15550100:See you", "write", "sms:+15550100?body=See%20you");
  row("sms: address", "sms:+15550100?body=Hi", "write", "sms:+15550100?body=Hi");
}

void ContentActionsTest::addressesGoToTheDesktop() {
  QFETCH(QString, text);
  QFETCH(QString, action);
  QFETCH(QString, address);
  Answers answers;
  Actions a(text);
  a.trigger(action);
  QCOMPARE(a.desktop.opened.size(), 1);
  // Fully encoded, because toString() by default decodes some escapes, and a difference such as a
  // space against %20 would go unseen.
  QCOMPARE(a.desktop.opened[0].toString(QUrl::FullyEncoded), address);
  // Only links ask first. These addresses go straight to the desktop, and nothing is reported when
  // a program takes them.
  QVERIFY(answers.asked.isEmpty());
  QVERIFY(a.reported.isEmpty());
}

void ContentActionsTest::noHandlerIsSaid() {
  Actions a(QStringLiteral("geo:1,2"));
  a.desktop.handlerThere = false;
  a.trigger(QStringLiteral("openMap"));
  QCOMPARE(a.reported, QStringList{"No program here opens geo: addresses"});
}

void ContentActionsTest::copyPassword() {
  // The C++ literal holds p\;w, where the backslash keeps the semicolon from ending the field; the
  // clipboard must get p;w.
  Actions a(QStringLiteral("WIFI:T:WPA;S:MyNet;P:p\\;w;;"));
  a.trigger(QStringLiteral("copyPassword"));
  QCOMPARE(QGuiApplication::clipboard()->text(), QStringLiteral("p;w"));
  // The message names the network and does not show the password.
  QCOMPARE(a.reported, QStringList{"The password of MyNet copied"});
}

void ContentActionsTest::contactSavedAsVcard_data() {
  QTest::addColumn<QString>("text");
  QTest::addColumn<bool>("asWritten");  // the symbol's vCard saved as it is
  QTest::newRow("MECARD") << "MECARD:N:Doe,Jane;TEL:+15550100;TEL:+15550199;EMAIL:jane@example.org;;" << false;
  // The comma and semicolon belong to the values here. They also separate parts in a vCard, so
  // they must be escaped again on saving, or the name and address would read back changed.
  QTest::newRow("MECARD with vCard's separators") << "MECARD:N:Doe\\, Jr.,Jane;ADR:1 Main St\\;Springfield;TEL:+1;;" << false;
  QTest::newRow("vCard") << "BEGIN:VCARD\r\nVERSION:4.0\r\nFN:Jane Doe\r\nTEL;TYPE=cell:+15550100\r\nEND:VCARD" << true;
  QTest::newRow("vCard without its name") << "BEGIN:VCARD\nVERSION:3.0\nTEL:+15550100\nEND:VCARD" << true;
}

void ContentActionsTest::contactSavedAsVcard() {
  QFETCH(QString, text);
  QFETCH(bool, asWritten);
  QTemporaryDir dir;
  Answers answers;
  // Given without an ending, so the test also sees that .vcf is added to the name, both on disk
  // and in the message.
  answers.savePath = dir.filePath(QStringLiteral("jane"));
  Actions a(text);
  a.trigger(QStringLiteral("saveContact"));
  const QString saved = answers.savePath + QStringLiteral(".vcf");
  QCOMPARE(a.reported, QStringList{QStringLiteral("Contact saved as %1").arg(saved)});
  const QByteArray card = FileBytes(saved);
  // Byte for byte, so line ends and parameters such as TYPE=cell survive, which the field
  // comparisons below would not notice.
  if (asWritten) QCOMPARE(card, text.toUtf8());
  const qr2d::engine::SymbolContent back = qr2d::engine::ParseSymbolContent(card.toStdString());
  // What the widget read from the symbol. The saved card goes through the parser again and must
  // give the same fields, whichever format the symbol used.
  const qr2d::engine::ContactContent& original = a.widget.content().contact;
  QCOMPARE(back.type, qr2d::engine::ContentType::kContact);
  QCOMPARE(QString::fromStdString(back.contact.name), QString::fromStdString(original.name));
  QCOMPARE(Texts(back.contact.phones), Texts(original.phones));
  QCOMPARE(Texts(back.contact.emails), Texts(original.emails));
  QCOMPARE(Texts(back.contact.addresses), Texts(original.addresses));
}

// The actions are for the result the cursor is in; a vCard's lines are one result.
void ContentActionsTest::chosenResultAmongSeveral() {
  WindowFixture f;
  FakeDesktop desktop;
  ResultPane& pane = f.Window().resultPane();
  pane.contentActions().setHooks(desktop.hooks());
  const QString card = QStringLiteral("BEGIN:VCARD\r\nVERSION:3.0\r\nFN:Jane Doe\r\nEND:VCARD");
  pane.showDecoded({card, QStringLiteral("https://example.org/second"), QStringLiteral("plain")}, QStringLiteral("file"));
  QCOMPARE(Words(f), QStringLiteral("Contact: Jane Doe"));
  auto* box = f.Find<QPlainTextEdit>("resultBox");
  box->setFocus();
  // One entry for each line of the box: four for the vCard, then the link, then the plain text.
  // The first was checked above, so mid(1) leaves five presses of Down.
  const QStringList expected{"Contact: Jane Doe", "Contact: Jane Doe", "Contact: Jane Doe", "Contact: Jane Doe", "Link", ""};
  for (const QString& words : expected.mid(1)) {
    QTest::keyClick(box, Qt::Key_Down);
    QCOMPARE(Words(f), words);
  }
  // Back from the plain text on the last line to the link, so that there is a link to open.
  QTest::keyClick(box, Qt::Key_Up);
  QCOMPARE(pane.chosenText(), QStringLiteral("https://example.org/second"));
  f.Click("openLinkButton");
  QCOMPARE(desktop.opened, QList<QUrl>{QUrl(QStringLiteral("https://example.org/second"))});
  QVERIFY(f.messages.back().contains(QStringLiteral("https://example.org/second")));
  // A click chooses too.
  const QRect first = box->cursorRect(QTextCursor(box->document()));
  QTest::mouseClick(box->viewport(), Qt::LeftButton, Qt::NoModifier, first.center());
  QCOMPARE(Words(f), QStringLiteral("Contact: Jane Doe"));
  QVERIFY(f.Find("saveContactButton")->isVisible());
}

// A name as long as a symbol holds leaves the column and its buttons as they are.
void ContentActionsTest::longNameShortened() {
  WindowFixture f;
  // Measured before the long name arrives, to show below that the column did not grow.
  const int column = f.Find("resultBox")->width();
  const QString name(300, QLatin1Char('N'));
  f.Window().resultPane().setResult(QStringLiteral("WIFI:T:WPA;S:%1;P:pw;;").arg(name));
  // Lets pending layout work run first; sizes read earlier could still be the old ones.
  QCoreApplication::processEvents();
  auto* label = f.Find<QLabel>("contentWords");
  QCOMPARE(label->toolTip(), QStringLiteral("Wi-Fi network ") + name);
  // The full text is 314 characters, 14 of words and 300 of name. The label must cut it to under
  // 100 with an ellipsis, while the tool tip keeps it whole.
  QVERIFY2(label->text().endsWith(QChar(0x2026)) && label->text().size() < 100, qPrintable(label->text()));
  QCOMPARE(f.Find("resultBox")->width(), column);
  QWidget* copy = f.Find("copyPasswordButton");
  QVERIFY(copy->isVisible());
  QVERIFY(label->geometry().right() < copy->geometry().left());
}

// The history keeps the content's type, and a double-click shows the entry
// with its actions.
void ContentActionsTest::historyEntryShownWithItsActions() {
  WindowFixture f;
  FakeDesktop desktop;
  ResultPane& pane = f.Window().resultPane();
  pane.contentActions().setHooks(desktop.hooks());
  // The third text has the Wi-Fi prefix but no name, so it is stored as plain text.
  pane.addToHistory({QStringLiteral("WIFI:T:WPA;S:Home;P:pw;;"), QStringLiteral("tel:+15550100"), QStringLiteral("WIFI:;;")},
                    QStringLiteral("camera"));
  QStringList types;
  for (const HistoryEntry& entry : pane.historyPane().store().entries()) types << entry.type;
  QCOMPARE(types, (QStringList{"wifi", "tel", "text"}));
  // Adding to the history must not fill the result; the words checked below can then come only
  // from the double-click.
  QVERIFY(pane.result().isEmpty());
  QListWidget* list = pane.history();
  // visualItemRect() is in viewport coordinates, so the mouse events are sent to the viewport and
  // not to the list itself.
  const QPoint first = list->visualItemRect(list->item(0)).center();
  QTest::mouseClick(list->viewport(), Qt::LeftButton, Qt::NoModifier, first);
  QTest::mouseDClick(list->viewport(), Qt::LeftButton, Qt::NoModifier, first);
  QCOMPARE(Words(f), QStringLiteral("Wi-Fi network Home"));
  QVERIFY(f.Find("copyPasswordButton")->isVisible());
  f.Click("connectButton");
  // The entry's text is enough to rebuild the full command, password included.
  QCOMPARE(desktop.arguments, (QStringList{"device", "wifi", "connect", "Home", "password", "pw"}));
}

QTEST_MAIN(ContentActionsTest)
#include "content_actions_test.moc"
