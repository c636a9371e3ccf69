// SPDX-License-Identifier: Apache-2.0
// The history kept across runs: entries of a window found by the next one
// over the same data folder, the bound, Delete and Clear, export as CSV and
// JSON, a file that cannot be read, and a double-click showing an entry.
#include <QApplication>
#include <QClipboard>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLineEdit>
#include <QListWidget>
#include <QTemporaryDir>
#include <QTest>

#include "app/history_pane.h"
#include "app/history_store.h"
#include "app/result_pane.h"
#include "support/test_symbols.h"
#include "support/window_fixture.h"

namespace {

// The type is "text" for every entry made here, even one whose text is a link; the time is the
// moment of the call.
HistoryEntry Entry(const QString& text, const QString& source = QStringLiteral("file")) {
  return {QDateTime::currentDateTime(), source, QStringLiteral("text"), text};
}

// A file that cannot be opened gives empty bytes, the same as an empty file, so a missing file
// shows up as a failed comparison in the caller.
QByteArray FileBytes(const QString& path) {
  QFile file(path);
  return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// Goes through the clipboard and the window's own paste, so the entry comes from a symbol that was
// really decoded. PNG is lossless and keeps the modules exact.
void PastePicture(WindowFixture& f, const std::string& text) {
  QGuiApplication::clipboard()->setImage(QImage::fromData(QtPictureBytes(SymbolPicture(text), "PNG")));
  f.Window().pastePicture();
}

}  // namespace

class HistoryTest : public QObject {
  Q_OBJECT

