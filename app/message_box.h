// SPDX-License-Identifier: Apache-2.0
// Every message box of the program goes through these functions, so that a
// test can capture the texts instead of showing boxes.
#pragma once

#include <QString>
#include <functional>

class QWidget;

enum class MessageBoxKind { Notice, Question };

// Receives the text; for a question its result is the answer (true = yes).
using MessageBoxHook = std::function<bool(MessageBoxKind kind, const QString& text)>;

// Installs a hook (an empty one restores the real boxes); returns the previous one.
MessageBoxHook SetMessageBoxHook(MessageBoxHook hook);

void ShowMessageBox(QWidget* parent, const QString& text);
bool AskYesNo(QWidget* parent, const QString& text);
