// SPDX-License-Identifier: Apache-2.0
// What the chosen result holds, in plain words, and what can be done with
// it: open a link (asked first), copy a Wi-Fi password or connect to the
// network through NetworkManager's nmcli, save a contact as a .vcf file,
// open a place, call a number, write an e-mail or a text message. Nothing
// happens but when the user asks.
#pragma once

#include <QKeySequence>
#include <QList>
#include <QString>
#include <QUrl>
#include <QWidget>

#include "app/desktop_hooks.h"
#include "text/symbol_content.h"

class QAction;
class ElidedLabel;
class QToolButton;

class ContentActions : public QWidget {
  Q_OBJECT
 public:
  explicit ContentActions(QWidget* parent = nullptr);

  // The words and the actions for a decoded text; empty: none.
  void showContent(const QString& text);
  const qr2d::engine::SymbolContent& content() const { return content_; }
  QString words() const;

  // Tests put their own in place of the desktop's.
  void setHooks(DesktopHooks hooks);

  // The buttons, in the order Tab visits them.
  QList<QWidget*> tabOrder() const;

 signals:
  // Words for the status bar and the log.
  void reported(const QString& text);

 private:
  QAction* addContentAction(const char* name, const QString& text, const QKeySequence& key, void (ContentActions::*slot)());
  // Each action shown and enabled only where the content has it.
  void offerActions();

  void openLink();
  void copyPassword();
  void connectWifi();
  void saveContact();
  // A place, a number or a message to the program registered for its scheme.
  void openAddress();

  DesktopHooks hooks_;
  ElidedLabel* words_;
  QList<QToolButton*> buttons_;  // before the actions: each one's button joins it as it is made
  QAction* openLink_;
  QAction* copyPassword_;
  QAction* connect_;
  QAction* saveContact_;
  QAction* openMap_;
  QAction* call_;
  QAction* write_;

  QString text_;
  qr2d::engine::SymbolContent content_;
  QUrl address_;  // where the content is handed over; empty: nowhere
  QString nmcli_;  // its path; empty: not installed
  bool connecting_ = false;
};
