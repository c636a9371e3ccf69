#include <cstdio>

#include "cli/commands.h"

int main(int argc, char** argv) {
  CLI::App app{"qr2d: encode and decode QR Code symbols"};
  app.require_subcommand(1);
  AddEncodeCommand(app);
  AddDecodeCommand(app);
  try {
    app.parse(argc, argv);
  } catch (const CLI::ParseError& e) {
    const int rc = app.exit(e);
    return rc == 0 ? 0 : 2;  // usage errors exit with 2
  }
  return 0;
}
