// SPDX-License-Identifier: Apache-2.0
// The history shown: the results of this and earlier runs, newest last,
// narrowed by a search; the chosen entries copied, deleted or exported, all
// of them cleared; a double-click shows an entry as the result.
#pragma once

#include <QList>
#include <QString>
#include <QWidget>

#include "app/history_store.h"

class QLineEdit;
class QListWidget;
class QListWidgetItem;
class QPushButton;

class HistoryPane : public QWidget {
  Q_OBJECT
 public:
  explicit HistoryPane(QWidget* parent = nullptr);

  // Loads the user's history file.
  void load();
  void add(const HistoryEntry& entry);

  // The chosen entries' texts, a line each; empty when none is chosen.
  QString chosenText() const;

  HistoryStore& store() { return store_; }
  QListWidget* list() const { return list_; }
  QList<QWidget*> tabOrder() const;
  QLineEdit* searchBox() const { return search_; }

 signals:
  void entryOpened(const HistoryEntry& entry);
  void reported(const QString& text);

 public slots:
  void deleteChosen();
  void clearAll();
  void exportAll();

 private:
  // The list afresh from the store, as the search narrows it.
  void refill();
  QList<int> chosenIndexes() const;
  void open(QListWidgetItem* item);

  HistoryStore store_;
  QLineEdit* search_;
  QListWidget* list_;
  QPushButton* delete_;
  QPushButton* clear_;
  QPushButton* export_;
};
