// SPDX-License-Identifier: Apache-2.0
#include <QApplication>
#include <cstdio>
#include <cstdlib>

#include "app/app_title.h"
#include "app/command_line.h"
#include "app/main_window.h"

namespace {

// Qt ends the program when no platform can be opened; say why and exit
// instead of aborting.
void PlatformMessages(QtMsgType type, const QMessageLogContext&, const QString& message) {
  std::fprintf(stderr, "%s\n", message.toLocal8Bit().constData());
  if (type == QtFatalMsg) {
    std::fprintf(stderr, "barcode2d: cannot open the display\n");
    std::_Exit(1);
  }
}

}  // namespace

int main(int argc, char** argv) {
  const CommandLineResult parsed = ParseCommandLine(argc, argv);
  if (!parsed.options) return parsed.exitCode;
  if (const auto missing = MissingDisplay()) {
    std::fprintf(stderr, "barcode2d: %s\n", missing->c_str());
    return 1;
  }
  const QtMessageHandler previous = qInstallMessageHandler(PlatformMessages);
  QApplication app(argc, argv);
  qInstallMessageHandler(previous);
  // The organisation and name place the settings: ~/.config/Tovrel/barcode2d.conf.
  QApplication::setOrganizationName(QString::fromUtf8(kAppOrganization));
  QApplication::setApplicationName(QString::fromUtf8(kAppName));
  QApplication::setApplicationDisplayName(QString::fromUtf8(kAppTitle));
  QApplication::setDesktopFileName(QString::fromUtf8(kAppName));

  MainWindow window(*parsed.options);
  window.show();
  QApplication::exec();
  return window.exitCode();  // 0 but for a one-shot run that read nothing
}
