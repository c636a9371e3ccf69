// SPDX-License-Identifier: Apache-2.0
#include "app/about_dialog.h"

#include <QApplication>
#include <QDialogButtonBox>
#include <QFontMetrics>
#include <QGridLayout>
#include <QLabel>
#include <QPushButton>
#include <QSpacerItem>
#include <QVBoxLayout>

#include "app/app_title.h"
#include "app/resources.h"
#include "app/window_look.h"

// Builds a fixed-size box of icon, text lines, logo and Close button, whose least width follows
// from its own title. The constructor sets the window title first, because TitleWidth later
// measures that same string for a spacer in the grid. TitleWidth adds a fixed allowance for the
// buttons to the text's width in the bold title bar font, so 150 pixels of text give 278.
int AboutDialog::TitleWidth(const QString& title) {
  QFont bold = QApplication::font("QMdiSubWindowTitleBar");
  bold.setBold(true);
  constexpr int kTitleBarButtons = 128;  // close, maximise and minimise with their margins
  return QFontMetrics(bold).horizontalAdvance(title) + kTitleBarButtons;
}

AboutDialog::AboutDialog(QWidget* parent) : QDialog(parent) {
  setWindowTitle(QStringLiteral("About %1").arg(QString::fromUtf8(kAppTitle)));
  setPalette(WindowPalette(palette()));
  setAutoFillBackground(true);

  // The widgets start without a parent; the grid installed on the dialog adopts them, so the
  // dialog deletes them.
  auto* icon = new QLabel;
  icon->setPixmap(AppIcon().pixmap(kIconSize, kIconSize));
  icon->setAlignment(Qt::AlignCenter);
  auto* words = new QVBoxLayout;
  auto* version = new QLabel(QStringLiteral("Version %1").arg(QStringLiteral(BARCODE2D_VERSION)));
  version->setObjectName(QStringLiteral("version"));
  for (QLabel* line : {new QLabel(QString::fromUtf8(kAppTitle)), version, new QLabel(QStringLiteral("Copyright (C) 2026")),
                       new QLabel(QStringLiteral("Made by Tovrel"))}) {
    words->addWidget(line);
  }
  auto* logo = new QLabel;
  logo->setObjectName(QStringLiteral("logo"));
  logo->setPixmap(LogoPixmap());
  logo->setAlignment(Qt::AlignCenter);

  auto* buttons = new QDialogButtonBox(QDialogButtonBox::Close);
  buttons->button(QDialogButtonBox::Close)->setObjectName(QStringLiteral("closeButton"));
  // Close carries the reject role, so a click arrives as rejected, not accepted.
  connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);

  auto* grid = new QGridLayout(this);
  grid->addWidget(icon, 0, 0, Qt::AlignTop);
  grid->addLayout(words, 0, 1);
  grid->addWidget(logo, 1, 0, 1, 2);
  grid->addWidget(buttons, 2, 0, 1, 2);
  // Wide enough for the title bar's words beside its buttons, which the
  // window manager would otherwise cut.
  grid->addItem(new QSpacerItem(TitleWidth(windowTitle()), 0), 3, 0, 1, 2);
  // Holds the dialog at the layout's size hint, which counts the spacer's width.
  grid->setSizeConstraint(QLayout::SetFixedSize);
}
