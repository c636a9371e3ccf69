// SPDX-License-Identifier: Apache-2.0
#include "app/desktop_hooks.h"

#include <QDesktopServices>
#include <QProcess>
#include <QStandardPaths>

namespace {

// Empty pieces are dropped before the last is taken, so "a\nb\n" gives "b"; output without a line
// gives an empty string.
QString LastLine(const QByteArray& output) {
  const QStringList lines = QString::fromLocal8Bit(output).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
  return lines.isEmpty() ? QString() : lines.back().trimmed();
}

// Two signals can end a run, and each calls done once and lets the process go. A program that
// cannot start never reaches finished, so errorOccurred answers for that case alone.
void Run(QObject* owner, const QString& program, const QStringList& arguments, const ProgramDone& done) {
  auto* process = new QProcess(owner);
  process->setProcessChannelMode(QProcess::MergedChannels);
  QObject::connect(process, &QProcess::finished, process, [process, done](int code, QProcess::ExitStatus status) {
    done(status == QProcess::NormalExit && code == 0, LastLine(process->readAll()));
    // Deleted later, since the process is still in the middle of sending this signal.
    process->deleteLater();
  });
  QObject::connect(process, &QProcess::errorOccurred, process, [process, done](QProcess::ProcessError error) {
    // A crash is told by finished as well.
    if (error != QProcess::FailedToStart) return;
    done(false, process->errorString());
    process->deleteLater();
  });
  // Started only after both connections, as a failed start may be reported from within this call.
  process->start(program, arguments);
}

}  // namespace

DesktopHooks DesktopHooks::System(QObject* owner) {
  return {[](const QUrl& url) { return QDesktopServices::openUrl(url); },
          [](const QString& name) { return QStandardPaths::findExecutable(name); },
          [owner](const QString& program, const QStringList& arguments, ProgramDone done) {
            Run(owner, program, arguments, done);
          }};
}
