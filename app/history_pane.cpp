// SPDX-License-Identifier: Apache-2.0
#include "app/history_pane.h"

#include <QDate>
#include <QFile>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QVBoxLayout>
#include <algorithm>

#include "app/box_height.h"
#include "app/file_dialog.h"
#include "app/message_box.h"

namespace {

// Shows the history store as a searchable list and carries out copying, deleting, clearing and
// exporting on it. Each change goes to the store first, and refill() then rebuilds the rows from
// it. A row carries its entry's index in the store, which is how a selection or a double-click
// finds the entry again. Those indexes hold only until the store changes, so a refill has to
// follow every change.
const QString kExportFilter = QStringLiteral("CSV (*.csv);;JSON (*.json)");

// Entries of the current local day show the time alone, older ones the date too. Line breaks
// become spaces in a copy, so "a\nb" takes one row as "a b" while the stored text keeps its break.
QString ItemText(const HistoryEntry& entry) {
  const QDateTime local = entry.time.toLocalTime();
  const QString format = local.date() == QDate::currentDate() ? QStringLiteral("HH:mm:ss") : QStringLiteral("yyyy-MM-dd HH:mm:ss");
  return local.toString(format) + QStringLiteral("  ") + QString(entry.text).replace(QLatin1Char('\n'), QLatin1Char(' '));
}

QPushButton* SmallButton(const char* name, const QString& text, const QString& tooltip) {
  auto* button = new QPushButton(text);
  button->setObjectName(QLatin1String(name));
  button->setToolTip(tooltip);
  // Inside a dialog a push button is auto-default unless told otherwise, and Enter in the search
  // box could then press it.
  button->setAutoDefault(false);
  return button;
}

}  // namespace

HistoryPane::HistoryPane(QWidget* parent)
    : QWidget(parent),
      search_(new QLineEdit),
      list_(new QListWidget),
      delete_(SmallButton("historyDeleteButton", QStringLiteral("&Delete"), QStringLiteral("Delete the chosen entries"))),
      clear_(SmallButton("historyClearButton", QStringLiteral("C&lear"), QStringLiteral("Delete every entry"))),
      export_(SmallButton("historyExportButton", QStringLiteral("Exp&ort..."), QStringLiteral("Save the history as CSV or JSON"))) {
  search_->setObjectName(QStringLiteral("historySearch"));
  search_->setPlaceholderText(QStringLiteral("Search"));
  search_->setClearButtonEnabled(true);
  list_->setObjectName(QStringLiteral("history"));
  list_->setSelectionMode(QAbstractItemView::ExtendedSelection);
  list_->setToolTip(QStringLiteral("What was read; Ctrl+C copies the chosen entries, a double-click shows one"));
  // The menu is built from the QActions added to the list widget itself.
  list_->setContextMenuPolicy(Qt::ActionsContextMenu);

  auto* label = new QLabel(QStringLiteral("History :"));
  label->setBuddy(list_);
  auto* top = new QHBoxLayout;
  top->addWidget(label);
  top->addWidget(search_, 1);
  auto* buttons = new QHBoxLayout;
  buttons->addStretch(1);
  for (QPushButton* button : {delete_, clear_, export_}) buttons->addWidget(button);
  auto* column = new QVBoxLayout(this);
  column->setContentsMargins(0, 0, 0, 0);
  column->addLayout(top);
  column->addWidget(list_, 1);
  column->addLayout(buttons);
  SetMinimumLines(list_, kBoxLines);

  connect(search_, &QLineEdit::textChanged, this, &HistoryPane::refill);
  connect(list_, &QListWidget::itemDoubleClicked, this, &HistoryPane::open);
  connect(delete_, &QPushButton::clicked, this, &HistoryPane::deleteChosen);
  connect(clear_, &QPushButton::clicked, this, &HistoryPane::clearAll);
  connect(export_, &QPushButton::clicked, this, &HistoryPane::exportAll);
  connect(&store_, &HistoryStore::reported, this, &HistoryPane::reported);
}

QList<QWidget*> HistoryPane::tabOrder() const { return {search_, list_, delete_, clear_, export_}; }