 private slots:
  void entriesSurviveARestart();
  void boundKeepsTheNewest();
  void deleteAndClear();
  void exportAsCsvAndJson();
  void brokenFileIsSetAside();
  void searchAndDoubleClick();
};

// A fresh window over the same data folder lists what the first one read,
// with its source and type, written as each entry came.
void HistoryTest::entriesSurviveARestart() {
  QTemporaryDir data;
  QStringList texts;
  {
    WindowFixture f;
    // Must come before load(): the pane's file then lies in data, which outlives this window and
    // is given to the second one.
    qputenv("XDG_DATA_HOME", QFile::encodeName(data.path()));
    f.Window().resultPane().historyPane().load();
    PastePicture(f, "https://example.org/talmora");
    PastePicture(f, "plain words");
    // On disk already, before the window closes.
    const QList<QByteArray> lines = FileBytes(data.filePath(QStringLiteral("barcode2d/history.jsonl"))).split('\n');
    QCOMPARE(lines.size(), 3);  // two lines and the end
  }
  // The first window is destroyed by now, so whatever this one lists can only have come from the
  // file.
  WindowFixture again;
  qputenv("XDG_DATA_HOME", QFile::encodeName(data.path()));
  HistoryPane& pane = again.Window().resultPane().historyPane();
  pane.load();
  const QList<HistoryEntry>& entries = pane.store().entries();
  QCOMPARE(entries.size(), 2);
  QCOMPARE(entries[0].text, QStringLiteral("https://example.org/talmora"));
  QCOMPARE(entries[0].type, QStringLiteral("url"));
  QCOMPARE(entries[1].type, QStringLiteral("text"));
  QCOMPARE(entries[1].source, QStringLiteral("file"));
  // The time has been through the file. Ten minutes leave room for a slow run, yet a shift of one
  // hour, 3600 s, would fail.
  QVERIFY(qAbs(entries[1].time.secsTo(QDateTime::currentDateTime())) < 600);
  QCOMPARE(pane.list()->count(), 2);
  QVERIFY(pane.list()->item(1)->text().endsWith(QStringLiteral("  plain words")));
}

void HistoryTest::boundKeepsTheNewest() {
  QTemporaryDir data;
  const QString path = data.filePath(QStringLiteral("h.jsonl"));
  HistoryStore store(path);
  // Texts run from "0" to kMaxEntries + 4. Five are too many, so "0" to "4" drop out and "5"
  // becomes the front, here and after rereading the file.
  for (int i = 0; i < HistoryStore::kMaxEntries + 5; ++i) store.add(Entry(QString::number(i)));
  QCOMPARE(store.entries().size(), HistoryStore::kMaxEntries);
  QCOMPARE(store.entries().front().text, QStringLiteral("5"));
  HistoryStore reread(path);
  reread.load();
  QCOMPARE(reread.entries().size(), HistoryStore::kMaxEntries);
  QCOMPARE(reread.entries().back().text, QString::number(HistoryStore::kMaxEntries + 4));
}

void HistoryTest::deleteAndClear() {
  WindowFixture f;
  HistoryPane& pane = f.Window().resultPane().historyPane();
  for (const char* text : {"one", "two", "three"}) pane.add(Entry(QString::fromLatin1(text)));
  // Rows 0 and 2 are chosen with a gap between them: once row 0 is gone "three" moves up to row 1,
  // so deleting by outdated row numbers would leave the wrong entry.
  pane.list()->item(0)->setSelected(true);
  pane.list()->item(2)->setSelected(true);
  f.Click("historyDeleteButton");
  QCOMPARE(pane.list()->count(), 1);
  // A second store on the same file shows that the deletion reached the disk and not just the
  // list.
  HistoryStore reread(pane.store().path());
  reread.load();
  QCOMPARE(reread.entries().size(), 1);
  QCOMPARE(reread.entries().front().text, QStringLiteral("two"));

  f.Click("historyClearButton");
  // The whole list is compared, so this also shows that Delete asked nothing. The 1 counts what
  // Delete left.
  QCOMPARE(f.messages, QStringList{QStringLiteral("Delete all 1 history entries?")});
  QCOMPARE(pane.list()->count(), 0);
  // This store still holds "two" from its first load, so load() has to replace its entries, not
  // add to them.
  reread.load();
  QVERIFY(reread.entries().isEmpty());
  QVERIFY(!f.Find("historyClearButton")->isEnabled());
}

void HistoryTest::exportAsCsvAndJson() {
  WindowFixture f;
  HistoryPane& pane = f.Window().resultPane().historyPane();
  // A quote, a comma and a line break in one text: the characters that CSV has to quote.
  pane.add(Entry(QStringLiteral("say \"hi\", twice\nthen go"), QStringLiteral("camera")));
  pane.add(Entry(QStringLiteral("plain")));

  // The name is queued before the click, because the export asks for its file while the click is
  // handled.
  f.fileAnswers << f.Path(QStringLiteral("out.csv"));
  f.Click("historyExportButton");
  // Rows end in CR LF but the break inside the text is a bare LF, so splitting at LF cuts the
  // first entry in two: csv[1] ends after "twice" without a CR, and csv[2] holds the rest with the
  // closing quote.
  const QList<QByteArray> csv = FileBytes(f.Path(QStringLiteral("out.csv"))).split('\n');
  QCOMPARE(csv.front(), QByteArray("time,source,type,text\r"));
  QVERIFY2(csv[1].contains(",\"camera\",\"text\",\"say \"\"hi\"\", twice"), csv[1].constData());
  QCOMPARE(csv[2], QByteArray("then go\"\r"));  // a line break stays inside its quotes

  f.saveFilter = QStringLiteral("JSON");
  // The name has no suffix; the file is read back as out.json, so the chosen filter must supply
  // it.
  f.fileAnswers << f.Path(QStringLiteral("out"));
  f.Click("historyExportButton");
  const QJsonArray json = QJsonDocument::fromJson(FileBytes(f.Path(QStringLiteral("out.json")))).array();
  QCOMPARE(json.size(), 2);
  QCOMPARE(json[0].toObject().value(QLatin1String("text")).toString(), QStringLiteral("say \"hi\", twice\nthen go"));
  QCOMPARE(json[1].toObject().value(QLatin1String("source")).toString(), QStringLiteral("file"));
  QVERIFY(f.messages.isEmpty());
}

// Lines that cannot be read are skipped, the file kept aside and the log
// told; what is read from then on is kept.
void HistoryTest::brokenFileIsSetAside() {
  QTemporaryDir data;
  const QString path = data.filePath(QStringLiteral("h.jsonl"));
  // One good line, then three bad ones: JSON cut short, control bytes, and an array, which is
  // valid JSON but not an object. Hence the 3 in the report.
  const QByteArray old = "{\"time\":\"2026-01-02T03:04:05.000\",\"source\":\"camera\",\"type\":\"text\",\"text\":\"kept\"}\n"
                         "{\"time\": broken\n\x01\x02\n[1,2]\n";
  QFile file(path);
  QVERIFY(file.open(QIODevice::WriteOnly));
  file.write(old);
  file.close();
  HistoryStore store(path);
  QStringList said;
  connect(&store, &HistoryStore::reported, this, [&said](const QString& text) { said << text; });
  store.load();
  QCOMPARE(store.entries().size(), 1);
  QCOMPARE(store.entries().front().text, QStringLiteral("kept"));
  QCOMPARE(said.size(), 1);
  QVERIFY2(said.front().contains(QStringLiteral("3 unreadable line(s)")), qPrintable(said.front()));
  // The copy is the old file byte for byte, the good line included.
  QCOMPARE(FileBytes(path + QStringLiteral(".broken")), old);
  store.add(Entry(QStringLiteral("new")));
  HistoryStore reread(path);
  reread.load();
  // Both "kept" and "new": adding after a broken load must not lose the lines that could be read.
  QCOMPARE(reread.entries().size(), 2);

  // A folder where the file should be: nothing read, nothing lost this run, said once.
  QTemporaryDir other;
  HistoryStore blocked(other.path());
  connect(&blocked, &HistoryStore::reported, this, [&said](const QString& text) { said << text; });
  // Both stores report into the same list, so the first one's message is dropped before the second
  // is tried.
  said.clear();
  blocked.load();
  blocked.add(Entry(QStringLiteral("a")));
  blocked.add(Entry(QStringLiteral("b")));
  QCOMPARE(blocked.entries().size(), 2);
  QVERIFY(!said.isEmpty());
}

void HistoryTest::searchAndDoubleClick() {
  WindowFixture f;
  HistoryPane& pane = f.Window().resultPane().historyPane();
  for (const char* text : {"Apple pie", "banana", "https://example.org/apple"}) pane.add(Entry(QString::fromLatin1(text)));
  QTest::keyClicks(f.Find<QLineEdit>("historySearch"), QStringLiteral("apple"));
  QCOMPARE(pane.list()->count(), 2);
  // The search ignores case and hides "banana", so the link is at row 1 although it was the third
  // entry added. The double-click has to find the entry behind the row, not the entry with the
  // row's number.
  QListWidgetItem* link = pane.list()->item(1);
  // visualItemRect() answers in viewport coordinates, which is why the clicks go to the viewport
  // and not to the list.
  const QRect place = pane.list()->visualItemRect(link);
  QTest::mouseClick(pane.list()->viewport(), Qt::LeftButton, Qt::NoModifier, place.center());
  QTest::mouseDClick(pane.list()->viewport(), Qt::LeftButton, Qt::NoModifier, place.center());
  QCOMPARE(f.Window().resultPane().result(), QStringLiteral("https://example.org/apple"));
  QVERIFY(f.Find("openLinkButton")->isEnabled());
}

// Widgets and the clipboard need the application object this macro creates. The .moc is included
// below because the Q_OBJECT class is defined in this source file.
QTEST_MAIN(HistoryTest)
#include "history_test.moc"
