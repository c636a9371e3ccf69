#include "cli/commands.h"

void AddEncodeCommand(CLI::App& app) {
  app.add_subcommand("encode", "encode QR Code symbols (not available yet)")->callback([] {
    std::fprintf(stderr, "qr2d encode: not available yet\n");
    std::exit(2);
  });
}
