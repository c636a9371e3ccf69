// SPDX-License-Identifier: Apache-2.0
#include "app/message_box.h"

#include <QMessageBox>

#include "app/app_title.h"

namespace {
// Shows notices and yes/no questions as modal boxes, unless a hook is installed: the hook then
// gets the text instead and, for a question, its return value is the answer.
MessageBoxHook& Hook() {
  static MessageBoxHook hook;  // set only by tests, on the user-interface thread
  return hook;
}
}  // namespace

MessageBoxHook SetMessageBoxHook(MessageBoxHook hook) {
  MessageBoxHook previous = std::move(Hook());
  Hook() = std::move(hook);
  return previous;
}

void ShowMessageBox(QWidget* parent, const QString& text) {
  if (Hook()) {
    Hook()(MessageBoxKind::Notice, text);
    return;
  }
  QMessageBox::warning(parent, QString::fromUtf8(kAppTitle), text);
}

bool AskYesNo(QWidget* parent, const QString& text) {
  if (Hook()) return Hook()(MessageBoxKind::Question, text);
  // Anything but Yes, Escape included, counts as no.
  return QMessageBox::question(parent, QString::fromUtf8(kAppTitle), text) == QMessageBox::Yes;
}
