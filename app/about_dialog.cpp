#include "app/about_dialog.h"

#include <QGridLayout>
#include <QLabel>
#include <QVBoxLayout>

#include "app/app_title.h"
#include "app/resources.h"
#include "app/window_look.h"

AboutDialog::AboutDialog(QWidget* parent) : QDialog(parent) {
  setWindowTitle(QStringLiteral("About %1").arg(QString::fromUtf8(kAppTitle)));
  setPalette(WindowPalette(palette()));
  setAutoFillBackground(true);

  auto* icon = new QLabel;
  icon->setPixmap(AppIcon().pixmap(kIconSize, kIconSize));
  icon->setAlignment(Qt::AlignCenter);
  auto* words = new QVBoxLayout;
  for (const QString& line : {QString::fromUtf8(kAppTitle), QStringLiteral("Version 0.1"),
                              QStringLiteral("Copyright (C) 2026"), QStringLiteral("Made by Tovrel")}) {
    words->addWidget(new QLabel(line));
  }
  auto* logo = new QLabel;
  logo->setObjectName(QStringLiteral("logo"));
  logo->setPixmap(LogoPixmap());
  logo->setAlignment(Qt::AlignCenter);

  auto* grid = new QGridLayout(this);
  grid->addWidget(icon, 0, 0, Qt::AlignTop);
  grid->addLayout(words, 0, 1);
  grid->addWidget(logo, 1, 0, 1, 2);
  grid->setSizeConstraint(QLayout::SetFixedSize);
}
