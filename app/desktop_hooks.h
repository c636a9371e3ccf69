// SPDX-License-Identifier: Apache-2.0
// What the result's actions ask of the desktop: addresses handed to the
// programs registered for them, programs found and run. Members a test
// replaces, so that nothing is opened or run.
#pragma once

#include <QString>
#include <QStringList>
#include <QUrl>
#include <functional>

class QObject;

// ok: the program ran and ended with 0; said: its last words, the reason otherwise.
using ProgramDone = std::function<void(bool ok, const QString& said)>;

struct DesktopHooks {
  // False: no program here takes the address's scheme.
  std::function<bool(const QUrl& url)> openUrl;
  // The program's path on PATH; empty: it is not installed.
  std::function<QString(const QString& name)> findProgram;
  // Runs program with arguments, no shell between them; done is called once it ends.
  std::function<void(const QString& program, const QStringList& arguments, ProgramDone done)> runProgram;

  // The desktop's own. A program still running when owner goes is stopped,
  // and its done is not called.
  static DesktopHooks System(QObject* owner);
};
