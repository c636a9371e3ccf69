/*
 * Copies values between dialog members and widgets, in the direction m_bSaveAndValidate gives.
 * Each function looks its widget up by id and casts it to the kind it handles; a missing or
 * different widget is passed over. Loading adapts values to what Qt widgets hold, and saving turns
 * them back into the members' form.
 */
#include "app/data_exchange.h"

#include <QAbstractButton>
#include <QButtonGroup>
#include <QComboBox>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QScrollBar>

namespace {

QString ToWidgetText(const QString& value) {
  QString text = value;
  text.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
  return text;
}

// Pairs are first reduced to a bare newline, so that text already holding "\r\n" doesn't come out
// as "\r\r\n".
QString FromWidgetText(const QString& text) {
  QString value = text;
  value.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
  value.replace(QLatin1Char('\n'), QStringLiteral("\r\n"));
  return value;
}

}  // namespace

void DDX_Text(CDataExchange& dx, int id, QString& value) {
  QWidget* widget = dx.m_getItem(id);
  if (auto* edit = qobject_cast<QPlainTextEdit*>(widget)) {
    if (dx.m_bSaveAndValidate) {
      value = FromWidgetText(edit->toPlainText());
      return;
    }
    const QString text = ToWidgetText(value);
    if (edit->toPlainText() != text) edit->setPlainText(text);  // keeps the caret when nothing changed
    // A read-only box jumps to its last line on every load, even when its text is unchanged.
    if (edit->isReadOnly()) edit->verticalScrollBar()->setValue(edit->verticalScrollBar()->maximum());
  } else if (auto* line = qobject_cast<QLineEdit*>(widget)) {
    if (dx.m_bSaveAndValidate) {
      value = line->text();
    } else if (line->text() != value) {
      line->setText(value);
    }
  }
}

void DDX_CBIndex(CDataExchange& dx, int id, int& index) {
  auto* combo = qobject_cast<QComboBox*>(dx.m_getItem(id));
  if (combo == nullptr) return;
  if (dx.m_bSaveAndValidate) {
    index = combo->currentIndex();
  } else {
    // An index outside the list clears the selection: with 4 entries, 3 selects the last one and 4
    // gives -1.
    combo->setCurrentIndex(index >= 0 && index < combo->count() ? index : -1);
  }
}

void DDX_Radio(CDataExchange& dx, std::initializer_list<int> ids, int& value) {
  if (dx.m_bSaveAndValidate) {
    // Stays -1 when no button is checked.
    value = -1;
    int i = 0;
    for (int id : ids) {
      auto* radio = qobject_cast<QAbstractButton*>(dx.m_getItem(id));
      if (radio != nullptr && radio->isChecked()) value = i;
      ++i;
    }
    return;
  }
  int i = 0;
  for (int id : ids) {
    auto* radio = qobject_cast<QAbstractButton*>(dx.m_getItem(id));
    if (radio == nullptr) continue;
    QButtonGroup* group = radio->group();
    // An exclusive group refuses to uncheck its checked button.
    const bool exclusive = group != nullptr && group->exclusive();
    // Exclusivity is lifted for this one change only, so a value of -1 can leave the whole group
    // unchecked.
    if (exclusive) group->setExclusive(false);
    radio->setChecked(i == value);
    if (exclusive) group->setExclusive(true);
    ++i;
  }
}

// Any nonzero value checks the box, but saving gives back only 0 or 1, so a 2 returns as 1.
void DDX_Check(CDataExchange& dx, int id, int& value) {
  auto* check = qobject_cast<QAbstractButton*>(dx.m_getItem(id));
  if (check == nullptr) return;
  if (dx.m_bSaveAndValidate) {
    value = check->isChecked() ? 1 : 0;
  } else {
    check->setChecked(value != 0);
  }
}
