// SPDX-License-Identifier: Apache-2.0
#include "app/history_store.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSaveFile>
#include <QStandardPaths>

namespace {

// Keeps a list of entries in memory and mirrors it to a file. load() fills the list from disk, one
// parsed line per entry, and each change through add(), remove() or clear() ends in save(), which
// writes the whole list back. Order carries meaning: entries are appended, so index 0 is the
// oldest and trimming cuts from the front. The two export functions are static and work on
// whatever list they are given.
QJsonObject ToJson(const HistoryEntry& entry) {
  return {{QStringLiteral("time"), entry.time.toString(Qt::ISODateWithMs)},
          {QStringLiteral("source"), entry.source},
          {QStringLiteral("type"), entry.type},
          {QStringLiteral("text"), entry.text}};
}

// False for anything but an object with a time and a text.
bool FromJson(const QByteArray& line, HistoryEntry& entry) {
  QJsonParseError error;
  const QJsonDocument document = QJsonDocument::fromJson(line, &error);
  if (error.error != QJsonParseError::NoError || !document.isObject()) return false;
  const QJsonObject object = document.object();
  // The entry is filled before the checks below, so on false it may hold partial data; load() uses
  // a fresh one for each line.
  entry.time = QDateTime::fromString(object.value(QLatin1String("time")).toString(), Qt::ISODateWithMs);
  entry.source = object.value(QLatin1String("source")).toString();
  entry.type = object.value(QLatin1String("type")).toString();
  const QJsonValue text = object.value(QLatin1String("text"));
  entry.text = text.toString();
  return entry.time.isValid() && text.isString();
}

// Quotes inside are doubled and the whole is quoted, so commas and line breaks need no other care:
// a"b becomes "a""b".
QByteArray CsvField(const QString& field) {
  return '"' + QString(field).replace(QLatin1Char('"'), QStringLiteral("\"\"")).toUtf8() + '"';
}

}  // namespace

// path_ is declared before userFile_, so it is already set when the comparison reads it.
HistoryStore::HistoryStore(QString path, QObject* parent)
    : QObject(parent), path_(path.isEmpty() ? userPath() : std::move(path)), userFile_(path_ == userPath()) {}

QString HistoryStore::userPath() {
  return QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation) + QStringLiteral("/barcode2d/history.jsonl");
}

void HistoryStore::load() {
  if (userFile_) path_ = userPath();
  entries_.clear();
  QFile file(path_);
  // No file yet is no error: the list stays empty and nothing is reported.
  if (!file.exists()) return;
  if (!file.open(QIODevice::ReadOnly)) {
    setAside(QStringLiteral("cannot be read (%1)").arg(file.errorString()));
    return;
  }
  int broken = 0;
  while (!file.atEnd()) {
    const QByteArray line = file.readLine().trimmed();
    if (line.isEmpty()) continue;
    HistoryEntry entry;
    if (FromJson(line, entry)) {
      entries_ << entry;
    } else {
      ++broken;
    }
  }
  file.close();
  // The good lines stay in entries_; the next save() writes them to a new file at path_.
  if (broken > 0) setAside(QStringLiteral("has %1 unreadable line(s)").arg(broken));
  if (entries_.size() > kMaxEntries) entries_.remove(0, entries_.size() - kMaxEntries);
}

void HistoryStore::setAside(const QString& why) {
  const QString aside = path_ + QStringLiteral(".broken");
  // QFile::rename() does not overwrite, so an earlier copy must go first; just the latest is kept.
  QFile::remove(aside);
  if (QFile::rename(path_, aside)) {
    emit reported(QStringLiteral("The history file %1 %2: it was kept as %3").arg(path_, why, aside));
  } else {
    emit reported(QStringLiteral("The history file %1 %2").arg(path_, why));
  }
}

void HistoryStore::add(const HistoryEntry& entry) {
  entries_ << entry;
  // With 1001 entries this drops one, the oldest.
  if (entries_.size() > kMaxEntries) entries_.remove(0, entries_.size() - kMaxEntries);
  save();
}

void HistoryStore::remove(int index) {
  if (index < 0 || index >= entries_.size()) return;
  entries_.removeAt(index);
  save();
}

void HistoryStore::clear() {
  entries_.clear();
  save();
}

void HistoryStore::save() {
  QByteArray bytes;
  for (const HistoryEntry& entry : entries_) bytes += QJsonDocument(ToJson(entry)).toJson(QJsonDocument::Compact) + '\n';
  // QSaveFile does not create missing folders.
  QDir().mkpath(QFileInfo(path_).absolutePath());
  QSaveFile file(path_);
  // Until commit() succeeds, the previous file stays as it was.
  const bool saved = file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size() && file.commit();
  // The entries stay in this run's list; a later save may still keep them.
  if (!saved && !saveFailed_) emit reported(QStringLiteral("Cannot write the history file %1: %2").arg(path_, file.errorString()));
  saveFailed_ = !saved;
}

QByteArray HistoryStore::toCsv(const QList<HistoryEntry>& entries) {
  QByteArray csv = "time,source,type,text\r\n";
  for (const HistoryEntry& entry : entries) {
    // Qt::ISODate leaves out the milliseconds that the JSON form keeps.
    csv += CsvField(entry.time.toString(Qt::ISODate)) + ',' + CsvField(entry.source) + ',' + CsvField(entry.type) + ',' +
           CsvField(entry.text) + "\r\n";
  }
  return csv;
}

QByteArray HistoryStore::toJson(const QList<HistoryEntry>& entries) {
  QJsonArray array;
  for (const HistoryEntry& entry : entries) array.append(ToJson(entry));
  return QJsonDocument(array).toJson(QJsonDocument::Indented);
}
