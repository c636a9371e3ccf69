// Dialog data exchange: moves member values to the controls (save = false)
// or from the controls into the members (save = true).
#pragma once

#include <QString>
#include <functional>
#include <initializer_list>

class QWidget;

struct CDataExchange {
  bool m_bSaveAndValidate;
  std::function<QWidget*(int)> m_getItem;  // control by id
};

// Text of a line or multi-line edit. Members hold "\r\n" line ends.
void DDX_Text(CDataExchange& dx, int id, QString& value);
// Selection index of a combo box; -1 = none.
void DDX_CBIndex(CDataExchange& dx, int id, int& index);
// Index of the checked radio among ids; -1 = none.
void DDX_Radio(CDataExchange& dx, std::initializer_list<int> ids, int& value);
// Check box state: 0 or 1.
void DDX_Check(CDataExchange& dx, int id, int& value);