void HistoryPane::load() {
  store_.load();
  refill();
}

void HistoryPane::add(const HistoryEntry& entry) {
  store_.add(entry);
  refill();
}

// Clearing the list deletes its items, so the selection is lost and no item pointer may be kept
// across a call. A blank search shows every entry.
void HistoryPane::refill() {
  const QString wanted = search_->text().trimmed();
  list_->clear();
  const QList<HistoryEntry>& entries = store_.entries();
  for (int i = 0; i < entries.size(); ++i) {
    const HistoryEntry& entry = entries[i];
    if (!wanted.isEmpty() && !entry.text.contains(wanted, Qt::CaseInsensitive)) continue;
    auto* item = new QListWidgetItem(ItemText(entry));
    // The store index, not the row: with "a" and "b" stored and "b" searched for, row 0 carries 1.
    item->setData(Qt::UserRole, i);
    item->setToolTip(QStringLiteral("%1 from the %2, %3").arg(entry.type, entry.source, entry.time.toLocalTime().toString()));
    list_->addItem(item);
  }
  list_->scrollToBottom();
  // Judged by the store rather than the visible rows, since both buttons act on the whole history
  // even when the search matches nothing.
  const bool any = !entries.isEmpty();
  clear_->setEnabled(any);
  export_->setEnabled(any);
}

QList<int> HistoryPane::chosenIndexes() const {
  QList<int> chosen;
  for (const QListWidgetItem* item : list_->selectedItems()) chosen << item->data(Qt::UserRole).toInt();
  // The selection comes in no promised order; ascending indexes give chosenText() the store's
  // order and let deleteChosen() walk backwards.
  std::sort(chosen.begin(), chosen.end());
  return chosen;
}

QString HistoryPane::chosenText() const {
  QStringList texts;
  for (const int index : chosenIndexes()) texts << store_.entries().at(index).text;
  return texts.join(QLatin1Char('\n'));
}

void HistoryPane::open(QListWidgetItem* item) {
  if (item != nullptr) emit entryOpened(store_.entries().at(item->data(Qt::UserRole).toInt()));
}

// With 1 and 3 chosen, 3 goes first; removing 1 first would shift that entry to 2 and the wrong
// one would be deleted.
void HistoryPane::deleteChosen() {
  const QList<int> chosen = chosenIndexes();
  if (chosen.isEmpty()) return;
  // From the last, so that the indexes before stay valid.
  for (auto index = chosen.crbegin(); index != chosen.crend(); ++index) store_.remove(*index);
  refill();
}

void HistoryPane::clearAll() {
  if (store_.entries().isEmpty()) return;
  // The count is of all stored entries, including those the search hides.
  if (!AskYesNo(this, QStringLiteral("Delete all %1 history entries?").arg(store_.entries().size()))) return;
  store_.clear();
  refill();
}

void HistoryPane::exportAll() {
  QString filter;
  QString path = GetSaveFileName(this, kExportFilter, {}, &filter);
  if (path.isEmpty()) return;
  // A .json or .csv ending in the path outweighs the chosen filter, which decides otherwise. With
  // the JSON filter, "log.csv" is written as CSV, "log" becomes "log.json", and "log.txt" keeps
  // its name but holds JSON.
  const bool json = path.endsWith(QLatin1String(".json"), Qt::CaseInsensitive) ||
                    (!path.endsWith(QLatin1String(".csv"), Qt::CaseInsensitive) && filter.startsWith(QLatin1String("JSON")));
  if (QFileInfo(path).suffix().isEmpty()) path += json ? QStringLiteral(".json") : QStringLiteral(".csv");
  const QByteArray bytes = json ? HistoryStore::toJson(store_.entries()) : HistoryStore::toCsv(store_.entries());
  QFile file(path);
  // Opening empties an existing file before the write, and a short write counts as a failure too.
  if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate) || file.write(bytes) != bytes.size()) {
    emit reported(QStringLiteral("Cannot write %1: %2").arg(path, file.errorString()));
    return;
  }
  emit reported(QStringLiteral("History saved as %1").arg(path));
}
