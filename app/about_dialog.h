// SPDX-License-Identifier: Apache-2.0
// The About box: the program's icon, name, version and maker, its logo and
// a Close button; sized to its contents and never narrower than its title.
#pragma once

#include <QDialog>

class AboutDialog : public QDialog {
  Q_OBJECT
 public:
  explicit AboutDialog(QWidget* parent = nullptr);

  // The width a title bar needs to show title whole.
  static int TitleWidth(const QString& title);
};
