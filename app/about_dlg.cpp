/*
 * Builds the controls from the template once, at construction, keeps them by id for lookup, and
 * fills the window with one brush.
 */
#include "app/about_dlg.h"

#include "app/colorref.h"
#include "app/dialog_builder.h"

namespace {
// The About box wears the main window's light grey.
constexpr COLORREF kAboutBackground = 0xDDDDDD;
}  // namespace

CAboutDlg::CAboutDlg(QWidget* parent) : QDialog(parent), m_brush(ColorFromRef(kAboutBackground)) {
  const DialogBaseUnits units = ApplyDialogTemplate(*this, kAboutDialogTemplate);
  m_items = BuildDialogControls(*this, kAboutDialogTemplate, units, {});
  // Starts from the current palette, so that only the Window role changes.
  QPalette p = palette();
  p.setBrush(QPalette::Window, OnCtlColor(this));
  setPalette(p);
  setAutoFillBackground(true);
}

QWidget* CAboutDlg::GetDlgItem(int id) const {
  const auto it = m_items.find(id);
  return it == m_items.end() ? nullptr : it->second;
}

// The argument is ignored: the answer is the same brush for any widget.
QBrush CAboutDlg::OnCtlColor(QWidget*) const { return m_brush; }
