#include <cstdio>
#include <cstdlib>

#include "app/barcode_app.h"
#include "app/command_line.h"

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
  CBarcodeApp app(argc, argv);
  qInstallMessageHandler(previous);
  return app.InitInstance(*parsed.options);
}
