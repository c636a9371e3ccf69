// SPDX-License-Identifier: Apache-2.0
// The results read, kept across runs: one JSON object a line in
// $XDG_DATA_HOME/barcode2d/history.jsonl, the file rewritten whole (and
// atomically) as each entry arrives, the newest kMaxEntries kept.
#pragma once

#include <QByteArray>
#include <QDateTime>
#include <QList>
#include <QObject>
#include <QString>

struct HistoryEntry {
  QDateTime time;
  QString source;  // "camera" or "file"
  QString type;    // ContentType of the text
  QString text;
};

class HistoryStore : public QObject {
  Q_OBJECT
 public:
  static constexpr int kMaxEntries = 1000;

  // path: the file; empty: the user's own, as the environment names it at load().
  explicit HistoryStore(QString path = {}, QObject* parent = nullptr);

  static QString userPath();
  const QString& path() const { return path_; }

  // What the file holds. A line that cannot be read is skipped and the file
  // kept aside (path + ".broken") before it is ever rewritten.
  void load();
  const QList<HistoryEntry>& entries() const { return entries_; }

  void add(const HistoryEntry& entry);
  void remove(int index);
  void clear();

  static QByteArray toCsv(const QList<HistoryEntry>& entries);
  static QByteArray toJson(const QList<HistoryEntry>& entries);

 signals:
  // Why the file could not be read or written, for the log.
  void reported(const QString& text);

 private:
  void save();
  // The unreadable file out of the way, so that saving cannot lose it.
  void setAside(const QString& why);

  QString path_;
  bool userFile_;
  QList<HistoryEntry> entries_;
  bool saveFailed_ = false;  // said once until a save works again
};
