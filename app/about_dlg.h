// The About box, built from its template.
#pragma once

#include <QBrush>
#include <QDialog>
#include <map>

class CAboutDlg : public QDialog {
  Q_OBJECT
 public:
  explicit CAboutDlg(QWidget* parent = nullptr);

  QWidget* GetDlgItem(int id) const;
  // Colour of the box and its static texts.
  QBrush OnCtlColor(QWidget* pWnd) const;

 private:
  QBrush m_brush;
  std::map<int, QWidget*> m_items;
};
